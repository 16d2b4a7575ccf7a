// The display object's Lua side. First its own members: the proxy, the source positions
// scripts see, the "finalize" event and calls into its table's listener methods. Then the
// DisplayObject property table; its methods are in Vyr_DisplayObjectMethodsLua.cpp.
#include "Display/Objects/Vyr_DisplayObject.h"

#include "Display/Objects/Vyr_DisplayObjectExtensions.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Events/Vyr_Event.h"
#include "Events/Vyr_ServiceEvent.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaContext.h"
#include "Lua/Vyr_LuaProxy.h"

#include "Core/Vyr_NumberConversion.h"
#include "Core/Vyr_PerfectHash.h"
#include "Core/Vyr_String.h"

#include "lauxlib.h"
#include "lua.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <cstring>
#include <string>
#include <unordered_map>

namespace Vyr
{

void DisplayObject::Finalize(lua_State* L)
{
	if (!fProxy || !L)
	{
		return;
	}
	if (HasListener(kFinalizeListener))
	{
		int top = lua_gettop(L);
		DispatchEvent(L, FinalizeEvent(), 1);
		lua_settop(L, top);
	}
	// Invalidating makes the object forget its proxy; the proxy lives on in its userdata.
	LuaProxy* proxy = fProxy;
	proxy->Invalidate(L);
	proxy->ReleaseTableRef(L);
}

void DisplayObject::InitProxy(lua_State* L)
{
	if (!fProxy)
	{
		fProxy = LuaProxy::New(L, *this, GetProxyVTable(), "DisplayObject");
		fProxy->SetExtensionTable(fExtensions);
	}
	SetDefinedAt(CallerPosition(L).c_str());
}

std::string DisplayObject::CallerPosition(lua_State* L)
{
	char buffer[512];
	return CallerPosition(L, buffer, sizeof(buffer)) ? std::string(buffer) : std::string();
}

bool DisplayObject::CallerPosition(lua_State* L, char* buffer, size_t size)
{
	buffer[0] = '\0';
	if (!L)
	{
		return false;
	}
	// The whole chunk name: luaL_where would shorten long paths and quote string chunks.
	lua_Debug ar;
	if (!lua_getstack(L, 1, &ar) || !lua_getinfo(L, "Sl", &ar) || ar.currentline <= 0 || !ar.source)
	{
		return false;
	}
	const char* source = ar.source[0] == '@' ? ar.source + 1 : ar.source;
	std::snprintf(buffer, size, "%s:%d: ", source, ar.currentline);
	return true;
}

namespace
{

// (table, name, listener) -> whether table:addEventListener(name, listener) was called.
// Run protected: reading a listener's or the proxy's fields may reach script metamethods.
int CallAddEventListener(lua_State* L)
{
	if (!Lua::IsListener(L, 3, lua_tostring(L, 2)))
	{
		lua_pushboolean(L, 0);
		return 1;
	}
	lua_getfield(L, 1, "addEventListener");
	lua_pushvalue(L, 1);
	lua_pushvalue(L, 2);
	lua_pushvalue(L, 3);
	lua_call(L, 3, 0);
	lua_pushboolean(L, 1);
	return 1;
}

} // namespace

bool DisplayObject::AddEventListener(lua_State* L, const char* name, int listener) const
{
	if (!fProxy || !L || !name)
	{
		return false;
	}
	listener = Lua::Normalize(L, listener);
	int top = lua_gettop(L);
	if (listener < 1 || listener > top)
	{
		return false;
	}
	fProxy->PushTable(L);
	if (!lua_istable(L, -1))
	{
		lua_settop(L, top);
		return false;
	}
	lua_pushcfunction(L, CallAddEventListener);
	lua_insert(L, -2);
	lua_pushstring(L, name);
	lua_pushvalue(L, listener);
	bool added = Lua::DoCall(L, 3, 1) == 0 && lua_toboolean(L, -1) != 0;
	lua_settop(L, top);
	return added;
}

int DisplayObject::DispatchEvent(lua_State* L, const MEvent& event, int resultCount) const
{
	if (!fProxy || !L)
	{
		return 0;
	}
	fProxy->PushTable(L);
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		return 0;
	}
	lua_getfield(L, -1, "dispatchEvent");
	if (!lua_isfunction(L, -1))
	{
		lua_pop(L, 2);
		return 0;
	}
	lua_insert(L, -2);
	event.Push(L);
	fProxy->PushTable(L);
	lua_setfield(L, -2, "target");
	return Lua::DoCallWithTraceback(L, 2, resultCount);
}

bool DisplayObject::DispatchEventWithTarget(lua_State* L, const MEvent& event) const
{
	if (!fProxy || !L)
	{
		return false;
	}
	int top = lua_gettop(L);
	int status = DispatchEvent(L, event, 1);
	bool handled = status != 0 || (lua_gettop(L) > top && lua_toboolean(L, -1) != 0);
	lua_settop(L, top);
	return handled;
}

} // namespace Vyr

// The DisplayObject property table ------------------------------------------------------
// Reads and writes look their key up in a perfect hash and switch on its index; keys that
// are not in the lists fall to the geometric value keys, then to the diagnostic keys.

namespace Vyr
{

namespace
{

const char* const kReadKeys[] = {"translate", "scale", "rotate", "getParent", "setReferencePoint", "removeSelf",
	"localToContent", "contentToLocal", "stageBounds#", "stageWidth#", "stageHeight#", "numChildren#", "length#",
	"isVisible", "isHitTestable", "alpha", "parent", "stage", "x", "y", "anchorX", "anchorY", "contentBounds",
	"contentWidth", "contentHeight", "toFront", "toBack", "setMask", "maskX", "maskY", "maskScaleX", "maskScaleY",
	"maskRotation", "isHitTestMasked", "_setHasListener"};
constexpr int kReadKeyCount = sizeof(kReadKeys) / sizeof(kReadKeys[0]);

enum ReadKey
{
	kTranslate,
	kScale,
	kRotate,
	kGetParent,
	kSetReferencePoint,
	kRemoveSelf,
	kLocalToContent,
	kContentToLocal,
	kStageBounds,
	kStageWidth,
	kStageHeight,
	kNumChildren,
	kLength,
	kIsVisible,
	kIsHitTestable,
	kAlpha,
	kParent,
	kStage,
	kX,
	kY,
	kAnchorX,
	kAnchorY,
	kContentBounds,
	kContentWidth,
	kContentHeight,
	kToFront,
	kToBack,
	kSetMask,
	kMaskX,
	kMaskY,
	kMaskScaleX,
	kMaskScaleY,
	kMaskRotation,
	kIsHitTestMasked,
	kSetHasListenerKey,
};

// The geometric keys end the list in the order of their kinds, so that a write finds any
// number key in one look-up; reads of them use the list too.
const char* const kWriteKeys[] = {"isVisible", "isHitTestable", "alpha", "parent", "stage", "x", "y", "anchorX",
	"anchorY", "stageBounds", "maskX", "maskY", "maskScaleX", "maskScaleY", "maskRotation", "isHitTestMasked",
	"xOrigin", "yOrigin", "xScale", "yScale", "rotation", "width", "height", "stageWidth", "stageHeight"};

enum WriteKey
{
	kWriteIsVisible,
	kWriteIsHitTestable,
	kWriteAlpha,
	kWriteParent,
	kWriteStage,
	kWriteX,
	kWriteY,
	kWriteAnchorX,
	kWriteAnchorY,
	kWriteStageBounds,
	kWriteMaskX,
	kWriteMaskY,
	kWriteMaskScaleX,
	kWriteMaskScaleY,
	kWriteMaskRotation,
	kWriteIsHitTestMasked,
	kWriteGeometric,
	kWriteKeyCount = kWriteGeometric + int(DisplayObject::kContentHeight) + 1,
};
static_assert(sizeof(kWriteKeys) / sizeof(kWriteKeys[0]) == kWriteKeyCount, "one write key per kind");

const PerfectHash& ReadHash()
{
	static const PerfectHash sHash(nullptr, kReadKeys, kReadKeyCount, 33, 15);
	return sHash;
}

// The hashes once a number read or write has built them, for the short ways of x and y
// without their first use's guard.
std::atomic<const PerfectHash*> gBuiltReadHash{nullptr};
std::atomic<const PerfectHash*> gBuiltWriteHash{nullptr};

const PerfectHash& WriteHash()
{
	static const PerfectHash sHash(nullptr, kWriteKeys, kWriteKeyCount, 12, 6);
	return sHash;
}

bool IsOffscreenRoot(const DisplayObject& object)
{
	return object.IsProperty(DisplayObject::kIsRenderedOffscreen);
}

// Inside an offscreen resource's tree: the root above is owned by that resource.
bool IsInOffscreenTree(const DisplayObject& object)
{
	for (const DisplayObject* o = &object; o; o = o->GetParent())
	{
		if (IsOffscreenRoot(*o))
		{
			return true;
		}
	}
	return false;
}

bool IsOnCurrentStage(const DisplayObject& object)
{
	const StageObject* stage = object.GetStage();
	return stage && stage->IsCurrentStage();
}

// The chunk name of a Lua source as a text that lives until the process ends: objects keep
// it for their "_lastChange". Keyed by the source's address; the text is compared as well,
// since a collected chunk's address may be reused, and a replaced text is kept for the
// objects that still point at it.
const char* ChunkName(const char* source)
{
	static std::unordered_map<const void*, const std::string*> sBySource;
	static std::deque<std::string> sNames;
	const char* name = source[0] == '@' ? source + 1 : source;
	const std::string*& entry = sBySource[source];
	if (!entry || *entry != name)
	{
		sNames.emplace_back(name);
		entry = &sNames.back();
	}
	return entry->c_str();
}

void PushMethod(lua_State* L, lua_CFunction method)
{
	Lua::PushCachedFunction(L, method);
}

void PushContentBounds(lua_State* L, DisplayObject& object)
{
	Rect bounds = object.StageBounds();
	bool empty = bounds.IsEmpty();
	lua_createtable(L, 0, 4);
	Lua::SetNumberField(L, "xMin", 4, empty ? 0 : bounds.xMin);
	Lua::SetNumberField(L, "yMin", 4, empty ? 0 : bounds.yMin);
	Lua::SetNumberField(L, "xMax", 4, empty ? 0 : bounds.xMax);
	Lua::SetNumberField(L, "yMax", 4, empty ? 0 : bounds.yMax);
}

lua_Integer ContentExtent(DisplayObject& object, bool width)
{
	const Rect& bounds = object.StageBounds();
	if (bounds.IsEmpty())
	{
		return 0;
	}
	// Bounds of NaN or beyond the integers (a scale of 1e300) give the nearest integer, not an undefined one.
	return ClampedInteger<lua_Integer>(width ? double(bounds.xMax) - bounds.xMin : double(bounds.yMax) - bounds.yMin);
}

bool UsesLegacyReferencePoint(const DisplayObject& object)
{
	return object.HasScriptOffset();
}

// x or y as scripts read it.
float Origin(const DisplayObject& object, bool isX)
{
	const Transform& transform = object.GetTransform();
	float value = isX ? transform.GetX() : transform.GetY();
	if (UsesLegacyReferencePoint(object))
	{
		Vertex2 offset = object.GetAnchorOffset();
		value -= isX ? offset.x : offset.y;
	}
	return value;
}

void PushStoredText(lua_State* L, const char* text)
{
	if (text)
	{
		lua_pushstring(L, text);
	}
	else
	{
		lua_pushnil(L);
	}
}

// The own text: the geometric value keys, then the read keys, then an extension's text.
void PushOwnProperties(const LuaProxyVTable& table, lua_State* L, const DisplayObject& object)
{
	static const char* const kValueKeys[] = {"xScale", "yScale", "rotation", "width", "height"};
	static const int kValueKinds[] = {
		DisplayObject::kScaleX, DisplayObject::kScaleY, DisplayObject::kRotation, DisplayObject::kWidth,
		DisplayObject::kHeight};
	std::string values;
	char member[128];
	for (int i = 0; i < 5; ++i)
	{
		std::snprintf(member, sizeof(member), "\"%s\": %g", kValueKeys[i],
			double(object.GetGeometricProperty(kValueKinds[i])));
		if (!values.empty())
		{
			values += ", ";
		}
		values += member;
	}
	String keys(object.GetAllocator());
	LuaProxyVTable::DumpProperties(table, L, object, kReadKeys, kReadKeyCount, keys);
	const LuaProxy* proxy = object.GetProxy();
	if (proxy && proxy->GetExtensionTable() && proxy->GetExtensionTable()->ValueForKey(L, object, "_properties") == 1)
	{
		if (const char* text = lua_tostring(L, -1))
		{
			keys.Append(", ");
			keys.Append(text);
		}
		lua_pop(L, 1);
	}
	lua_pushfstring(L, "%s, %s", values.c_str(), keys.GetString() ? keys.GetString() : "");
}

} // namespace

const LuaDisplayObjectProxyVTable& LuaDisplayObjectProxyVTable::Constant()
{
	static const LuaDisplayObjectProxyVTable sTable;
	return sTable;
}

const LuaProxyVTable& DisplayObject::GetProxyVTable() const
{
	return LuaDisplayObjectProxyVTable::Constant();
}

DisplayObject* LuaDisplayObjectProxyVTable::ToDisplayObject(lua_State* L, int index)
{
	LuaProxy* proxy = LuaProxy::GetProxy(L, index);
	if (!proxy || !proxy->GetOwner() || !Extends(proxy->GetPropertyTable(), Constant()))
	{
		return nullptr;
	}
	// Only display objects make proxies with a display-object table.
	return static_cast<DisplayObject*>(proxy->GetOwner());
}

DisplayObject* LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(lua_State* L, int index)
{
	return lua_istable(L, index) ? ToDisplayObject(L, index) : nullptr;
}

StageObject* LuaDisplayObjectProxyVTable::GetSceneStage(const DisplayObject& object)
{
	auto* stage = const_cast<StageObject*>(object.GetStage());
	if (!stage)
	{
		return nullptr;
	}
	const Display& display = stage->GetDisplay();
	return (stage == &display.GetOrphanage() || stage == &display.GetReserveStage()) ? nullptr : stage;
}

void LuaDisplayObjectProxyVTable::PushObject(lua_State* L, DisplayObject& object)
{
	if (!object.GetProxy())
	{
		object.InitProxy(L);
	}
	object.GetProxy()->PushTable(L);
}

// The registry keeps the function that last wrote a property and its chunk name: most
// writes come from one function, whose name then costs no source lookup. Held there, the
// function cannot be collected and its address reused while the name is kept for it.
static char sLastWriterKey;
static char sLastWriterNameKey;

static const char*
CachedWriterName(lua_State* L)
{
	lua_pushlightuserdata(L, &sLastWriterKey);
	lua_rawget(L, LUA_REGISTRYINDEX);
	const bool same = lua_rawequal(L, -1, -2);
	lua_pop(L, 1);
	if (!same)
	{
		return nullptr;
	}
	lua_pushlightuserdata(L, &sLastWriterNameKey);
	lua_rawget(L, LUA_REGISTRYINDEX);
	const char* name = static_cast<const char*>(lua_touserdata(L, -1));
	lua_pop(L, 1);
	return name;
}

namespace
{

// The chunk name of the writing function at level 1 when it is not the state's last writer,
// which it then becomes. Kept out of line: its debug record would weigh on every write.
__attribute__((noinline)) const char* NewWriterName(lua_State* L, LuaContext* context, const void* function)
{
	lua_Debug ar;
	lua_getstack(L, 1, &ar);
	lua_getinfo(L, "f", &ar); // pushes the writing function
	const char* name = CachedWriterName(L);
	if (!name)
	{
		lua_pushvalue(L, -1);
		if (lua_getinfo(L, ">S", &ar) && ar.source)
		{
			name = ChunkName(ar.source);
			lua_pushlightuserdata(L, &sLastWriterKey);
			lua_pushvalue(L, -2);
			lua_rawset(L, LUA_REGISTRYINDEX);
			lua_pushlightuserdata(L, &sLastWriterNameKey);
			lua_pushlightuserdata(L, const_cast<char*>(name));
			lua_rawset(L, LUA_REGISTRYINDEX);
		}
	}
	lua_pop(L, 1);
	if (context && name)
	{
		context->GetLastWriter() = {function, name};
	}
	return name;
}

} // namespace

void LuaDisplayObjectProxyVTable::RecordLastChange(lua_State* L, DisplayObject& object)
{
	int line = 0;
	const void* function = lua_getcallerline(L, 1, &line);
	if (!function)
	{
		return;
	}
	// The engine's states keep the last writer beside the registry's copy, so that a write
	// from it costs one pointer comparison instead of two registry look-ups.
	LuaContext* context = LuaContext::GetContext(L);
	const char* name = context && context->GetLastWriter().function == function ? context->GetLastWriter().name
																				: NewWriterName(L, context, function);
	if (name)
	{
		object.SetLastChangeFrom(name, line);
	}
}

void LuaDisplayObjectProxyVTable::WrapProperties(const LuaProxyVTable& table, lua_State* L,
	const LuaProxyOwner& owner, const char* const keys[], int count, bool withBraces)
{
	String own(static_cast<Vyr_Allocator*>(nullptr));
	DumpProperties(table, L, owner, keys, count, own);
	const char* parent = lua_tostring(L, -1);
	lua_pushfstring(L, withBraces ? "{ %s, %s }" : "%s, %s", own.GetString() ? own.GetString() : "",
		parent ? parent : "");
	lua_remove(L, -2);
}

int LuaDisplayObjectProxyVTable::ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const
{
	return Value(*this, L, static_cast<const DisplayObject&>(owner), key);
}

int LuaDisplayObjectProxyVTable::Value(
	const LuaProxyVTable& table, lua_State* L, const DisplayObject& constObject, const char* key)
{
	if (!key)
	{
		return 0;
	}
	// Reads update cached bounds and make proxies of relatives.
	auto& object = const_cast<DisplayObject&>(constObject);
	int index = ReadHash().Lookup(key);
	switch (index)
	{
	case kTranslate:
		PushMethod(L, DisplayObjectMethodsLua::Translate);
		return 1;
	case kScale:
		PushMethod(L, DisplayObjectMethodsLua::Scale);
		return 1;
	case kRotate:
		PushMethod(L, DisplayObjectMethodsLua::Rotate);
		return 1;
	case kGetParent:
		PushMethod(L, DisplayObjectMethodsLua::GetParent);
		return 1;
	case kSetReferencePoint:
		PushMethod(L, DisplayObjectMethodsLua::SetReferencePoint);
		return 1;
	case kRemoveSelf:
		PushMethod(L, DisplayObjectMethodsLua::RemoveSelf);
		return 1;
	case kLocalToContent:
		PushMethod(L, DisplayObjectMethodsLua::LocalToContent);
		return 1;
	case kContentToLocal:
		PushMethod(L, DisplayObjectMethodsLua::ContentToLocal);
		return 1;
	case kStageBounds:
	case kContentBounds:
		PushContentBounds(L, object);
		return 1;
	case kStageWidth:
	case kContentWidth:
		lua_pushinteger(L, ContentExtent(object, true));
		return 1;
	case kStageHeight:
	case kContentHeight:
		lua_pushinteger(L, ContentExtent(object, false));
		return 1;
	case kNumChildren:
		return 0;
	case kLength:
	{
		const GroupObject* group = object.AsGroupObject();
		lua_pushinteger(L, group ? group->NumChildren() : 0);
		return 1;
	}
	case kIsVisible:
		lua_pushboolean(L, object.IsVisible());
		return 1;
	case kIsHitTestable:
		lua_pushboolean(L, object.IsHitTestable());
		return 1;
	case kAlpha:
		lua_pushnumber(L, object.GetAlpha() / 255.0);
		return 1;
	case kParent:
		if ((IsOnCurrentStage(object) || IsInOffscreenTree(object)) && !IsOffscreenRoot(object) && object.GetParent())
		{
			PushObject(L, *object.GetParent());
		}
		else
		{
			lua_pushnil(L);
		}
		return 1;
	case kStage:
		if (IsOnCurrentStage(object))
		{
			PushObject(L, *object.GetStage());
		}
		else
		{
			lua_pushnil(L);
		}
		return 1;
	case kX:
	case kY:
		lua_pushnumber(L, Origin(object, index == kX));
		return 1;
	case kAnchorX:
		lua_pushnumber(L, object.GetAnchorX());
		return 1;
	case kAnchorY:
		lua_pushnumber(L, object.GetAnchorY());
		return 1;
	case kToFront:
		PushMethod(L, DisplayObjectMethodsLua::ToFront);
		return 1;
	case kToBack:
		PushMethod(L, DisplayObjectMethodsLua::ToBack);
		return 1;
	case kSetMask:
		PushMethod(L, DisplayObjectMethodsLua::SetMask);
		return 1;
	case kMaskX:
	case kMaskY:
	case kMaskScaleX:
	case kMaskScaleY:
	case kMaskRotation:
		lua_pushnumber(L, object.GetMaskGeometricProperty(index - kMaskX));
		return 1;
	case kIsHitTestMasked:
		lua_pushboolean(L, object.GetMask() && object.IsHitTestMasked());
		return 1;
	case kSetHasListenerKey:
		PushMethod(L, DisplayObjectMethodsLua::SetHasListener);
		return 1;
	default:
		break;
	}
	const int writeIndex = WriteHash().Lookup(key);
	if (writeIndex >= kWriteGeometric)
	{
		lua_pushnumber(L, object.GetGeometricProperty(writeIndex - kWriteGeometric));
		return 1;
	}
	switch (key[0] == '_' ? key[1] : '\0')
	{
	case 'p':
		if (std::strcmp(key, "_properties") == 0)
		{
			PushOwnProperties(table, L, object);
			return 1;
		}
		break;
	case 't':
		if (std::strcmp(key, "_type") == 0)
		{
			PushStoredText(L, object.GetClassName());
			return 1;
		}
		break;
	case 'd':
		if (std::strcmp(key, "_defined") == 0)
		{
			PushStoredText(L, object.GetDefinedAt());
			return 1;
		}
		break;
	case 'l':
		if (std::strcmp(key, "_lastChange") == 0)
		{
			PushStoredText(L, object.GetLastChangeAt());
			return 1;
		}
		break;
	default:
		break;
	}
	return 0;
}

namespace
{

// Numeric strings count as numbers, as the Lua core converts them.
bool IsNumericKey(lua_State* L, const char* key)
{
	lua_pushstring(L, key);
	bool numeric = lua_isnumber(L, -1) != 0;
	lua_pop(L, 1);
	return numeric;
}

uint8_t AlphaFromNumber(lua_Number value)
{
	// NaN compares false both ways: it must not reach the integer conversion.
	if (!(value > 0))
	{
		return 0;
	}
	lua_Number scaled = value * 255.0;
	return scaled >= 255.0 ? 255 : uint8_t(scaled);
}

float AnchorValue(const DisplayObject& object, lua_Number number)
{
	float value = float(number);
	const StageObject* stage = object.GetStage();
	if (stage && stage->GetDisplay().GetDefaults().IsAnchorClamped())
	{
		value = value < 0 ? 0 : (value > 1 ? 1 : value);
	}
	return value;
}

// The writes that take a number, shared by the two ways in: false for the other keys. index
// is the key's place in the write keys. Inline: it is most of what a script's write of x does.
// ownTranslate: the object's Translate is known to be DisplayObject's (see MoveWithoutBody).
__attribute__((always_inline)) inline bool SetNumberAt(
	DisplayObject& object, int index, lua_Number number, bool ownTranslate = false)
{
	switch (index)
	{
	case kWriteAlpha:
		object.SetAlpha(AlphaFromNumber(number));
		return true;
	case kWriteX:
	case kWriteY:
	{
		float value = float(number);
		if (UsesLegacyReferencePoint(object))
		{
			Vertex2 offset = object.GetAnchorOffset();
			value += index == kWriteX ? offset.x : offset.y;
		}
		if (!object.MoveWithoutBody(index == kWriteX, value, ownTranslate))
		{
			object.SetGeometricProperty(index == kWriteX ? DisplayObject::kOriginX : DisplayObject::kOriginY, value);
		}
		return true;
	}
	case kWriteAnchorX:
		object.SetAnchorX(AnchorValue(object, number));
		return true;
	case kWriteAnchorY:
		object.SetAnchorY(AnchorValue(object, number));
		return true;
	case kWriteMaskX:
	case kWriteMaskY:
	case kWriteMaskScaleX:
	case kWriteMaskScaleY:
	case kWriteMaskRotation:
		object.SetMaskGeometricProperty(index - kWriteMaskX, float(number));
		return true;
	default:
		if (index < kWriteGeometric)
		{
			return false;
		}
		object.SetGeometricProperty(index - kWriteGeometric, float(number));
		return true;
	}
}

} // namespace

bool LuaDisplayObjectProxyVTable::SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const
{
	if (!key)
	{
		return false;
	}
	auto& object = static_cast<DisplayObject&>(owner);
	int index = WriteHash().Lookup(key);
	switch (index)
	{
	case kWriteIsVisible:
		object.SetVisible(lua_toboolean(L, valueIndex) != 0);
		break;
	case kWriteIsHitTestable:
		object.SetProperty(DisplayObject::kIsHitTestable, lua_toboolean(L, valueIndex) != 0);
		break;
	case kWriteParent:
	case kWriteStage:
	case kWriteStageBounds:
		break;
	case kWriteAnchorX:
	case kWriteAnchorY:
		if (lua_type(L, valueIndex) != LUA_TNUMBER)
		{
			const char* axis = index == kWriteAnchorX ? "X" : "Y";
			luaL_error(L, "ERROR: o.anchor%s can only be set to a number.\n", axis);
		}
		SetNumberAt(object, index, lua_tonumber(L, valueIndex));
		break;
	case kWriteIsHitTestMasked:
		object.SetHitTestMasked(lua_toboolean(L, valueIndex) != 0);
		break;
	default:
		if (!SetNumberAt(object, index, lua_tonumber(L, valueIndex)) && !IsNumericKey(L, key))
		{
			return false;
		}
		break;
	}
	RecordLastChange(L, object);
	return true;
}

bool LuaDisplayObjectProxyVTable::SetNumberForKey(lua_State* L, LuaProxyOwner& owner, const NumberWrite& write) const
{
	return SetNumber(L, static_cast<DisplayObject&>(owner), write);
}

namespace
{

// SetNumber's writes other than the short one, apart so that that one saves few registers.
__attribute__((noinline)) bool SetListedNumber(DisplayObject& object, const NumberWrite& write)
{
	const PerfectHash& hash = WriteHash();
	gBuiltWriteHash.store(&hash, std::memory_order_release);
	if (!SetNumberAt(object, hash.Lookup(write.key, write.keyTag), write.value, !write.movesHeard))
	{
		return false;
	}
	object.SetLastChangeFrom(write.writerName, write.line);
	return true;
}

} // namespace

bool LuaDisplayObjectProxyVTable::SetNumber(lua_State* L, DisplayObject& object, const NumberWrite& write)
{
	// The commonest writes, x and y of an object without a legacy offset whose moves nobody
	// hears of, from the key's tag alone and with no call on their way but the marks'.
	const PerfectHash* hash = gBuiltWriteHash.load(std::memory_order_acquire);
	const int index = hash ? hash->LookupTagged(write.keyTag) : -2;
	if ((index == kWriteX || index == kWriteY) && !write.movesHeard && !UsesLegacyReferencePoint(object) &&
		object.MoveWithoutBody(index == kWriteX, float(write.value), true))
	{
		object.SetLastChangeFrom(write.writerName, write.line);
		return true;
	}
	return SetListedNumber(object, write);
}

bool LuaDisplayObjectProxyVTable::GetNumberForKey(
	lua_State* L, const LuaProxyOwner& owner, const char* key, uint8_t* keyTag, double& value) const
{
	return GetNumber(static_cast<const DisplayObject&>(owner), key, keyTag, value);
}

namespace
{

// GetNumber's reads other than the short one, apart so that that one saves no registers for
// these calls. As Value reads these keys; every other key of the read list takes the
// ordinary way.
__attribute__((noinline)) bool GetListedNumber(
	const DisplayObject& constObject, const char* key, uint8_t* keyTag, double& value)
{
	auto& object = const_cast<DisplayObject&>(constObject);
	const PerfectHash& hash = ReadHash();
	gBuiltReadHash.store(&hash, std::memory_order_release);
	const int index = hash.Lookup(key, keyTag);
	switch (index)
	{
	case kAlpha:
		value = object.GetAlpha() / 255.0;
		return true;
	case kX:
	case kY:
		value = Origin(object, index == kX);
		return true;
	case kAnchorX:
		value = object.GetAnchorX();
		return true;
	case kAnchorY:
		value = object.GetAnchorY();
		return true;
	default:
		if (index >= 0)
		{
			return false;
		}
		break;
	}
	const int writeIndex = WriteHash().Lookup(key, keyTag);
	if (writeIndex < kWriteGeometric)
	{
		return false;
	}
	value = object.GetGeometricProperty(writeIndex - kWriteGeometric);
	return true;
}

} // namespace

bool LuaDisplayObjectProxyVTable::GetNumber(
	const DisplayObject& object, const char* key, uint8_t* keyTag, double& value)
{
	// The commonest reads, x and y of an object without a legacy offset, from the key's tag
	// alone and with no call on their way.
	const PerfectHash* hash = gBuiltReadHash.load(std::memory_order_acquire);
	const int index = hash ? hash->LookupTagged(keyTag) : -2;
	if ((index == kX || index == kY) && !UsesLegacyReferencePoint(object))
	{
		const Transform& transform = object.GetTransform();
		value = index == kX ? transform.GetX() : transform.GetY();
		return true;
	}
	return GetListedNumber(object, key, keyTag, value);
}

// Declared with the Lua glue, defined here where a display object is a complete type.
DisplayObject* Lua::GetDisplayObjectWithVTable(lua_State* L, int index, const LuaProxyVTable* propertyTable)
{
	if (!propertyTable || !lua_istable(L, index))
	{
		return nullptr;
	}
	LuaProxy* proxy = LuaProxy::GetProxy(L, index);
	if (!proxy || !proxy->GetOwner() || &proxy->GetPropertyTable() != propertyTable)
	{
		return nullptr;
	}
	// Display-object tables are only ever made for display objects.
	return static_cast<DisplayObject*>(proxy->GetOwner());
}

} // namespace Vyr

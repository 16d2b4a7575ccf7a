// The display library: registration with its upvalue box and constants, the shared
// constructor and colour-argument rules, and the group and stage functions.
#include "Display/Lua/Vyr_LuaLibDisplay.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Lua/Vyr_DisplayObjectFactories.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Objects/Vyr_StageObject.h"

#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaProxy.h"

#include "orvane/OrvaneLibrary.h"
#include "orvane/OrvaneLua.h"

namespace Vyr
{

namespace
{

const char kBoxMetatable[] = "Vyr_LuaLibDisplay";
// Keeps the box alive: the library's closures only carry its address.
const char kBoxKey[] = "Vyr_LuaLibDisplay.box";

// Gives one colour component as a whole number from 0 to 255 in both modes, so ToColorArg can pack
// the results without a range check of its own.
lua_Number Component(lua_State* L, int index, bool isBytes)
{
	if (isBytes)
	{
		// The mask wraps and does not clamp: 256 becomes 0 and -1 becomes 255.
		return lua_Number(lua_tointeger(L, index) & 0xFF);
	}
	lua_Number v = lua_tonumber(L, index);
	// NaN compares false both ways and becomes 0.
	v = v > 0 ? (v < 1 ? v : 1) : 0;
	// The cast truncates, so 0.5 gives 127.5 and then 127.
	return lua_Number(int(v * 255));
}

} // namespace

const char* LuaLibDisplay::StatusBarBase()
{
	// Six constants over a four-character base; the array is long enough for every address.
	static const char kBase[kStatusBarCount + 1] = "0123";
	return kBase;
}

// Nine characters for kReferencePointCount = 9 give each offset from 0 to 8 an address of its own;
// the count and the text have to grow together.
const char* LuaLibDisplay::ReferencePointsBase()
{
	static const char kBase[] = "012345678";
	return kBase;
}

// Upvalue 1 is the box, a userdata whose content is a Display pointer, hence the two dereferences.
// It works only inside closures made with the box as their first upvalue, and Open is not one of
// them.
Display& LuaLibDisplay::GetDisplay(lua_State* L)
{
	return **static_cast<Display**>(lua_touserdata(L, lua_upvalueindex(1)));
}

void LuaLibDisplay::Initialize(lua_State* L, Display& display)
{
	lua_pushlightuserdata(L, &display);
	OrvaneLuaRegisterModuleLoader(L, "display", Open, 1);
	// On success the library is on top of the stack, and lua_setglobal pops it.
	if (Lua::RequireModule(L, "display"))
	{
		lua_setglobal(L, "display");
	}
}

int LuaLibDisplay::Open(lua_State* L)
{
	// Here upvalue 1 is the display itself, pushed by Initialize, so GetDisplay would read it one
	// level too deep.
	auto* display = static_cast<Display*>(lua_touserdata(L, lua_upvalueindex(1)));
	auto** box = static_cast<Display**>(lua_newuserdata(L, sizeof(Display*)));
	*box = display;
	Lua::NewGCMetatable(L, kBoxMetatable, FinalizeBox);
	lua_setmetatable(L, -2);
	// This pops the box. From here the registry entry holds it, and the raw pointer stays good
	// because Lua does not move userdata.
	lua_setfield(L, LUA_REGISTRYINDEX, kBoxKey);

	static const luaL_Reg kFunctions[] = {
		{"newCircle", NewCircle},
		{"newPolygon", NewPolygon},
		{"newRect", NewRect},
		{"newRoundedRect", NewRoundedRect},
		{"newLine", NewLine},
		{"newImage", NewImage},
		{"newImageRect", NewImageRect},
		{"newText", NewText},
		{"newEmbossedText", NewEmbossedText},
		{"newGroup", NewGroup},
		{"newContainer", NewContainer},
		{"_newContainer", NewContainerWithoutWarning},
		{"newSnapshot", NewSnapshot},
		{"newMesh", NewMesh},
		{"newEmitter", NewEmitter},
		{"newSprite", NewSprite},
		{"getCurrentStage", GetCurrentStage},
		{"_collectOrphans", CollectOrphans},
		{"getDefault", GetDefault},
		{"setDefault", SetDefault},
		{"setStatusBar", SetStatusBar},
		{"capture", Capture},
		{"captureBounds", CaptureBounds},
		{"captureScreen", CaptureScreen},
		{"save", Save},
		{"colorSample", ColorSample},
		{"setDrawMode", SetDrawMode},
		{"getSafeAreaInsets", GetSafeAreaInsets},
		{"enableStatistics", EnableStatistics},
		{"getStatistics", GetStatistics},
		{"getSums", GetSums},
		{"getTimings", GetTimings},
		{"_initProfiling", InitProfiling},
		{"_allocateProfile", AllocateProfile},
		{"_beginProfile", BeginProfile},
		{"_addProfileEntry", AddProfileEntry},
		{"_endProfile", EndProfile},
		{nullptr, nullptr},
	};
	display->StoreConstructors(L, kFunctions, box);
	OrvaneLibraryNew(L, "display", "com.orvane", 1, 1, kFunctions, box);
	int library = lua_gettop(L);

	static const char* const kStatusBars[] = {"HiddenStatusBar", "DefaultStatusBar", "TranslucentStatusBar",
		"DarkStatusBar", "LightTransparentStatusBar", "DarkTransparentStatusBar"};
	// A name's position in the list is the enum value behind its constant: DarkStatusBar is 3.
	// Reordering the names changes what each constant stands for.
	for (int i = 0; i < kStatusBarCount; ++i)
	{
		lua_pushlightuserdata(L, UserdataForEnum(StatusBarBase(), i));
		lua_setfield(L, library, kStatusBars[i]);
	}
	static const char* const kReferencePoints[] = {"CenterReferencePoint", "TopLeftReferencePoint",
		"TopCenterReferencePoint", "TopRightReferencePoint", "CenterRightReferencePoint", "BottomRightReferencePoint",
		"BottomCenterReferencePoint", "BottomLeftReferencePoint", "CenterLeftReferencePoint"};
	// Value 0 is the centre; 1 to 8 run clockwise from the top left to the centre left.
	for (int i = 0; i < kReferencePointCount; ++i)
	{
		lua_pushlightuserdata(L, UserdataForEnum(ReferencePointsBase(), i));
		lua_setfield(L, library, kReferencePoints[i]);
	}
	// The read-only properties (display.contentWidth …) are read through the extension.
	lua_pushlightuserdata(L, box);
	// The box is upvalue 1 here too, so ValueForKey can call GetDisplay like the library's other
	// functions.
	lua_pushcclosure(L, ValueForKey, 1);
	OrvaneLibrarySetExtension(L, library);
	lua_settop(L, library);
	return 1;
}

int LuaLibDisplay::FinalizeBox(lua_State*)
{
	// The box only points at the display, which the runtime owns.
	return 0;
}

// A table that is no display object, or an object that is no group, leaves next at 1, so the
// caller reads that argument as its own first one.
GroupObject* LuaLibDisplay::OptionalParent(lua_State* L, int& next)
{
	DisplayObject* object = lua_istable(L, 1) ? LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 1) : nullptr;
	GroupObject* group = object ? object->AsGroupObject() : nullptr;
	next = group ? 2 : 1;
	return group;
}

// Takes over the object in every case. After a 0 the object is already deleted, so a caller must
// return without touching it.
int LuaLibDisplay::AssignParentAndPush(lua_State* L, Display& display, DisplayObject* object, GroupObject* parent)
{
	if (!parent)
	{
		parent = &display.GetStage();
	}
	if (!parent->Insert(-1, object, false))
	{
		delete object;
		return 0;
	}
	const DisplayDefaults& defaults = display.GetDefaults();
	object->AddedToParent(L, parent);
	object->InitProxy(L);
	object->SetV1Compatibility(defaults.IsV1Compatibility());
	// In V1 compatibility the default anchors are not applied, and the object keeps those it has.
	if (!defaults.IsV1Compatibility())
	{
		object->SetAnchorX(defaults.GetAnchorX());
		object->SetAnchorY(defaults.GetAnchorY());
	}
	object->SetProperty(DisplayObject::kSkipsCulling, defaults.SkipsCulling());
	object->SetProperty(DisplayObject::kSkipsHitTesting, defaults.SkipsHitTesting());
	return object->GetProxy()->PushTable(L);
}

uint32_t LuaLibDisplay::ToColorArg(lua_State* L, int index, bool isBytes)
{
	// The count and the offsets below need an absolute index; with -1, index + 1 would be 0.
	index = Lua::Normalize(L, index);
	int available = lua_gettop(L) - index + 1;
	lua_Number r, g, b;
	int alphaIndex;
	// The number of values up to the stack's top chooses the form, so nothing else may lie above
	// the colour. With (0.5, 1) there are two: gray 127 and alpha 255, packed as 0xFF7F7F7F.
	if (available < 3)
	{
		r = g = b = Component(L, index, isBytes);
		alphaIndex = index + 1;
	}
	else
	{
		r = Component(L, index, isBytes);
		g = Component(L, index + 1, isBytes);
		b = Component(L, index + 2, isBytes);
		alphaIndex = index + 3;
	}
	// A missing or nil alpha is opaque. 255 suits both modes, because Component answers on that
	// scale either way.
	lua_Number a = lua_isnoneornil(L, alphaIndex) ? 255 : Component(L, alphaIndex, isBytes);
	return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

void LuaLibDisplay::ReadColorTable(lua_State* L, int index, uint32_t& color, bool isBytes)
{
	// Made absolute before the pushes below, because a caller may pass -1, which would then name a
	// pushed component.
	index = Lua::Normalize(L, index);
	if (!lua_istable(L, index))
	{
		return;
	}
	int count = int(lua_objlen(L, index));
	// Entries after the fourth are ignored.
	count = count > 4 ? 4 : count;
	if (count < 1)
	{
		return;
	}
	int top = lua_gettop(L);
	for (int i = 1; i <= count; ++i)
	{
		lua_rawgeti(L, index, i);
	}
	// Pushed on top, the array reads as the argument forms do: gray[, alpha] or r, g, b[, a].
	color = ToColorArg(L, top + 1, isBytes);
	lua_settop(L, top);
}

int LuaLibDisplay::NewGroup(lua_State* L)
{
	Display& display = GetDisplay(L);
	int count = lua_gettop(L);
	auto factory = reinterpret_cast<DisplayObjectFactories::Group>(display.TakePendingObjectFactory());
	Vyr_Allocator* allocator = display.GetAllocator();
	GroupObject* group = factory ? factory(allocator, nullptr) : new GroupObject(allocator, nullptr);

	DisplayObject* reference = count >= 1 ? LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 1) : nullptr;
	// With a reference that is rendered offscreen there is no original parent: the group goes to
	// the current stage, and the loop below warns for every argument and adds none.
	bool referenceIsRoot = reference && reference->IsProperty(DisplayObject::kIsRenderedOffscreen);
	GroupObject* originalParent = reference && !referenceIsRoot ? reference->GetParent() : nullptr;
	if (!AssignParentAndPush(L, display, group, originalParent))
	{
		return 0;
	}
	// The loop stops at count, so this table, pushed above the arguments, is not taken for a
	// child.
	int table = lua_gettop(L);
	if (!reference)
	{
		return 1;
	}
	// Read before the loop, which moves the reference as well. With a reference at (100, 50) and a
	// second object at (130, 50), the children go to (0, 0) and (30, 0) and the group moves by
	// (100, 50).
	float x0 = reference->GetGeometricProperty(DisplayObject::kOriginX);
	float y0 = reference->GetGeometricProperty(DisplayObject::kOriginY);
	for (int i = 1; i <= count; ++i)
	{
		DisplayObject* child = LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, i);
		bool sameParent = child && originalParent && !child->IsProperty(DisplayObject::kIsRenderedOffscreen) &&
			child->GetParent() == originalParent;
		// An object passed twice has the new group as its parent the second time, so it gets the
		// warning and is not translated again.
		if (!sameParent || !group->Insert(-1, child, false))
		{
			OrvaneLuaWarning(L,
				"display.newGroup() argument #%d not added to group because its parent differs from the first "
				"argument's original parent",
				i);
			continue;
		}
		child->Translate(-x0, -y0);
	}
	// The children keep their place on screen.
	group->Translate(x0, y0);
	lua_pushvalue(L, table);
	return 1;
}

int LuaLibDisplay::GetCurrentStage(lua_State* L)
{
	LuaDisplayObjectProxyVTable::PushObject(L, GetDisplay(L).GetStage());
	return 1;
}

int LuaLibDisplay::CollectOrphans(lua_State* L)
{
	GetDisplay(L).CollectOrphans(L);
	return 0;
}

} // namespace Vyr

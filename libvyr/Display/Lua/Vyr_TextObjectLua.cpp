// The Lua side of text and embossed text: their property tables and methods.
#include "Display/Lua/Vyr_TextObjectLua.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_EmbossedTextObject.h"
#include "Display/Lua/Vyr_ShapeObjectLua.h"
#include "Display/Objects/Vyr_TextObject.h"

#include "Core/Vyr_PerfectHash.h"
#include "Core/Vyr_String.h"
#include "Lua/Vyr_Lua.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

// The order must match TextKey, because the result of the hash lookup is switched on as one of its
// values. The count below has to follow the array as well.
const char* const kTextKeys[] = {"text", "size", "setMask", "setTextColor#", "baselineOffset"};
constexpr int kTextKeyCount = 5;
enum TextKey
{
	kText,
	kSize,
	kSetMask,
	kSetTextColor,
	kBaselineOffset,
};

// The order is tied to EmbossedKey in the same way. The list also names every key that
// "_properties" shows for embossed text itself.
const char* const kEmbossedKeys[] = {"setText", "setSize", "setEmbossColor", "setTextColor", "setFillColor"};
constexpr int kEmbossedKeyCount = 5;
enum EmbossedKey
{
	kSetText,
	kSetSize,
	kSetEmbossColor,
	kEmbossedSetTextColor,
	kSetFillColor,
};

const PerfectHash& TextHash()
{
	static const PerfectHash sHash(nullptr, kTextKeys, kTextKeyCount, 2, 2);
	return sHash;
}

const PerfectHash& EmbossedHash()
{
	static const PerfectHash sHash(nullptr, kEmbossedKeys, kEmbossedKeyCount, 4, 9);
	return sHash;
}

// tostring(value) as Lua's own function gives it.
void PushToString(lua_State* L, int index)
{
	// A relative index has to become absolute before anything is pushed: once the function is on
	// the stack, -1 would name the function instead of the value.
	index = Lua::Normalize(L, index);
	lua_getglobal(L, "tostring");
	lua_pushvalue(L, index);
	lua_call(L, 1, 1);
}

// The table check must come before the cast, since any display object can arrive at index 1. Other
// objects give null, which the methods below treat as nothing to do.
EmbossedTextObject* ToEmbossed(lua_State* L)
{
	DisplayObject* object = LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 1);
	if (!object || !LuaProxyVTable::Extends(object->GetProxyVTable(), LuaEmbossedTextObjectProxyVTable::Constant()))
	{
		return nullptr;
	}
	return static_cast<EmbossedTextObject*>(object);
}

// One colour component of setEmbossColor: bytes in legacy mode, else 0 to 1.
uint32_t Component(lua_State* L, int table, const char* field, bool legacy)
{
	lua_getfield(L, table, field);
	// A missing field, or one that is not a number, keeps the full value 255. A numeric string
	// counts as not a number here.
	uint32_t result = 255;
	if (lua_type(L, -1) == LUA_TNUMBER)
	{
		const lua_Number v = lua_tonumber(L, -1);
		if (legacy)
		{
			const lua_Integer i = lua_tointeger(L, -1);
			// Legacy values are clamped to a byte, so -5 gives 0 and 300 gives 255.
			result = i < 0 ? 0 : i > 255 ? 255
										 : (uint32_t)i;
		}
		else if (!(v > 0))
		{
			// Zero, negative numbers and NaN all fail v > 0 and end here, before the conversion to
			// an unsigned integer, which is undefined for such negatives and for NaN.
			result = 0;
		}
		else
		{
			// Adding 0.5 rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. Values of 1 and
			// above stop at 255.
			result = v >= 1 ? 255 : (uint32_t)(v * 255 + 0.5);
		}
	}
	lua_pop(L, 1);
	return result;
}

uint32_t ReadColor(lua_State* L, int table, const char* name, bool legacy)
{
	// A missing or non-table entry leaves all four components at 255, which is opaque white.
	uint32_t components[4] = {255, 255, 255, 255};
	lua_getfield(L, table, name);
	if (lua_istable(L, -1))
	{
		const int at = lua_gettop(L);
		const char* const fields[4] = {"r", "g", "b", "a"};
		for (int i = 0; i < 4; ++i)
		{
			components[i] = Component(L, at, fields[i], legacy);
		}
	}
	lua_pop(L, 1);
	// Red takes the lowest byte and alpha the highest. In modern mode {r=1, g=0, b=0.5} gives 255,
	// 0, 128 and a default alpha of 255, packed as 0xFF8000FF.
	return components[0] | components[1] << 8 | components[2] << 16 | components[3] << 24;
}

} // namespace

const LuaTextObjectProxyVTable& LuaTextObjectProxyVTable::Constant()
{
	static const LuaTextObjectProxyVTable sTable;
	return sTable;
}

const LuaProxyVTable& TextObject::GetProxyVTable() const
{
	return LuaTextObjectProxyVTable::Constant();
}

const LuaProxyVTable& LuaTextObjectProxyVTable::Parent() const
{
	return LuaShapeObjectProxyVTable::Constant();
}

int LuaTextObjectProxyVTable::ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const
{
	const auto& text = static_cast<const TextObject&>(static_cast<const DisplayObject&>(owner));
	// A null key becomes -1, matches no case and goes on to the parent table.
	switch (key ? TextHash().Lookup(key) : -1)
	{
	case kText:
		lua_pushstring(L, text.GetText());
		return 1;
	case kSize:
		lua_pushnumber(L, text.GetSize());
		return 1;
	case kSetMask:
		// Text keeps its mask for its letters.
		return 0;
	case kSetTextColor:
		// Text has no colour function of its own: the script receives whatever the parent returns
		// for "setFillColor", so both names lead to the same answer.
		return Parent().ValueForKey(L, owner, "setFillColor");
	case kBaselineOffset:
		lua_pushnumber(L, text.GetBaselineOffset());
		return 1;
	default:
		break;
	}
	const int n = Parent().ValueForKey(L, owner, key);
	if (n > 0 && key && std::strcmp(key, "_properties") == 0)
	{
		// An embossed text object puts the braces around its own and these.
		const bool outermost = std::strcmp(text.GetClassName(), "TextObject") == 0;
		LuaDisplayObjectProxyVTable::WrapProperties(*this, L, owner, kTextKeys, kTextKeyCount, outermost);
	}
	return n;
}

bool LuaTextObjectProxyVTable::SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const
{
	auto& text = static_cast<TextObject&>(static_cast<DisplayObject&>(owner));
	if (key && std::strcmp(key, "text") == 0)
	{
		// Any value is accepted, so the number 12 becomes "12". The string is popped only after
		// SetText returns, because the pointer from lua_tostring is guaranteed only while the
		// string stays on the stack.
		PushToString(L, valueIndex);
		text.SetText(lua_tostring(L, -1));
		lua_pop(L, 1);
	}
	else if (key && std::strcmp(key, "size") == 0)
	{
		// lua_tonumber gives 0 for a value that is not convertible, so such a write sets the size
		// to 0 without raising an error.
		text.SetSize((float)lua_tonumber(L, valueIndex));
	}
	else
	{
		return Parent().SetValueForKey(L, owner, key, valueIndex);
	}
	// Only the two keys handled here reach this line. Keys for the parent have returned already,
	// and recording their changes is left to the parent's table.
	LuaDisplayObjectProxyVTable::RecordLastChange(L, text);
	return true;
}

// Returning false for "text" and "size" declines the numeric write. The key must not be null here,
// as it goes to strcmp untested.
bool LuaTextObjectProxyVTable::SetNumberForKey(lua_State* L, LuaProxyOwner& owner, const NumberWrite& write) const
{
	// The text's own keys take the ordinary way.
	return std::strcmp(write.key, "text") != 0 && std::strcmp(write.key, "size") != 0 &&
		Parent().SetNumberForKey(L, owner, write);
}

const LuaEmbossedTextObjectProxyVTable& LuaEmbossedTextObjectProxyVTable::Constant()
{
	static const LuaEmbossedTextObjectProxyVTable sTable;
	return sTable;
}

const LuaProxyVTable& EmbossedTextObject::GetProxyVTable() const
{
	return LuaEmbossedTextObjectProxyVTable::Constant();
}

const LuaProxyVTable& LuaEmbossedTextObjectProxyVTable::Parent() const
{
	return LuaTextObjectProxyVTable::Constant();
}

int LuaEmbossedTextObjectProxyVTable::ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const
{
	switch (key ? EmbossedHash().Lookup(key) : -1)
	{
	case kSetText:
		Lua::PushCachedFunction(L, SetText);
		return 1;
	case kSetSize:
		Lua::PushCachedFunction(L, SetSize);
		return 1;
	case kSetEmbossColor:
		Lua::PushCachedFunction(L, SetEmbossColor);
		return 1;
	case kEmbossedSetTextColor:
	case kSetFillColor:
	{
		// Reading either key hands the emboss colours back to the fill.
		auto& text = const_cast<EmbossedTextObject&>(
			static_cast<const EmbossedTextObject&>(static_cast<const DisplayObject&>(owner)));
		// The reset happens on the lookup itself, even if the script never calls the function it
		// gets. A script that wants its own emboss colours therefore calls setEmbossColor after
		// setting the fill.
		text.UseDefaultHighlight();
		text.UseDefaultShadow();
		return Parent().ValueForKey(L, owner, key);
	}
	default:
		break;
	}
	const int n = Parent().ValueForKey(L, owner, key);
	if (n > 0 && key && std::strcmp(key, "_properties") == 0)
	{
		// At this point the parent's property text is on top of the stack without outer braces,
		// because the Text table omits them when the class name is not "TextObject".
		String own(static_cast<Vyr_Allocator*>(nullptr));
		DumpProperties(*this, L, owner, kEmbossedKeys, kEmbossedKeyCount, own);
		const char* parent = lua_tostring(L, -1);
		const char* ownText = own.GetString() ? own.GetString() : "";
		// The result reads "{ own, parent }", and the comma is left out when there is no text of
		// its own. The parent's string may be removed only afterwards, since the format call still
		// reads it; one value replaces one, so n stays right.
		lua_pushfstring(L, "{ %s%s%s }", ownText, ownText[0] ? ", " : "", parent ? parent : "");
		lua_remove(L, -2);
	}
	return n;
}

bool LuaEmbossedTextObjectProxyVTable::SetValueForKey(
	lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const
{
	// The keys this table adds are methods, not writable values, so every write goes to the Text
	// table.
	return Parent().SetValueForKey(L, owner, key, valueIndex);
}

bool LuaEmbossedTextObjectProxyVTable::SetNumberForKey(
	lua_State* L, LuaProxyOwner& owner, const NumberWrite& write) const
{
	return Parent().SetNumberForKey(L, owner, write);
}

int LuaEmbossedTextObjectProxyVTable::SetText(lua_State* L)
{
	if (EmbossedTextObject* text = ToEmbossed(L))
	{
		PushToString(L, 2);
		text->SetText(lua_tostring(L, -1));
		lua_pop(L, 1);
	}
	return 0;
}

int LuaEmbossedTextObjectProxyVTable::SetSize(lua_State* L)
{
	if (EmbossedTextObject* text = ToEmbossed(L))
	{
		const float scale = text->GetDisplay().ContentScaleX();
		const float size = (float)lua_tonumber(L, 2);
		// The script's size is divided by the content scale, unlike a write to the "size" key,
		// which is stored as given. With a scale of 0.5, setSize(20) passes 40. A scale of zero or
		// less leaves the size unscaled and avoids the division.
		text->SetSize(scale > 0 ? size / scale : size);
	}
	return 0;
}

int LuaEmbossedTextObjectProxyVTable::SetEmbossColor(lua_State* L)
{
	EmbossedTextObject* text = ToEmbossed(L);
	if (!text)
	{
		return 0;
	}
	// The object's own compatibility flag decides whether components are read as bytes or as
	// fractions from 0 to 1.
	const bool legacy = text->IsProperty(DisplayObject::kIsV1Compatibility);
	// Both colours start as opaque white and are set in every case, so a call without a table
	// turns highlight and shadow white instead of leaving them as they were.
	uint32_t highlight = 0xFFFFFFFF;
	uint32_t shadow = 0xFFFFFFFF;
	if (lua_istable(L, 2))
	{
		highlight = ReadColor(L, 2, "highlight", legacy);
		shadow = ReadColor(L, 2, "shadow", legacy);
	}
	text->SetHighlightColor(highlight);
	text->SetShadowColor(shadow);
	return 0;
}

} // namespace Vyr

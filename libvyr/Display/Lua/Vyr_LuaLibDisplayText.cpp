// The display library's text constructors: newText and newEmbossedText, in their positional
// form (parent, text, x, y, [width, height,] font, size) and their options-table form.
#include "Display/Lua/Vyr_LuaLibDisplay.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Lua/Vyr_DisplayObjectFactories.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_EmbossedTextObject.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Lua/Vyr_LuaLibNative.h"
#include "Display/Paint/Vyr_Paint.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResource.h"

#include "Core/Vyr_Rect.h"
#include "Platform/Vyr_MPlatform.h"
#include "Lua/Vyr_MRuntime.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <string>

namespace Vyr
{

namespace
{

// The alpha byte is full and the three color bytes are zero, so this is black in either color byte
// order.
constexpr uint32_t kOpaqueBlack = 0xFF000000;

// One of the two readers below fills this record and NewTextObject consumes it. Whatever a reader
// leaves out keeps the default: no parent, position 0, width and height 0, left alignment.
struct TextArguments
{
	GroupObject* parent = nullptr;
	std::string text;
	float x = 0, y = 0, width = 0, height = 0;
	std::string alignment = "left";
	// Both readers create the font as their last step, so an argument error raised earlier leaves
	// no font behind.
	PlatformFont* font = nullptr;
};

// The output is written on failure too: a value that is no display object, or one that is no
// group, sets group to null.
bool IsGroupProxy(lua_State* L, int index, GroupObject*& group)
{
	DisplayObject* object = LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, index);
	group = object ? object->AsGroupObject() : nullptr;
	return group != nullptr;
}

// A number option, 0 when absent; another type warns and is ignored.
float NumberOption(lua_State* L, int options, const char* key)
{
	// The type test is strict, so a numeric string such as "12" takes the warning path and yields
	// 0.
	lua_getfield(L, options, key);
	float value = 0;
	if (lua_type(L, -1) == LUA_TNUMBER)
	{
		value = (float)lua_tonumber(L, -1);
	}
	else if (!lua_isnil(L, -1))
	{
		OrvaneLuaWarning(L, "display.newText() ignoring invalid '%s' parameter (expected number but got %s)", key,
			luaL_typename(L, -1));
	}
	lua_pop(L, 1);
	return value;
}

// Fields are fetched one at a time and popped again, which keeps the options table at its index.
// Only a missing or invalid text raises an error; a bad parent, number or alignment is warned
// about and its default stands.
void ReadOptions(lua_State* L, MPlatform& platform, TextArguments& arguments)
{
	// Kept as an absolute index because the fields pushed below move the top of the stack.
	const int options = lua_gettop(L);
	// The options are the last argument; anything else there is an argument error, not an index error.
	luaL_checktype(L, options, LUA_TTABLE);
	lua_getfield(L, options, "parent");
	if (!lua_isnil(L, -1) && !IsGroupProxy(L, -1, arguments.parent))
	{
		OrvaneLuaWarning(L, "display.newText() ignoring invalid 'parent' parameter (expected table but got %s)",
			luaL_typename(L, -1));
	}
	lua_pop(L, 1);

	lua_getfield(L, options, "text");
	// lua_isstring also accepts numbers, so text = 42 is shown as "42".
	if (!lua_isstring(L, -1))
	{
		luaL_error(L, "ERROR: display.newText() %s 'text' parameter (expected string but got %s)",
			lua_isnil(L, -1) ? "missing" : "invalid", luaL_typename(L, -1));
	}
	// The characters are copied before the pop, since Lua may collect the string once it is off
	// the stack.
	arguments.text = lua_tostring(L, -1);
	lua_pop(L, 1);

	arguments.x = NumberOption(L, options, "x");
	arguments.y = NumberOption(L, options, "y");
	arguments.width = NumberOption(L, options, "width");
	arguments.height = NumberOption(L, options, "height");

	lua_getfield(L, options, "align");
	if (lua_type(L, -1) == LUA_TSTRING)
	{
		arguments.alignment = lua_tostring(L, -1);
	}
	else if (!lua_isnil(L, -1))
	{
		OrvaneLuaWarning(L, "display.newText() ignoring invalid 'align' parameter (expected string but got %s)",
			luaL_typename(L, -1));
	}
	lua_pop(L, 1);

	// The size is read first because NumberOption leaves the stack as it found it; the font value
	// pushed next is then at index -1 for CreateFont.
	const float size = NumberOption(L, options, "fontSize");
	lua_getfield(L, options, "font");
	arguments.font = LuaLibNative::CreateFont(L, platform, -1, size);
	lua_pop(L, 1);
}

// The variable next walks over the optional arguments. For (group, "Hi", 10, 20, 100, 50, font,
// 16) the text is at 2, the width at 5, the font at 7 and the size at 8; for ("Hi", 10, 20, font,
// 16) the font is at 4 and the size at 5.
void ReadPositional(lua_State* L, MPlatform& platform, TextArguments& arguments)
{
	int next = IsGroupProxy(L, 1, arguments.parent) ? 2 : 1;
	// A number is taken as its text; anything else but a string is an argument error.
	arguments.text = luaL_checkstring(L, next);
	arguments.x = (float)luaL_checknumber(L, next + 1);
	arguments.y = (float)luaL_checknumber(L, next + 2);
	next += 3;
	// A real number here can only start the width and height pair. A font name made of digits is a
	// string and is still taken as the font.
	if (lua_type(L, next) == LUA_TNUMBER)
	{
		arguments.width = (float)lua_tonumber(L, next);
		if (lua_type(L, next + 1) != LUA_TNUMBER)
		{
			luaL_error(L, "ERROR: display.newText() bad argument #%d (expected height to be number but got %s instead)",
				next + 1, luaL_typename(L, next + 1));
		}
		arguments.height = (float)lua_tonumber(L, next + 1);
		next += 2;
	}
	// Without a number after the font the size passed on is 0, as in the options form.
	const float size = lua_type(L, next + 1) == LUA_TNUMBER ? (float)lua_tonumber(L, next + 1) : 0.f;
	arguments.font = LuaLibNative::CreateFont(L, platform, next, size);
}

// Both constructors run through here: read the arguments, create the object, attach and push it,
// then place and color it.
int NewTextObject(lua_State* L, bool embossed)
{
	Display& display = LuaLibDisplay::GetDisplay(L);
	// Taken before any argument is read: an argument error leaves no factory behind.
	auto factory = reinterpret_cast<DisplayObjectFactories::Text>(display.TakePendingObjectFactory());
	MPlatform& platform = display.GetRuntime().GetPlatform();
	TextArguments arguments;
	// A parent group may itself be a Lua table, so being a table is not enough: only a table that
	// is no display object is read as options.
	DisplayObject* first = LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 1);
	if (lua_istable(L, 1) && !first)
	{
		ReadOptions(L, platform, arguments);
	}
	else
	{
		ReadPositional(L, platform, arguments);
	}
	// These pointers lead into the strings of arguments, which outlive the creation of the object.
	const char* text = arguments.text.c_str();
	const char* alignment = arguments.alignment.c_str();
	// A pending factory wins over both built-in classes, even when embossed text was asked for.
	TextObject* object = factory
		? factory(display.GetAllocator(), display, text, arguments.font, alignment, arguments.width, arguments.height)
		: embossed
		? new EmbossedTextObject(display, text, arguments.font, alignment, arguments.width, arguments.height)
		: new TextObject(display, text, arguments.font, alignment, arguments.width, arguments.height);
	if (0 == LuaLibDisplay::AssignParentAndPush(L, display, object, arguments.parent))
	{
		return 0;
	}
	const DisplayDefaults& defaults = display.GetDefaults();
	float x = arguments.x;
	float y = arguments.y;
	// The size comes from the object, not from the arguments, whose width and height are 0 when
	// the script gave none.
	const float width = object->GetGeometricProperty(DisplayObject::kWidth);
	const float height = object->GetGeometricProperty(DisplayObject::kHeight);
	// In version 1 compatibility the position is moved by half the size: x = 10 with a width of
	// 100 becomes 60.
	if (defaults.IsV1Compatibility())
	{
		x += width * 0.5f;
		y += height * 0.5f;
	}
	object->Translate(x, y);
	// Embossed text in version 1 compatibility starts black; other text takes the display's
	// default fill color.
	const uint32_t color = embossed && defaults.IsV1Compatibility() ? kOpaqueBlack : defaults.GetFillColor();
	object->SetFill(Paint::NewColor(display.GetTextureFactory().GetDefault(), color));
	return 1;
}

} // namespace

int LuaLibDisplay::NewText(lua_State* L)
{
	return NewTextObject(L, false);
}

int LuaLibDisplay::NewEmbossedText(lua_State* L)
{
	return NewTextObject(L, true);
}

} // namespace Vyr

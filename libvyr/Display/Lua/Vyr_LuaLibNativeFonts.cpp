// The font half of the native library: font constants, "native.Font", newFont, getFontNames
// and the font reader shared with the text constructors and graphics.getFontMetrics.
#include "Display/Lua/Vyr_LuaLibNative.h"

#include "Display/Scene/Vyr_Display.h"

#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaContext.h"
#include "Platform/Vyr_MPlatform.h"
#include "Platform/Vyr_PlatformFont.h"
#include "Lua/Vyr_MRuntime.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

namespace Vyr
{

namespace
{

const char kFontMetatable[] = "native.Font";
// Used for its address: kinds 0 and 1 become light userdata derived from this base, so a script
// value is matched by pointer and not by text.
const char kFontConstants[] = "01";

// Falls back to 1 without a runtime, which leaves the standard font size unscaled.
float ContentScaleX(lua_State* L)
{
	MRuntime* runtime = LuaContext::GetRuntime(L);
	return runtime ? runtime->GetDisplay().ContentScaleX() : 1.f;
}

} // namespace

const char* LuaLibNative::FontConstantsBase()
{
	return kFontConstants;
}

const luaL_Reg* LuaLibNative::FontFunctions()
{
	static const luaL_Reg kFunctions[] = {
		{"newFont", NewFont},
		{"getFontNames", GetFontNames},
		{nullptr, nullptr},
	};
	return kFunctions;
}

void LuaLibNative::InitializeFonts(lua_State* L, int tableIndex)
{
	// Made absolute first, because a relative index such as -1 would point at another slot after
	// the pushes below.
	tableIndex = Lua::Normalize(L, tableIndex);
	lua_pushlightuserdata(L, UserdataForEnum(kFontConstants, 0));
	lua_setfield(L, tableIndex, "systemFont");
	lua_pushlightuserdata(L, UserdataForEnum(kFontConstants, 1));
	lua_setfield(L, tableIndex, "systemFontBold");
	// Nonzero only when the metatable is new, so __gc is set once per state; the table is pushed
	// in both cases, hence the common pop.
	if (luaL_newmetatable(L, kFontMetatable))
	{
		lua_pushcfunction(L, FinalizeFont);
		lua_setfield(L, -2, "__gc");
	}
	lua_pop(L, 1);
}

PlatformFont* LuaLibNative::CreateFont(lua_State* L, MPlatform& platform, int index, float size)
{
	index = Lua::Normalize(L, index);
	const void* pointer = lua_touserdata(L, index);
	// Stays -1 for everything but light userdata that matches one of the kFontKindCount constants.
	const int constant = lua_type(L, index) == LUA_TLIGHTUSERDATA
		? EnumForUserdata(kFontConstants, pointer, kFontKindCount, -1)
		: -1;
	// Userdata that is no font constant must be a "native.Font"; ToFont() raises a Lua argument
	// error otherwise.
	if (lua_isuserdata(L, index) && constant < 0)
	{
		PlatformFont* font = ToFont(L, index);
		if (!font)
		{
			return nullptr;
		}
		// A clone, so the caller's font and the script's font have separate lifetimes and sizes.
		PlatformFont* copy = font->CloneUsing(platform.GetAllocator());
		// NaN is no size either: the copy keeps the font's.
		if (copy && size >= 1.f)
		{
			copy->SetSize(size);
		}
		return copy;
	}
	if (!(size >= 1.f))
	{
		// With a standard size of 16 and a content scale of 2, a size of 0 becomes 32.
		size = platform.GetStandardFontSize() * ContentScaleX(L);
	}
	if (lua_type(L, index) == LUA_TSTRING)
	{
		// An unknown name is no failure: it falls through to the system font, kind 0.
		if (PlatformFont* font = platform.CreateFontByName(lua_tostring(L, index), size))
		{
			return font;
		}
	}
	return platform.CreateFont(constant < 0 ? 0 : constant, size);
}

PlatformFont* LuaLibNative::ToFont(lua_State* L, int index)
{
	auto** box = static_cast<PlatformFont**>(luaL_checkudata(L, index, kFontMetatable));
	return box ? *box : nullptr;
}

int LuaLibNative::PushFont(lua_State* L, PlatformFont* font)
{
	if (!font)
	{
		return 0;
	}
	// The pointer is stored before the metatable is set, so the finalizer cannot meet an unset
	// pointer.
	auto** box = static_cast<PlatformFont**>(lua_newuserdata(L, sizeof(PlatformFont*)));
	*box = font;
	luaL_getmetatable(L, kFontMetatable);
	lua_setmetatable(L, -2);
	return 1;
}

int LuaLibNative::FinalizeFont(lua_State* L)
{
	auto** box = static_cast<PlatformFont**>(luaL_checkudata(L, 1, kFontMetatable));
	// The userdata owns its font. Clearing the pointer afterwards makes ToFont() return null for a
	// finalized font and a repeated call harmless.
	delete *box;
	*box = nullptr;
	return 0;
}

int LuaLibNative::NewFont(lua_State* L)
{
	MRuntime* runtime = LuaContext::GetRuntime(L);
	if (!runtime)
	{
		return 0;
	}
	// Without a number in #2 the size is 0, which CreateFont() reads as "keep the size" for a
	// "native.Font" and as the scaled standard size for the rest.
	const float size = lua_type(L, 2) == LUA_TNUMBER ? (float)lua_tonumber(L, 2) : 0.f;
	return PushFont(L, CreateFont(L, runtime->GetPlatform(), 1, size));
}

int LuaLibNative::GetFontNames(lua_State* L)
{
	MRuntime* runtime = LuaContext::GetRuntime(L);
	lua_newtable(L);
	// The platform fills the table just created; the count only decides on the warning, so a
	// script gets a table even when it is empty.
	const int count = runtime ? runtime->GetPlatform().PushSystemFontNames(L, lua_gettop(L)) : 0;
	if (count < 1)
	{
		OrvaneLuaWarning(L, "No system fonts found");
	}
	return 1;
}

} // namespace Vyr

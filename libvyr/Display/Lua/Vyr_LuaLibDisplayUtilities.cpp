// The display library's screen utilities: the status bar, the draw mode, the safe-area
// insets, the renderer's statistics and the profiling hooks over the display's profiles.
#include "Display/Lua/Vyr_LuaLibDisplay.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_Profiling.h"

#include "Lua/Vyr_Lua.h"
#include "Platform/Vyr_MPlatform.h"
#include "Renderer/Vyr_Renderer.h"
#include "Lua/Vyr_MRuntime.h"
#include "orvane/OrvaneLibrary.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

// The target is the table at argument 1, addressed absolutely. lua_setfield pops the pushed value,
// so a long run of calls does not grow the stack.
void SetNumber(lua_State* L, const char* key, lua_Number value)
{
	lua_pushnumber(L, value);
	lua_setfield(L, 1, key);
}

void SetInteger(lua_State* L, const char* key, unsigned value)
{
	lua_pushinteger(L, lua_Integer(value));
	lua_setfield(L, 1, key);
}

} // namespace

// A mode reaches the script as a light userdata constant. Any other type is warned about and
// leaves the status bar as it is.
int LuaLibDisplay::SetStatusBar(lua_State* L)
{
	Display& display = GetDisplay(L);
	if (lua_type(L, 1) != LUA_TLIGHTUSERDATA)
	{
		OrvaneLuaWarning(L, "display.setStatusBar() parameter is a %s.  Expected a status bar mode", luaL_typename(L, 1));
		return 0;
	}
	// The pointer is turned back into a mode number by comparing it with the kStatusBarCount
	// constants that belong to StatusBarBase().
	int mode = EnumForUserdata(StatusBarBase(), lua_touserdata(L, 1), kStatusBarCount, 1);
	display.GetRuntime().GetPlatform().SetStatusBarMode(mode);
	return 0;
}

int LuaLibDisplay::SetDrawMode(lua_State* L)
{
	Display& display = GetDisplay(L);
	const char* name = lua_tostring(L, 1);
	// Normal mode is the fallback, so a missing or unknown name switches a special mode off and is
	// not an error.
	uint8_t mode = Display::kNormalDrawMode;
	// lua_tostring gives null for nil, tables and booleans, so each comparison tests the pointer
	// before strcmp reads it.
	if (name && std::strcmp(name, "forceRender") == 0)
	{
		OrvaneLog("WARNING: [display.setDrawMode()] The 'forceRender' mode is deprecated, as it is no longer necessary "
				  "to force updates to time-based shader effects.\n");
		mode = Display::kForceRenderDrawMode;
	}
	else if (name && std::strcmp(name, "wireframe") == 0)
	{
		mode = Display::kWireframeDrawMode;
	}
	else if (name && std::strcmp(name, "hybrid") == 0)
	{
		mode = Display::kHybridDrawMode;
	}
	else if (name && std::strcmp(name, "debug") == 0)
	{
		mode = Display::kDebugDrawMode;
	}
	display.SetDrawMode(mode);
	return 0;
}

// Returns four numbers in the order top, left, bottom, right.
int LuaLibDisplay::GetSafeAreaInsets(lua_State* L)
{
	Display& display = GetDisplay(L);
	float top = 0, left = 0, bottom = 0, right = 0;
	display.GetRuntime().GetPlatform().GetSafeAreaInsetsPixels(top, left, bottom, right);
	// The platform reports pixels. Top and bottom take the vertical scale, left and right the
	// horizontal one: an 88 pixel inset at a scale of 0.5 becomes 44 content units.
	lua_pushnumber(L, top * display.ContentScaleY());
	lua_pushnumber(L, left * display.ContentScaleX());
	lua_pushnumber(L, bottom * display.ContentScaleY());
	lua_pushnumber(L, right * display.ContentScaleX());
	return 4;
}

int LuaLibDisplay::EnableStatistics(lua_State* L)
{
	// Without a renderer the call does nothing.
	if (Renderer* renderer = GetDisplay(L).GetRenderer())
	{
		renderer->SetStatisticsEnabled(lua_toboolean(L, 1) != 0);
	}
	return 0;
}

// Fills the table the script passes in and returns nothing, so a script can reuse one table for
// every frame. Without a table there is no result.
int LuaLibDisplay::GetStatistics(lua_State* L)
{
	if (!lua_istable(L, 1))
	{
		return 0;
	}
	// This default record is what gets written when there is no renderer or statistics are off.
	// The keys are set either way, so a reused table does not keep the figures of an earlier
	// frame.
	Renderer::Statistics statistics;
	Renderer* renderer = GetDisplay(L).GetRenderer();
	if (renderer && renderer->GetStatisticsEnabled())
	{
		statistics = renderer->GetFrameStatistics();
	}
	SetNumber(L, "resourceCreateTime", statistics.fResourceCreateTime);
	SetNumber(L, "resourceUpdateTime", statistics.fResourceUpdateTime);
	SetNumber(L, "resourceDestroyTime", statistics.fResourceDestroyTime);
	SetNumber(L, "preparationTime", statistics.fPreparationTime);
	SetNumber(L, "renderTimeCPU", statistics.fRenderTimeCPU);
	SetNumber(L, "renderTimeGPU", statistics.fRenderTimeGPU);
	SetInteger(L, "drawCallCount", statistics.fDrawCallCount);
	SetInteger(L, "triangleCount", statistics.fTriangleCount);
	SetInteger(L, "lineCount", statistics.fLineCount);
	SetInteger(L, "geometryBindCount", statistics.fGeometryBindCount);
	SetInteger(L, "programBindCount", statistics.fProgramBindCount);
	SetInteger(L, "textureBindCount", statistics.fTextureBindCount);
	return 0;
}

int LuaLibDisplay::GetSums(lua_State* L)
{
	return Profiling::PushSums(L);
}

// The profile is looked up by the name in argument 2. A missing or unknown name returns the single
// number 0.
int LuaLibDisplay::GetTimings(lua_State* L)
{
	Profiling& profiling = GetDisplay(L).GetProfiling();
	const Profiling::Profile* profile =
		lua_type(L, 2) == LUA_TSTRING ? profiling.FindByName(lua_tostring(L, 2)) : nullptr;
	if (!profile)
	{
		lua_pushinteger(L, 0);
		return 1;
	}
	return Profiling::PushTimings(*profile, L);
}

int LuaLibDisplay::InitProfiling(lua_State* L)
{
	// The hook receives the display's profiling record as its user data, so that record must
	// outlive the hook.
	lua_setprofilemarkerhook(L, &Profiling::ProfileHook, &GetDisplay(L).GetProfiling());
	return 0;
}

int LuaLibDisplay::AllocateProfile(lua_State* L)
{
	if (lua_type(L, 1) != LUA_TSTRING)
	{
		return 0;
	}
	// The index is raised by one before the script sees it. BeginProfile expects the number in
	// that form: it refuses values below 1 and passes the rest on unchanged.
	lua_pushinteger(L, GetDisplay(L).GetProfiling().Allocate(lua_tostring(L, 1)) + 1);
	return 1;
}

int LuaLibDisplay::BeginProfile(lua_State* L)
{
	if (lua_type(L, 1) != LUA_TNUMBER)
	{
		return 0;
	}
	// The range is tested before the cast, since converting a number outside int is undefined. The
	// negated form also turns away NaN, which fails both comparisons. A value of 2.5 passes the
	// range but is refused because the cast gives 2.
	lua_Number number = lua_tonumber(L, 1);
	// Markers travel as 16-bit numbers; a profile outside them (or a fraction) is none.
	if (!(number >= 1 && number <= 32767) || number != lua_Number(int(number)))
	{
		return 0;
	}
	Profiling::Profile* profile = GetDisplay(L).GetProfiling().Begin(int(number));
	if (!profile)
	{
		return 0;
	}
	// The profile's address is the script's handle; AddProfileEntry and EndProfile take it back as
	// argument 1.
	lua_pushlightuserdata(L, profile);
	lua_pushprofilemarker(L, int(number));
	return 1;
}

int LuaLibDisplay::AddProfileEntry(lua_State* L)
{
	if (lua_type(L, 1) != LUA_TLIGHTUSERDATA)
	{
		return 0;
	}
	int type = lua_type(L, 2);
	if (type != LUA_TTABLE && type != LUA_TFUNCTION)
	{
		OrvaneLuaError(L, "Profile entry expected to be function or table listener, got %s", luaL_typename(L, 2));
		return 0;
	}
	Profiling& profiling = GetDisplay(L).GetProfiling();
	// Only a profile of this record, found by address, is written to.
	Profiling::Profile* profile = profiling.FindByAddress(lua_touserdata(L, 1));
	// The listener is recorded by address alone. That tells listeners apart but does not keep them
	// from being collected.
	ProfilingEntry entry = {lua_topointer(L, 2),
		type == LUA_TTABLE ? ProfilingEntry::kTableListener : ProfilingEntry::kFunctionListener, 0};
	profiling.AddEntry(profile, entry);
	return 0;
}

int LuaLibDisplay::EndProfile(lua_State* L)
{
	if (lua_type(L, 1) != LUA_TLIGHTUSERDATA)
	{
		return 0;
	}
	Profiling& profiling = GetDisplay(L).GetProfiling();
	// The handle is only compared with known profiles, not dereferenced, so a foreign pointer ends
	// the call here.
	Profiling::Profile* profile = profiling.FindByAddress(lua_touserdata(L, 1));
	if (!profile)
	{
		return 0;
	}
	profiling.End(profile);
	// Marker 0 closes the range that BeginProfile opened. It cannot be mistaken for a profile,
	// since those start at 1.
	lua_pushprofilemarker(L, 0);
	return 0;
}

} // namespace Vyr

// graphics.getFontMetrics: a font's ascent, descent, leading and height in content units.
#include "Display/Lua/Vyr_LuaLibGraphics.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Lua/Vyr_LuaLibNative.h"

#include "Platform/Vyr_MPlatform.h"
#include "Platform/Vyr_PlatformFont.h"
#include "Lua/Vyr_MRuntime.h"
#include "orvane/OrvaneLua.h"

#include "lua.h"

#include <memory>

namespace Vyr
{

int LuaLibGraphics::GetFontMetrics(lua_State* L)
{
	auto* display = static_cast<Display*>(lua_touserdata(L, lua_upvalueindex(1)));
	MPlatform& platform = display->GetRuntime().GetPlatform();
	const float size = lua_type(L, 2) == LUA_TNUMBER ? (float)lua_tonumber(L, 2) : 0.f;
	// The pointer owns the font, so each of the returns below releases it.
	std::unique_ptr<PlatformFont> font(LuaLibNative::CreateFont(L, platform, 1, size));
	if (!font)
	{
		// An unusable font argument falls back to font 0 at the same size; only if that fails too
		// does the script get nothing.
		font.reset(platform.CreateFont(0, size));
		OrvaneLuaWarning(L, "Using default system font for metrics!");
		if (!font)
		{
			OrvaneLuaError(L, "Unable to retrieve font for metrics!");
			return 0;
		}
	}
	// Content units to the platform's points.
	const float scaleX = display->ContentScaleX();
	// A size of 16 at a scale of 0.5 becomes 32 points. A scale that is not positive leaves the
	// size as it is and avoids a division by zero.
	const float points = scaleX > 0 ? font->Size() / scaleX : font->Size();
	// Differences under 0.1 are taken as rounding, and the font keeps its size.
	if (points >= font->Size() + 0.1f || points <= font->Size() - 0.1f)
	{
		font->SetSize(points);
	}
	const MPlatform::FontMetrics metrics = platform.GetFontMetrics(*font);
	if (metrics.empty())
	{
		OrvaneLuaWarning(L, "Unable to retrieve font metrics!");
		return 0;
	}
	const float scaleY = display->ContentScaleY();
	lua_createtable(L, 0, (int)metrics.size());
	for (const auto& [name, value] : metrics)
	{
		// Each metric is scaled back to content units.
		lua_pushnumber(L, value * scaleY);
		lua_setfield(L, -2, name.c_str());
	}
	return 1;
}

} // namespace Vyr

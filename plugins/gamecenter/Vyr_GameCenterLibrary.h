// Orvane::gamecenterLib: the "plugin.gamecenter" module: its table, the library record and the
// root functions (sign-in and the service's views). The nested tables' functions are in the
// files of their areas.
#pragma once

#include "orvane/OrvaneLua.h"

namespace Orvane
{

class gamecenterLib
{
public:
	static int Open(lua_State* L);
	static int Finalizer(lua_State* L);

	static int init(lua_State* L);
	static int isAvailable(lua_State* L);
	static int isOnline(lua_State* L);
	static int showInvite(lua_State* L);
	static int showDefault(lua_State* L);
};

// The nested tables, in their order.
namespace gamecenterScores
{
extern const luaL_Reg kChallenges[];
extern const luaL_Reg kAchievements[];
extern const luaL_Reg kLeaderboards[];
} // namespace gamecenterScores
namespace gamecenterPlayer
{
extern const luaL_Reg kAccessPoint[];
extern const luaL_Reg kPlayer[];
} // namespace gamecenterPlayer
namespace gamecenterTurnBased
{
extern const luaL_Reg kFunctions[];
} // namespace gamecenterTurnBased
namespace gamecenterRealtime
{
extern const luaL_Reg kFunctions[];
} // namespace gamecenterRealtime

} // namespace Orvane

extern "C" ORVANE_EXPORT int luaopen_plugin_gamecenter(lua_State* L);

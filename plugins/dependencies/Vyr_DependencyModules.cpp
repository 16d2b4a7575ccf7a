// Openers of the dependency modules written in Lua (the pattern library's "re" and the
// socket library's Lua part), compiled into the executable from the system's sources.
// Their native cores come from the system's static libraries; the symbol searcher finds both.

#include "Vyr_DependencyLuaChunks.h"
#include "orvane/OrvaneLua.h"

#define VYR_LUA_DEPENDENCY(symbol, chunk) \
	extern "C" ORVANE_EXPORT int luaopen_##symbol(lua_State* L) \
	{ \
		return OrvaneLuaOpenModule(L, OrvanePluginLuaLoad_##chunk); \
	}

VYR_LUA_DEPENDENCY(re, re)
VYR_LUA_DEPENDENCY(ltn12, ltn12)
VYR_LUA_DEPENDENCY(mime, mime)
VYR_LUA_DEPENDENCY(socket, socket)
VYR_LUA_DEPENDENCY(socket_ftp, socket_ftp)
VYR_LUA_DEPENDENCY(socket_headers, socket_headers)
VYR_LUA_DEPENDENCY(socket_http, socket_http)
VYR_LUA_DEPENDENCY(socket_mbox, socket_mbox)
VYR_LUA_DEPENDENCY(socket_smtp, socket_smtp)
VYR_LUA_DEPENDENCY(socket_tp, socket_tp)
VYR_LUA_DEPENDENCY(socket_url, socket_url)

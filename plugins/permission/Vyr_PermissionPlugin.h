// Orvane::PermissionPlugin: the "plugin.permission" module, the photo library's permission:
// asked for with requestPermission (answered in "permission" events) and read with hasPermission.
#pragma once

#include "orvane/OrvaneLua.h"

namespace Orvane
{

class PermissionPlugin
{
public:
	static const char kMetatableName[];

	static int Open(lua_State* L);
	static int Finalizer(lua_State* L);

	static int requestPermission(lua_State* L);
	static int hasPermission(lua_State* L);
};

} // namespace Orvane

extern "C" ORVANE_EXPORT int luaopen_plugin_permission(lua_State* L);

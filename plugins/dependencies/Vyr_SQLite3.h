// The "sqlite3" module for scripts: connections, prepared statements with bound
// parameters, row iterators and result codes over libsqlite3.
#pragma once

#include "orvane/OrvaneLua.h"

extern "C" ORVANE_EXPORT int luaopen_sqlite3(lua_State* L);

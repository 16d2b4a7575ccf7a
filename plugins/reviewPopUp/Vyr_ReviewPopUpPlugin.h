// Orvane::ReviewPopUpPlugin: the "plugin.reviewPopUp" module: asks the store for its review prompt.
#pragma once

#include "orvane/OrvaneLua.h"

namespace Orvane
{

class ReviewPopUpPlugin
{
public:
	static const char kMetatableName[];

	static int Open(lua_State* L);
	static int Finalizer(lua_State* L);

	static int init(lua_State* L);
	static int show(lua_State* L);
};

} // namespace Orvane

extern "C" ORVANE_EXPORT int luaopen_plugin_reviewPopUp(lua_State* L);

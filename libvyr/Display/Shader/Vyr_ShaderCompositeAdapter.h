#pragma once

// Connects the named nodes of a multi-pass effect to Lua: each key names a node and
// gives that node's parameter proxy; nothing can be assigned.

#include "Lua/Vyr_LuaUserdataProxy.h"

namespace Vyr
{

class ShaderCompositeAdapter : public MLuaUserdataAdapter
{
public:
	static const ShaderCompositeAdapter& Get();

	int ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const override;
	bool SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const override;
	void WillFinalize(LuaUserdataProxy& proxy) const override;
	const PerfectHash* PropertyNames() const override { return nullptr; }
};

} // namespace Vyr

#pragma once

// Connects an effect instance's parameters to Lua: keys are parameter names, values the
// numbers or arrays of numbers the effect draws with.

#include "Lua/Vyr_LuaUserdataProxy.h"

namespace Vyr
{

class ShaderDataAdapter : public MLuaUserdataAdapter
{
public:
	static const ShaderDataAdapter& Get();

	int ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const override;
	bool SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const override;
	// Clears the data's link and tells the effect's data type that its proxy went.
	void WillFinalize(LuaUserdataProxy& proxy) const override;
	// Parameter names depend on the effect: every key reaches the value operations.
	const PerfectHash* PropertyNames() const override { return nullptr; }
};

} // namespace Vyr

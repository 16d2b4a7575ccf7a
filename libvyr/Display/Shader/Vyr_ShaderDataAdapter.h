#pragma once

// Connects an effect instance's parameters to Lua: keys are parameter names, values the
// numbers or arrays of numbers the effect draws with.

namespace Vyr
{

struct ShaderLuaAdapter;

class ShaderDataAdapter
{
public:
	static const ShaderLuaAdapter& Get();
};

} // namespace Vyr

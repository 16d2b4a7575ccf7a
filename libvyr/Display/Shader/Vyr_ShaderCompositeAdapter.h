#pragma once

// Connects the named nodes of a multi-pass effect to Lua: each key names a node and
// gives that node's parameter proxy; nothing can be assigned.

namespace Vyr
{

struct ShaderLuaAdapter;

class ShaderCompositeAdapter
{
public:
	static const ShaderLuaAdapter& Get();
};

} // namespace Vyr

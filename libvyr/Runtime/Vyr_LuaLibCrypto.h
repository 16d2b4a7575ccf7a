// Vyr::LuaLibCrypto: the "crypto" library of scripts: digests and HMACs of Lua strings by
// the platform's crypto object, as lowercase hexadecimal text or raw bytes.
#pragma once

struct lua_State;

namespace Vyr
{

class LuaLibCrypto
{
public:
	// The module opener: sets the global "crypto" and leaves the table on the stack.
	static int Initialize(lua_State* L);
};

} // namespace Vyr

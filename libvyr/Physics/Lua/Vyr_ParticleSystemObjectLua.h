// Vyr::LuaParticleSystemObjectProxyVTable: the property table of particle systems (their
// settings in the kit, the image radius and the methods) over the DisplayObject table.
#pragma once

#include "Lua/Vyr_LuaProxyVTable.h"

namespace Vyr
{

class LuaParticleSystemObjectProxyVTable : public LuaProxyVTable
{
public:
	static const LuaParticleSystemObjectProxyVTable& Constant();

	int ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const override;
	bool SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const override;
	const LuaProxyVTable& Parent() const override;

private:
	LuaParticleSystemObjectProxyVTable() = default;
	~LuaParticleSystemObjectProxyVTable() = default;
};

} // namespace Vyr

// Vyr::LuaSnapshotObjectProxyVTable: the property table of snapshots (their groups, the
// invalidate method, texture settings, clear colour and canvas mode) over the Shape table.
#pragma once

#include "Lua/Vyr_LuaProxyVTable.h"

namespace Vyr
{

class LuaSnapshotObjectProxyVTable : public LuaProxyVTable
{
public:
	static const LuaSnapshotObjectProxyVTable& Constant();

	int ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const override;
	bool SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const override;
	const LuaProxyVTable& Parent() const override;

private:
	LuaSnapshotObjectProxyVTable() = default;
	~LuaSnapshotObjectProxyVTable() = default;

	static int Invalidate(lua_State* L);
};

} // namespace Vyr

// Vyr::LuaGroupObjectProxyVTable and Vyr::LuaStageObjectProxyVTable: the property tables of
// groups (children by index, insert, remove, numChildren, anchorChildren) and of the stage
// (setFocus), with the removal that group:remove and obj:removeSelf share.
#pragma once

#include "Lua/Vyr_LuaProxyVTable.h"

struct lua_State;

namespace Vyr
{

class DisplayObject;
class GroupObject;

class LuaGroupObjectProxyVTable : public LuaProxyVTable
{
public:
	static const LuaGroupObjectProxyVTable& Constant();

	int ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const override;
	bool SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const override;
	bool SetNumberForKey(lua_State* L, LuaProxyOwner& owner, const NumberWrite& write) const override;
	bool GetNumberForKey(
		lua_State* L, const LuaProxyOwner& owner, const char* key, uint8_t* keyTag, double& value) const override;
	const LuaProxyVTable& Parent() const override;

	static int Value(const LuaProxyVTable& table, lua_State* L, const GroupObject& group, const char* key);
	// Takes the child at position out of group into the display's orphanage; pushes its
	// table (nil when there is no such child) and answers 1.
	static int RemoveChild(lua_State* L, GroupObject& group, int position);
	// group:insert([position,] child [, resetTransform]) with its arguments from index first on.
	static int InsertInto(lua_State* L, GroupObject& group, int first);

private:
	LuaGroupObjectProxyVTable() = default;
	~LuaGroupObjectProxyVTable() = default;

	static int Insert(lua_State* L);
	static int Remove(lua_State* L);
};

class LuaStageObjectProxyVTable : public LuaProxyVTable
{
public:
	static const LuaStageObjectProxyVTable& Constant();

	int ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const override;
	bool SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const override;
	const LuaProxyVTable& Parent() const override;

private:
	LuaStageObjectProxyVTable() = default;
	~LuaStageObjectProxyVTable() = default;

	static int SetFocus(lua_State* L);
};

} // namespace Vyr

// Vyr::LuaObjectsProxyVTable: the property table of one kind of extension display object:
// the plug-in's property callbacks around the reads and writes of the kind's engine table.
#pragma once

#include "Lua/Vyr_LuaProxyVTable.h"

namespace Vyr
{

class ObjectsProxyFields;

class LuaObjectsProxyVTable : public LuaProxyVTable
{
public:
	using FieldsOf = const ObjectsProxyFields& (*)(const LuaProxyOwner& owner);

	LuaObjectsProxyVTable(const LuaProxyVTable& parent, FieldsOf fieldsOf) :
		fParent(parent),
		fFieldsOf(fieldsOf)
	{
	}

	int ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const override;
	bool SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const override;
	bool SetNumberForKey(lua_State* L, LuaProxyOwner& owner, const NumberWrite& write) const override;
	const LuaProxyVTable& Parent() const override { return fParent; }

private:
	const LuaProxyVTable& fParent;
	FieldsOf fFieldsOf;
};

} // namespace Vyr

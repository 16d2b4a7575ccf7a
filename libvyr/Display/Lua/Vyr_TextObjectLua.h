// Vyr::LuaTextObjectProxyVTable and Vyr::LuaEmbossedTextObjectProxyVTable: the property tables
// of text (text, size, baseline offset, setTextColor) over the Shape table, and of embossed
// text (setText, setSize, setEmbossColor, colours back to automatic) over the Text table.
#pragma once

#include "Lua/Vyr_LuaProxyVTable.h"

struct lua_State;

namespace Vyr
{

class LuaTextObjectProxyVTable : public LuaProxyVTable
{
public:
	static const LuaTextObjectProxyVTable& Constant();

	int ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const override;
	bool SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const override;
	bool SetNumberForKey(lua_State* L, LuaProxyOwner& owner, const NumberWrite& write) const override;
	const LuaProxyVTable& Parent() const override;

private:
	LuaTextObjectProxyVTable() = default;
	~LuaTextObjectProxyVTable() = default;
};

class LuaEmbossedTextObjectProxyVTable : public LuaProxyVTable
{
public:
	static const LuaEmbossedTextObjectProxyVTable& Constant();

	int ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const override;
	bool SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const override;
	bool SetNumberForKey(lua_State* L, LuaProxyOwner& owner, const NumberWrite& write) const override;
	const LuaProxyVTable& Parent() const override;

private:
	LuaEmbossedTextObjectProxyVTable() = default;
	~LuaEmbossedTextObjectProxyVTable() = default;

	static int SetText(lua_State* L);
	static int SetSize(lua_State* L);
	static int SetEmbossColor(lua_State* L);
};

} // namespace Vyr

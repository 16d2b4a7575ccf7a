// Vyr::LuaShapeObjectProxyVTable and Vyr::LuaLineObjectProxyVTable: the property tables of
// shapes (path, fill, stroke, blend, stroke widths, colour and vertex-colour methods) and of
// lines (stroke, width, append, anchored segments), both over the DisplayObject table.
#pragma once

#include "Lua/Vyr_LuaProxyVTable.h"

struct lua_State;

namespace Vyr
{

class Display;
class DisplayObject;

class LuaShapeObjectProxyVTable : public LuaProxyVTable
{
public:
	static const LuaShapeObjectProxyVTable& Constant();

	int ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const override;
	bool SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const override;
	bool SetNumberForKey(lua_State* L, LuaProxyOwner& owner, const NumberWrite& write) const override;
	bool GetNumberForKey(
		lua_State* L, const LuaProxyOwner& owner, const char* key, uint8_t* keyTag, double& value) const override;
	const LuaProxyVTable& Parent() const override;

	// The display of the stage the object is on; null while it is off every stage.
	static Display* DisplayOf(const DisplayObject& object);

private:
	LuaShapeObjectProxyVTable() = default;
	~LuaShapeObjectProxyVTable() = default;

	static int SetFillColor(lua_State* L);
	static int SetStrokeColor(lua_State* L);
	static int SetFillVertexColor(lua_State* L);
	static int SetStrokeVertexColor(lua_State* L);
};

class LuaLineObjectProxyVTable : public LuaProxyVTable
{
public:
	static const LuaLineObjectProxyVTable& Constant();

	int ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const override;
	bool SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const override;
	const LuaProxyVTable& Parent() const override;

private:
	LuaLineObjectProxyVTable() = default;
	~LuaLineObjectProxyVTable() = default;

	static int SetStrokeColor(lua_State* L);
	static int SetStroke(lua_State* L);
	static int Append(lua_State* L);
	static int SetStrokeVertexColor(lua_State* L);
};

} // namespace Vyr

// Vyr::LuaDisplayObjectProxyVTable: the root property table of every display object
// (position, scale, rotation, anchors, visibility, alpha, masks, bounds, parent and stage,
// removal, re-ordering, point conversion and the diagnostic keys), and the helpers that
// every display-object table and the display library share.
#pragma once

#include "Lua/Vyr_LuaProxyVTable.h"

struct lua_State;

namespace Vyr
{

class DisplayObject;
class GroupObject;
class StageObject;
class String;

class LuaDisplayObjectProxyVTable : public LuaProxyVTable
{
public:
	static const LuaDisplayObjectProxyVTable& Constant();

	int ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const override;
	bool SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const override;
	bool SetNumberForKey(lua_State* L, LuaProxyOwner& owner, const NumberWrite& write) const override;
	bool GetNumberForKey(
		lua_State* L, const LuaProxyOwner& owner, const char* key, uint8_t* keyTag, double& value) const override;
	const LuaProxyVTable& Parent() const override { return *this; }

	// The number write of this table, for the tables over it whose own keys take no
	// number (the write's line is recorded as RecordLastChange does).
	static bool SetNumber(lua_State* L, DisplayObject& object, const NumberWrite& write);
	// The number read of this table, for the tables over it whose own keys it leaves alone.
	static bool GetNumber(const DisplayObject& object, const char* key, uint8_t* keyTag, double& value);

	// The read of key on behalf of table, the derived table that was asked, so that a
	// "_properties" dump resolves keys as a normal read of that table does.
	static int Value(const LuaProxyVTable& table, lua_State* L, const DisplayObject& object, const char* key);

	// The display object behind the proxy table at index; null for a gone object or a proxy
	// of another kind. Raises the "table expected" error for a value that is not a table.
	static DisplayObject* ToDisplayObject(lua_State* L, int index);
	// The same for a value that may be anything: null unless it is a display object's table.
	static DisplayObject* ToDisplayObjectOrNull(lua_State* L, int index);
	// The stage the object belongs to, null while it waits in the display's orphanage or
	// reserve stage after a removal.
	static StageObject* GetSceneStage(const DisplayObject& object);
	// Pushes the object's table, making its proxy on first push.
	static void PushObject(lua_State* L, DisplayObject& object);
	// After a handled write: the writing Lua line becomes the object's "_lastChange".
	static void RecordLastChange(lua_State* L, DisplayObject& object);
	// Pushes "{ own, parent }" in place of the parent's text on top of the stack, own being
	// the dump of keys through table; without braces when a derived table adds them.
	static void WrapProperties(const LuaProxyVTable& table, lua_State* L, const LuaProxyOwner& owner,
		const char* const keys[], int count, bool withBraces = true);

private:
	LuaDisplayObjectProxyVTable() = default;
	~LuaDisplayObjectProxyVTable() = default;
};

// The methods of the DisplayObject table (Vyr_DisplayObjectMethodsLua.cpp).
struct DisplayObjectMethodsLua
{
	static int Translate(lua_State* L);
	static int Scale(lua_State* L);
	static int Rotate(lua_State* L);
	static int GetParent(lua_State* L);
	static int SetReferencePoint(lua_State* L);
	static int RemoveSelf(lua_State* L);
	static int LocalToContent(lua_State* L);
	static int ContentToLocal(lua_State* L);
	static int ToFront(lua_State* L);
	static int ToBack(lua_State* L);
	static int SetMask(lua_State* L);
	static int SetHasListener(lua_State* L);
};

} // namespace Vyr

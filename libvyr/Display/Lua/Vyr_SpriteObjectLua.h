// Vyr::LuaSpriteObjectProxyVTable: the property table of sprites (frame, numFrames,
// isPlaying, sequence, timeScale and their methods) over the Shape table.
#pragma once

#include "Lua/Vyr_LuaProxyVTable.h"

namespace Vyr
{

class LuaSpriteObjectProxyVTable : public LuaProxyVTable
{
public:
	static const LuaSpriteObjectProxyVTable& Constant();

	int ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const override;
	bool SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const override;
	bool SetNumberForKey(lua_State* L, LuaProxyOwner& owner, const NumberWrite& write) const override;
	bool GetNumberForKey(
		lua_State* L, const LuaProxyOwner& owner, const char* key, uint8_t* keyTag, double& value) const override;
	const LuaProxyVTable& Parent() const override;

private:
	LuaSpriteObjectProxyVTable() = default;
	~LuaSpriteObjectProxyVTable() = default;

	static int Play(lua_State* L);
	static int Pause(lua_State* L);
	static int SetSequence(lua_State* L);
	static int SetFrame(lua_State* L);
	static int UseFrameForAnchors(lua_State* L);
};

} // namespace Vyr

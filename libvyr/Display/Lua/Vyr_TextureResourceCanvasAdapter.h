// Vyr::TextureResourceCanvasAdapter: what scripts see of a canvas texture: its content and
// pixel sizes and anchors, its background colour, its cache group, and the draw and
// invalidate methods.
#pragma once

#include "Display/Lua/Vyr_TextureResourceAdapter.h"

namespace Vyr
{

class TextureResourceCanvasAdapter : public TextureResourceAdapter
{
public:
	static const TextureResourceCanvasAdapter& Constant();

	int ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const override;
	bool SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const override;

private:
	TextureResourceCanvasAdapter() = default;

	static int SetBackground(lua_State* L);
	static int Draw(lua_State* L);
	static int Invalidate(lua_State* L);
};

} // namespace Vyr

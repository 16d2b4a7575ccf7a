// Vyr::LuaLibGraphics: the scripts' "graphics" library of textures, image sheets, masks and effects.
#pragma once

struct lua_State;

namespace Vyr
{

class Display;

class LuaLibGraphics
{
public:
	// Makes the library requirable as "graphics" and stores it in the global "graphics".
	static void Initialize(lua_State* L, Display& display);

private:
	static int Open(lua_State* L);
	static int NewImageSheet(lua_State* L);
	// graphics.newMask(filename [, baseDir]): a "FilePath" for setMask; nothing without a name.
	static int NewMask(lua_State* L);
	// Textures scripts own and the outline of an image (Vyr_LuaLibGraphicsTextures.cpp).
	static int NewTexture(lua_State* L);
	static int ReleaseTextures(lua_State* L);
	static int NewOutline(lua_State* L);
	// In Vyr_LuaLibGraphicsFonts.cpp.
	static int GetFontMetrics(lua_State* L);
	// Effects and gradients (Vyr_LuaLibGraphicsEffects.cpp).
	static int NewGradient(lua_State* L);
	static int DefineEffect(lua_State* L);
	static int UndefineEffect(lua_State* L);
	static int ListEffects(lua_State* L);
	static int DefineShellTransform(lua_State* L);
	static int DefineVertexExtension(lua_State* L);
};

} // namespace Vyr

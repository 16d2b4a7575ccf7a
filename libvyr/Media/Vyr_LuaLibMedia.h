// Vyr::LuaLibMedia: the "media" Lua library: event sounds, the one streamed sound,
// recording, and the platform's pickers and video player.
#pragma once

struct lua_State;

namespace Vyr
{

class LuaLibMedia
{
public:
	static void Initialize(lua_State* L);
	// The four source constants' bases: PhotoLibrary, Camera, SavedPhotosAlbum from the first.
	static const char* SourceConstantsBase();
	static const char* RemoteSourceConstant();
};

} // namespace Vyr

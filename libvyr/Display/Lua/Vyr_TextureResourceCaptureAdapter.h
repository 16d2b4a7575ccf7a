// Vyr::TextureResourceCaptureAdapter: what scripts see of a capture texture: its content
// and pixel sizes and newCaptureEvent, which places a capture rectangle.
#pragma once

#include "Display/Lua/Vyr_TextureResourceAdapter.h"

namespace Vyr
{

class TextureResourceCaptureAdapter : public TextureResourceAdapter
{
public:
	static const TextureResourceCaptureAdapter& Constant();

	int ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const override;

private:
	TextureResourceCaptureAdapter() = default;

	static int NewCaptureEvent(lua_State* L);
};

} // namespace Vyr

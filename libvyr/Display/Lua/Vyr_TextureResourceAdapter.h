// Vyr::TextureResourceAdapter: what scripts see of a texture object: its "filename" and
// "type", and the "releaseSelf" method that takes the texture out of the factory's cache.
#pragma once

#include "Lua/Vyr_LuaUserdataProxy.h"

#include "lua.h"

namespace Vyr
{

class TextureResourceAdapter : public MLuaUserdataAdapter
{
public:
	static const TextureResourceAdapter& Constant();

	// "image", "canvas", "capture" or "external" for kinds 0 to 3, else "unknown".
	static const char* StringForType(int type);

	int ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const override;
	// Texture objects are read-only.
	bool SetValueForKey(LuaUserdataProxy&, lua_State*, const char*, int) const override { return false; }
	void WillFinalize(LuaUserdataProxy& proxy) const override;
	const PerfectHash* PropertyNames() const override;

protected:
	TextureResourceAdapter() = default;
	~TextureResourceAdapter() = default;

	// Pushes a method that knows its texture object: called on any other value it refuses.
	static int PushMethod(const LuaUserdataProxy& proxy, lua_State* L, lua_CFunction method);
	// In such a method: the texture object at index 1, or a Lua error naming the method.
	static LuaUserdataProxy& MethodSelf(lua_State* L, const char* name);

private:
	static int ReleaseSelf(lua_State* L);
};

} // namespace Vyr

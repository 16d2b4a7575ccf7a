/*
 * Answers a script's reads on a texture userdata and gives it a release method bound to that one
 * object. Each read starts from the proxy's object pointer; once that is null, reads give no value
 * and the method does nothing. PushMethod stores the proxy's address in a closure and MethodSelf
 * checks it when the closure runs, so the two must be used as a pair, also by derived adapters.
 */
#include "Display/Lua/Vyr_TextureResourceAdapter.h"

#include "Display/Paint/Vyr_TextureResource.h"

#include "Core/Vyr_PerfectHash.h"
#include "Lua/Vyr_Lua.h"
#include "Platform/Vyr_MPlatform.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>

namespace Vyr
{

const TextureResourceAdapter& TextureResourceAdapter::Constant()
{
	static const TextureResourceAdapter sAdapter;
	return sAdapter;
}

const char* TextureResourceAdapter::StringForType(int type)
{
	// A name's position is its type number, and the bound of 4 below must grow with the list.
	static const char* const kNames[] = {"image", "canvas", "capture", "external"};
	return type >= 0 && type < 4 ? kNames[type] : "unknown";
}

int TextureResourceAdapter::ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const
{
	const auto* resource = static_cast<const TextureResource*>(proxy.GetObject());
	if (!resource)
	{
		return 0;
	}
	if (std::strcmp(key, "releaseSelf") == 0)
	{
		return PushMethod(proxy, L, &ReleaseSelf);
	}
	if (std::strcmp(key, "filename") == 0)
	{
		const std::string& name = resource->GetName();
		lua_pushlstring(L, name.data(), name.size());
		return 1;
	}
	if (std::strcmp(key, "type") == 0)
	{
		lua_pushstring(L, StringForType(resource->GetType()));
		return 1;
	}
	if (std::strcmp(key, "baseDir") == 0)
	{
		// Script-made textures are found by their filename in the virtual-textures directory.
		lua_pushlightuserdata(
			L, UserdataForEnum(Lua::DirectoryConstantsBase(), MPlatform::kVirtualTexturesDirectory));
		return 1;
	}
	return 0;
}

// Only the plain values are listed; releaseSelf can be read but is not among the names.
const PerfectHash* TextureResourceAdapter::PropertyNames() const
{
	static const char* const kKeys[] = {"filename", "baseDir", "type"};
	static const PerfectHash sHash(nullptr, kKeys, 3, 0, 1);
	return &sHash;
}

void TextureResourceAdapter::WillFinalize(LuaUserdataProxy& proxy) const
{
	// A null object means the resource has already gone, so there is no link left to cut.
	if (auto* resource = static_cast<TextureResource*>(proxy.GetObject()))
	{
		resource->DetachProxy();
	}
}

int TextureResourceAdapter::PushMethod(const LuaUserdataProxy& proxy, lua_State* L, lua_CFunction method)
{
	// Only the address is kept: the closure does not keep the proxy alive, and MethodSelf compares
	// the address without following it.
	lua_pushlightuserdata(L, const_cast<LuaUserdataProxy*>(&proxy));
	lua_pushcclosure(L, method, 1);
	return 1;
}

LuaUserdataProxy& TextureResourceAdapter::MethodSelf(lua_State* L, const char* name)
{
	LuaUserdataProxy* proxy = LuaUserdataProxy::ToProxy(L, 1);
	if (!proxy || proxy != lua_touserdata(L, lua_upvalueindex(1)))
	{
		// luaL_error does not return, so the dereference below is reached only with a non-null,
		// matching proxy.
		luaL_error(L, "%s: expected the texture object it belongs to (use texture:%s())", name, name);
	}
	return *proxy;
}

int TextureResourceAdapter::ReleaseSelf(lua_State* L)
{
	LuaUserdataProxy& proxy = MethodSelf(L, "releaseSelf");
	// A second call finds the object released already and does nothing.
	if (auto* resource = static_cast<TextureResource*>(proxy.GetObject()))
	{
		// The Lua references are dropped first, and resource is not touched after ReleaseSelf.
		resource->ReleaseLuaReferences(L);
		resource->ReleaseSelf();
	}
	return 0;
}

} // namespace Vyr

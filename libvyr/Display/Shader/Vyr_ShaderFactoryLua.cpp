/*
 * Helpers that box shader pointers in Lua userdata, recognise them by metatable and read string
 * fields with the stack left balanced.
 */
#include "Display/Shader/Vyr_ShaderFactoryLua.h"

#include "Display/Shader/Vyr_Shader.h"

#include "lauxlib.h"

namespace Vyr
{

namespace ShaderFactoryLua
{

const char kPrototypeMetatable[] = "libvyr/Display/Vyr_ShaderFactory";
const char* const kKernelTableKeys[4] = {nullptr, "orvane.kernel.filter", "orvane.kernel.composite", "orvane.kernel.generator"};
const char kStubsKey[] = "shaderFactory.stubs";
const char kDataTypesKey = 0;
const char kShellTransformsKey = 0;
const char kVertexExtensionsKey = 0;

int Absolute(lua_State* L, int index)
{
	// Pseudo-indices pass through unchanged; with five values on the stack, -1 becomes 5.
	return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

Shader*
ToPrototype(lua_State* L, int index)
{
	// The metatables pushed below would shift a relative index.
	index = Absolute(L, index);
	if (!lua_isuserdata(L, index) || lua_islightuserdata(L, index) || !lua_getmetatable(L, index))
	{
		return nullptr;
	}
	luaL_getmetatable(L, kPrototypeMetatable);
	const bool isPrototype = lua_rawequal(L, -1, -2);
	lua_pop(L, 2);
	return isPrototype ? *static_cast<Shader**>(lua_touserdata(L, index)) : nullptr;
}

void PushPrototype(lua_State* L, Shader* prototype)
{
	Shader** box = static_cast<Shader**>(lua_newuserdata(L, sizeof(Shader*)));
	*box = prototype;
	luaL_getmetatable(L, kPrototypeMetatable);
	lua_setmetatable(L, -2);
}

const char*
StringField(lua_State* L, int index, const char* key)
{
	lua_getfield(L, index, key);
	// The type is checked first because lua_tostring would also accept numbers. After the pop the
	// pointer stays valid only while something in Lua, such as the table, still holds the string.
	const char* result = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
	lua_pop(L, 1);
	return result;
}

} // namespace ShaderFactoryLua

} // namespace Vyr

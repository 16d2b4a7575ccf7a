#pragma once

// Registry keys and small Lua helpers the shader factory's files share.

#include "lua.h"

namespace Vyr
{

class Shader;

namespace ShaderFactoryLua
{

// The metatable of prototype userdata; its "__gc" deletes the prototype.
extern const char kPrototypeMetatable[];
// The kernel tables of categories 1 to 3 (entry 0 is null).
extern const char* const kKernelTableKeys[4];
extern const char kStubsKey[];
extern const char kDataTypesKey;
extern const char kShellTransformsKey;
extern const char kVertexExtensionsKey;

// The prototype shader held by the userdata at index, or null for any other value.
Shader* ToPrototype(lua_State* L, int index);
void PushPrototype(lua_State* L, Shader* prototype);
int Absolute(lua_State* L, int index);
// The string field of the table at index, or null.
const char* StringField(lua_State* L, int index, const char* key);

} // namespace ShaderFactoryLua

} // namespace Vyr

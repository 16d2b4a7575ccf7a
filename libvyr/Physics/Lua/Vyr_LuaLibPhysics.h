// Vyr::LuaLibPhysics: the "physics" module scripts require: the world's settings, bodies on
// display objects, ray casts and region queries. Errors are logged, never raised, except
// the argument checks the functions name.
#pragma once

struct lua_State;

namespace Vyr
{

class PhysicsWorld;

namespace LuaLibPhysics
{

int Open(lua_State* L);
// The runtime's world of the state.
PhysicsWorld& GetWorld(lua_State* L);
// Started, then unlocked; reports the failed guard with name and answers false.
bool CheckWorld(lua_State* L, const char* name);
// Started only.
bool CheckStarted(lua_State* L, const char* name);

// In Vyr_PhysicsBodiesLua.cpp.
int AddBody(lua_State* L);
int RemoveBody(lua_State* L);
// In Vyr_PhysicsQueriesLua.cpp.
int RayCast(lua_State* L);
int ReflectRay(lua_State* L);
int QueryRegion(lua_State* L);
// In Vyr_PhysicsJointLua.cpp.
int NewJoint(lua_State* L);
void InitJointMetatable(lua_State* L);
// In Vyr_PhysicsTuningLua.cpp.
int SetMKS(lua_State* L);
int GetMKS(lua_State* L);
// In Vyr_ParticleSystemObjectLua.cpp.
int NewParticleSystem(lua_State* L);

} // namespace LuaLibPhysics

} // namespace Vyr

// The "physics.contact" userdata a contact event carries: it reaches the kit's contact only
// while the event is dispatched.
#pragma once

struct lua_State;
class b2Contact;

namespace Vyr
{

namespace PhysicsContactLua
{

void InitMetatable(lua_State* L);
// Pushes a new proxy of contact and answers its stack index.
int Push(lua_State* L, b2Contact& contact);
// The proxy at index forgets its contact.
void Forget(lua_State* L, int index);

} // namespace PhysicsContactLua

} // namespace Vyr

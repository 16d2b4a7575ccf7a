/*
 * Builds the event for one menu message on the recorded state and sends it to the held listener.
 * Route checks that both are set before calling, and a null type or message leaves its field
 * unset.
 */
#include "Vyr_CommunicationDelegate.h"

#include "orvane/OrvaneLua.h"

#include "lua.h"

namespace Vyr
{

void CommunicationDelegate::DispatchToLua(const std::string* type, const std::string* message)
{
	lua_State* L = fLuaState;
	OrvaneLuaNewEvent(L, "PluginGameCommunicationEvent");
	if (type)
	{
		lua_pushlstring(L, type->data(), type->size());
		lua_setfield(L, -2, "type");
	}
	if (message)
	{
		lua_pushlstring(L, message->data(), message->size());
		lua_setfield(L, -2, "message");
	}
	OrvaneLuaDispatchEvent(L, fListener, 0);
}

} // namespace Vyr

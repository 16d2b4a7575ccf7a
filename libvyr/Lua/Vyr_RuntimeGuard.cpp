/*
 * Passes the runtime's address to the LuaHostCall base and adds no state.
 */
#include "Lua/Vyr_RuntimeGuard.h"

#include "Lua/Vyr_MRuntime.h"

namespace Vyr
{

RuntimeGuard::RuntimeGuard(MRuntime& runtime) :
	LuaHostCall(&runtime)
{
}

} // namespace Vyr

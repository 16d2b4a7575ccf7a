/*
 * Builds the guard by passing the runtime's address to LuaHostCall.
 */
#include "Runtime/Vyr_RuntimeGuard.h"

#include "Runtime/Vyr_Runtime.h"

namespace Vyr
{

RuntimeGuard::RuntimeGuard(Runtime& runtime) :
	LuaHostCall(&runtime)
{
}

} // namespace Vyr

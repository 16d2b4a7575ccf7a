// Vyr::RuntimeGuard: brackets one entry from the host into Lua with the platform's
// begin and end hooks, and collects orphaned display objects on the way out: the
// runtime's own listener-call bracket.
#pragma once

#include "Lua/Vyr_LuaHost.h"

namespace Vyr
{

class MRuntime;

class RuntimeGuard : public LuaHostCall
{
public:
	explicit RuntimeGuard(MRuntime& runtime);
};

} // namespace Vyr

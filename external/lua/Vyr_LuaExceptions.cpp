// The identifier object thrown by the Lua core for its own errors.
#include "Vyr_LuaExceptions.h"

namespace Vyr
{

const LuaErrorIdentifier kLuai_TraditionalLuaRuntimeErrorIdentifier = {
	"kLuai_TraditionalLuaRuntimeErrorIdentifier"};

} // namespace Vyr

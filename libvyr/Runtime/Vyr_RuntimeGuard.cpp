#include "Runtime/Vyr_RuntimeGuard.h"

#include "Runtime/Vyr_Runtime.h"

namespace Vyr
{

RuntimeGuard::RuntimeGuard(Runtime& runtime) :
	fRuntime(runtime)
{
	fRuntime.BeginListenerCall();
}

RuntimeGuard::~RuntimeGuard()
{
	fRuntime.EndListenerCall();
}

} // namespace Vyr

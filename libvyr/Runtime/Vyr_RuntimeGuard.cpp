#include "Runtime/Vyr_RuntimeGuard.h"

#include "Display/Vyr_Display.h"
#include "Platform/Vyr_MPlatform.h"
#include "Runtime/Vyr_Runtime.h"

namespace Vyr
{

RuntimeGuard::RuntimeGuard(Runtime& runtime) :
	fRuntime(runtime)
{
	fRuntime.GetPlatform().BeginRuntime(fRuntime);
}

RuntimeGuard::~RuntimeGuard()
{
	fRuntime.GetDisplay().CollectOrphans(fRuntime.L());
	fRuntime.GetPlatform().EndRuntime(fRuntime);
}

} // namespace Vyr

/*
 * Brackets a scope with the platform's BeginRuntime and EndRuntime; orphans are collected first on
 * exit, while the bracket is still open.
 */
#include "Vyr_RuntimeGuard.h"

#include "Display/Vyr_Display.h"
#include "Vyr_MPlatform.h"
#include "Vyr_Runtime.h"

namespace Vyr
{

RuntimeGuard::RuntimeGuard(Runtime& runtime) : fRuntime(runtime)
{
	fRuntime.GetPlatform().BeginRuntime(fRuntime);
}

RuntimeGuard::~RuntimeGuard()
{
	fRuntime.GetDisplay().CollectOrphans(fRuntime.L());
	fRuntime.GetPlatform().EndRuntime(fRuntime);
}

} // namespace Vyr

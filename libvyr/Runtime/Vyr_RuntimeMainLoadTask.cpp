/*
 * Starts the runtime's main chunk when the scheduler runs this task.
 */
#include "Runtime/Vyr_RuntimeMainLoadTask.h"

#include "Runtime/Vyr_Runtime.h"

namespace Vyr
{

void MainLoadTask::Run(Scheduler&)
{
	fRuntime.LoadMain();
}

} // namespace Vyr

/*
 * Starts the runtime's main chunk when the scheduler runs this task.
 */
#include "Vyr_RuntimeMainLoadTask.h"

#include "Vyr_Runtime.h"

namespace Vyr
{

void MainLoadTask::Run(Scheduler&)
{
	fRuntime.LoadMain();
}

} // namespace Vyr

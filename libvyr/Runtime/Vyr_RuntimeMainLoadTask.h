// Vyr::MainLoadTask: the one-shot scheduler task that runs the game's main chunk at the
// start of the first frame.
#pragma once

#include "Core/Vyr_Task.h"

namespace Vyr
{

class Runtime;

class MainLoadTask : public Task
{
public:
	explicit MainLoadTask(Runtime& runtime) :
		fRuntime(runtime)
	{
	}
	void Run(Scheduler& sender) override;

private:
	Runtime& fRuntime;
};

} // namespace Vyr

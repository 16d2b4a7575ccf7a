// Vyr::Player: runs one game folder headless on the Linux platform: it loads the
// application from its archive or its files and steps the runtime's frames itself.
#pragma once

#include "Vyr_PlayerHooks.h"
#include "Vyr_PlayerOptions.h"

namespace Vyr
{

class Player
{
public:
	// The process's exit status: 0 when the game ran, 1 when it could not be loaded.
	static int Run(const PlayerOptions& options, const PlayerHooks& hooks = {});
};

} // namespace Vyr

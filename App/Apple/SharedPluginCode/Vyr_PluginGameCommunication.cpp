/*
 * Holds at most one listener and refuses another until Clear has run.
 */
#include "Vyr_PluginGameCommunication.h"

namespace Vyr
{

bool PluginGameCommunication::Initialize(OrvaneLuaRef listener)
{
	if (fListener)
	{
		return false;
	}
	fListener = listener;
	return true;
}

} // namespace Vyr

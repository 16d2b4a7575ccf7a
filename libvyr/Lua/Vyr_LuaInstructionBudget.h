// Protected calls of code that describes settings (build.settings and what reads it): the
// call ends with an error once it has run about the given number of VM instructions, so a
// file that loops or builds without end cannot stop the application from starting.
#pragma once

struct lua_State;

namespace Vyr
{

class LuaInstructionBudget
{
public:
	// Enough for any settings file many times over, and a fraction of a second to run out.
	static constexpr long kSettingsInstructions = 20000000;

	// As lua_pcall with no error handler; over budget, the error is "<what> ran too long".
	static int PCall(lua_State* L, int nargs, int nresults, long instructions, const char* what);
};

} // namespace Vyr

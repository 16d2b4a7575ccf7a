/*
 * Runs a protected Lua call under a count hook that raises an error once the budget is spent.
 * PCall keeps the budget in a local variable and puts its address in the registry for the hook to
 * find. After the call it restores the earlier hook and clears the entry, which would otherwise
 * point to a dead variable.
 */
#include "Lua/Vyr_LuaInstructionBudget.h"

#include "lauxlib.h"
#include "lua.h"

namespace Vyr
{

namespace
{

// Budgets are spent in steps of this size: one of 2500 ends at the third firing.
constexpr int kHookInterval = 1000;

struct Budget
{
	long remaining;
	const char* what;
};

// The budget of the running call, found under this address in the registry.
char sBudgetKey;

void CountInstructions(lua_State* L, lua_Debug*)
{
	lua_pushlightuserdata(L, &sBudgetKey);
	lua_rawget(L, LUA_REGISTRYINDEX);
	auto* budget = static_cast<Budget*>(lua_touserdata(L, -1));
	lua_pop(L, 1);
	if (budget && (budget->remaining -= kHookInterval) <= 0)
	{
		// If the script catches the error, the next firing raises it again.
		budget->remaining = 0;
		luaL_error(L, "%s ran too long", budget->what);
	}
}

} // namespace

int LuaInstructionBudget::PCall(lua_State* L, int nargs, int nresults, long instructions, const char* what)
{
	Budget budget{instructions, what};
	lua_pushlightuserdata(L, &sBudgetKey);
	lua_pushlightuserdata(L, &budget);
	lua_rawset(L, LUA_REGISTRYINDEX);
	lua_Hook previous = lua_gethook(L);
	int previousMask = lua_gethookmask(L);
	int previousCount = lua_gethookcount(L);
	lua_sethook(L, CountInstructions, LUA_MASKCOUNT, kHookInterval);
	int status = lua_pcall(L, nargs, nresults, 0);
	lua_sethook(L, previous, previousMask, previousCount);
	lua_pushlightuserdata(L, &sBudgetKey);
	lua_pushnil(L);
	lua_rawset(L, LUA_REGISTRYINDEX);
	return status;
}

} // namespace Vyr

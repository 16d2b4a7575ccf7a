// A Lua state with the standard libraries for the core's tests, and helpers
// that run code and report a status with the error text.
#pragma once

#include <string>

#include "lua.h"

namespace VyrTest
{

class LuaTestState
{
public:
	LuaTestState();
	~LuaTestState();
	LuaTestState(const LuaTestState&) = delete;
	LuaTestState& operator=(const LuaTestState&) = delete;

	lua_State* get() const { return L_; }
	operator lua_State*() const { return L_; }

private:
	lua_State* L_;
};

struct RunResult
{
	int status;
	std::string text; // the error value (or first result) as text; "" when not a string
};

// Loads and runs code in a protected call with one result.
RunResult RunLua(lua_State* L, const std::string& code);

// Calls the function on top of the stack in a protected call with no arguments.
RunResult CallLua(lua_State* L);

// The string at index, or "" when it is not one.
std::string StringAt(lua_State* L, int index);

} // namespace VyrTest

// The panic path: an error outside any protected call prints
// "PANIC: fatal Lua error: %s\n" and ends the process with status 1.
#include <gtest/gtest.h>

#include <cstdlib>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace
{

// Returning hands control back to the core, which then prints the text and exits, so the expected
// output does not come from this function.
int ReturnAtOnce(lua_State*)
{
	return 0;
} // the engine's panic function

// Runs in the child process of a death test. luaL_newstate installs a panic function of its own,
// which stays in place unless enginePanic replaces it. The state is not closed, because the raised
// error ends the process inside lua_call.
void RaiseUnprotected(const char* code, bool enginePanic)
{
	lua_State* L = luaL_newstate();
	luaL_openlibs(L);
	if (enginePanic)
		lua_atpanic(L, ReturnAtOnce);
	luaL_loadstring(L, code);
	lua_call(L, 0, 0);
}

TEST(PanicDeathTest, AnUnprotectedErrorPrintsThePanicTextAndExitsWithOne)
{
	EXPECT_EXIT(RaiseUnprotected("error('boom', 0)", true), ::testing::ExitedWithCode(1),
		"^PANIC: fatal Lua error: boom\n$");
}

TEST(PanicDeathTest, TheAuxiliaryLibrarysPanicFunctionLeavesTheTextToTheCore)
{
	EXPECT_EXIT(RaiseUnprotected("error('boom', 0)", false), ::testing::ExitedWithCode(1),
		"^PANIC: fatal Lua error: boom\n$");
}

TEST(PanicDeathTest, WithoutAPanicFunctionTheTextIsPrintedToo)
{
	// lua_newstate, unlike luaL_newstate, sets no panic function, so the state is built by hand
	// with a minimal allocator.
	EXPECT_EXIT(
		{
			lua_State* L = lua_newstate([](void*, void* p, size_t, size_t n) -> void*
				{
          // Lua asks for a block to be freed by passing a new size of 0 and expects null back.
          if (n == 0) {
            free(p);
            return nullptr;
          }
          return realloc(p, n); },
				nullptr);
			lua_pushstring(L, "no panic function");
			lua_error(L);
		},
		::testing::ExitedWithCode(1), "^PANIC: fatal Lua error: no panic function\n$");
}

TEST(PanicDeathTest, NonStringErrorValuesAreDescribed)
{
	EXPECT_EXIT(RaiseUnprotected("error(12, 0)", true), ::testing::ExitedWithCode(1),
		"PANIC: fatal Lua error: 12\n");
	// The expected text is a regular expression, so the parentheses of the message are escaped.
	EXPECT_EXIT(RaiseUnprotected("error({}, 0)", true), ::testing::ExitedWithCode(1),
		"PANIC: fatal Lua error: \\(error object is a table value\\)\n");
}

// A fresh state has no global of this name, so nil is pushed and indexed. The access comes from C
// with no Lua function running, hence no position before the message.
TEST(PanicDeathTest, IndexingAMissingGlobalOutsideAProtectedCallPanics)
{
	EXPECT_EXIT(
		{
			lua_State* L = luaL_newstate();
			lua_atpanic(L, ReturnAtOnce);
			lua_getglobal(L, "Runtime");
			lua_getfield(L, -1, "dispatchEvent");
		},
		::testing::ExitedWithCode(1), "PANIC: fatal Lua error: attempt to index a nil value\n");
}

} // namespace

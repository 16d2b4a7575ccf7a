// Exception transport: C++ exceptions thrown inside Lua calls
// become Lua errors with the statuses and texts of Vyr_LuaExceptions.h.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "LuaTestState.h"
#include "Vyr_LuaExceptions.h"
#include "lauxlib.h"
#include "lua.h"

namespace
{

using VyrTest::CallLua;
using VyrTest::LuaTestState;
using VyrTest::RunLua;
using VyrTest::StringAt;

// The throwers below leave by an exception instead of returning a result count; each throws a
// different type, to reach a different way of making the error text.
int ThrowString(lua_State*)
{
	throw std::string("a string from C++");
}
int ThrowCharPointer(lua_State*)
{
	throw "a C string";
}
int ThrowPlatformException(lua_State*)
{
	throw Vyr::PlatformException{"NSInvalidArgumentException", "bad argument", "0 Orvane main\n1 libc start"};
}
int ThrowStdException(lua_State*)
{
	throw std::runtime_error("runtime trouble");
}
int ThrowPlatformObject(lua_State*)
{
	throw Vyr::PlatformObject{"<OrvaneView 0x1>"};
}
int ThrowEmpty(lua_State*)
{
	throw Vyr::PlatformEmptyException{};
}
int ThrowInt(lua_State*)
{
	throw 42;
}

struct Case
{
	lua_CFunction function;
	int status;
	std::string text;
};

class ForeignExceptionTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(ForeignExceptionTest, BecomesAnErrorOfLuaPcall)
{
	LuaTestState L;
	lua_pushcfunction(L, GetParam().function);
	auto result = CallLua(L);
	EXPECT_EQ(result.status, GetParam().status);
	EXPECT_EQ(result.text, GetParam().text);
	// CallLua pops the error value, so a top of 0 shows that the failed call left nothing else
	// behind.
	EXPECT_EQ(lua_gettop(L), 0);
}

TEST_P(ForeignExceptionTest, MakesPcallInLuaReturnFalseAndTheText)
{
	LuaTestState L;
	lua_register(L, "throwing", GetParam().function);
	// pcall absorbs the error, so the chunk itself ends with status 0 and the exception shows only
	// in the text.
	auto result = RunLua(L, "local ok, message = pcall(throwing) assert(not ok) return message");
	EXPECT_EQ(result.status, 0);
	EXPECT_EQ(result.text, GetParam().text);
}

TEST_P(ForeignExceptionTest, EndsACoroutineWithTheStatus)
{
	LuaTestState L;
	// The new thread stays on L's stack, which keeps it from being collected.
	lua_State* co = lua_newthread(L);
	lua_pushcfunction(co, GetParam().function);
	EXPECT_EQ(lua_resume(co, 0), GetParam().status);
	EXPECT_EQ(StringAt(co, -1), GetParam().text);
	// The status outlives lua_resume: the dead coroutine goes on reporting it.
	EXPECT_EQ(lua_status(co), GetParam().status);
}

// Only the int, a type the core has no text for, gets LUA_ERRUNKNOWNEXCEPTION. A platform
// exception reads as name, reason and then its frames on new lines, and the std::exception text
// ends with a newline.
INSTANTIATE_TEST_SUITE_P(
	Clauses, ForeignExceptionTest,
	::testing::Values(
		Case{ThrowString, LUA_ERREXCEPTION, "a string from C++"},
		Case{ThrowCharPointer, LUA_ERREXCEPTION, "a C string"},
		Case{ThrowPlatformException, LUA_ERREXCEPTION,
			"NSInvalidArgumentException: bad argument\n0 Orvane main\n1 libc start"},
		Case{ThrowStdException, LUA_ERREXCEPTION, "std::exception: runtime trouble\n"},
		Case{ThrowPlatformObject, LUA_ERREXCEPTION, "Unknown Objective-C exception: <OrvaneView 0x1>"},
		Case{ThrowEmpty, LUA_ERREXCEPTION, "Unknown Objective-C exception"},
		Case{ThrowInt, LUA_ERRUNKNOWNEXCEPTION, "Unknown exception"}));

TEST(ExceptionTransport, StringsKeepTheirWholeText)
{
	LuaTestState L;
	// The text has 3 + 1 + 6 = 10 characters; a copy that stopped at the NUL would have length 3.
	lua_pushcfunction(L, [](lua_State*) -> int
		{ throw std::string("nul\0inside", 10); });
	ASSERT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERREXCEPTION);
	size_t length = 0;
	lua_tolstring(L, -1, &length);
	EXPECT_EQ(length, 10u);
}

TEST(ExceptionTransport, LuaErrorsKeepTheirStatusAndValue)
{
	LuaTestState L;
	EXPECT_EQ(RunLua(L, "error('plain', 0)").status, LUA_ERRRUN);
	EXPECT_EQ(RunLua(L, "error('plain', 0)").text, "plain");
	auto syntax = RunLua(L, "return return");
	EXPECT_EQ(syntax.status, LUA_ERRSYNTAX);
	EXPECT_EQ(syntax.text, "test:1: unexpected symbol near 'return'");
}

TEST(ExceptionTransport, ErrorsInTheErrorHandlerReadErrorInErrorHandling)
{
	LuaTestState L;
	lua_pushcfunction(L, [](lua_State* L) -> int
		{ return luaL_error(L, "in handler"); });
	ASSERT_EQ(luaL_loadstring(L, "error('first')"), 0);
	// The last argument is the stack index of the handler, which was pushed first and so is at 1.
	EXPECT_EQ(lua_pcall(L, 0, 0, 1), LUA_ERRERR);
	EXPECT_EQ(StringAt(L, -1), "error in error handling");
}

// C++ code between Lua frames may catch Lua's own error to clean up; the
// status the thrower recorded is kept whatever it throws next.
int CatchLuaErrorAndThrowString(lua_State* L)
{
	try
	{
		luaL_error(L, "original");
	}
	catch (const Vyr::LuaErrorIdentifier* identifier)
	{
		// Lua errors are thrown as the address of an identifier object, so comparing pointers
		// tells which kind it is.
		EXPECT_EQ(identifier, &Vyr::kLuai_TraditionalLuaRuntimeErrorIdentifier);
		throw std::string("replacement");
	}
	return 0;
}

int CatchLuaErrorAndThrowInt(lua_State* L)
{
	try
	{
		lua_pushstring(L, "original");
		lua_error(L);
	}
	catch (const Vyr::LuaErrorIdentifier*)
	{
		// An int carries no text, so the value that lua_error raised remains the error value.
		throw 7;
	}
	return 0;
}

TEST(ExceptionTransport, ARecordedStatusIsNeverOverwritten)
{
	LuaTestState L;
	lua_pushcfunction(L, CatchLuaErrorAndThrowString);
	auto result = CallLua(L);
	EXPECT_EQ(result.status, LUA_ERRRUN);
	EXPECT_EQ(result.text, "replacement");

	lua_pushcfunction(L, CatchLuaErrorAndThrowInt);
	result = CallLua(L);
	EXPECT_EQ(result.status, LUA_ERRRUN);
	EXPECT_EQ(result.text, "original"); // "Unknown exception" only when no status was recorded
}

// Writes true through the pointer when its scope ends, so destroyed must point to a live bool.
struct Guard
{
	bool* destroyed;
	~Guard() { *destroyed = true; }
};

bool guardDestroyed = false;

int ErrorWithGuardOnTheStack(lua_State* L)
{
	// luaL_error does not return, so only stack unwinding can run guard's destructor; a plain
	// longjmp out of the frame would skip it.
	Guard guard{&guardDestroyed};
	return luaL_error(L, "unwinding");
}

TEST(ExceptionTransport, LuaErrorsRunTheDestructorsOfCFrames)
{
	LuaTestState L;
	lua_pushcfunction(L, ErrorWithGuardOnTheStack);
	EXPECT_EQ(CallLua(L).status, LUA_ERRRUN);
	EXPECT_TRUE(guardDestroyed);
}

TEST(ExceptionTransport, NestedProtectedCallsCatchAtTheInnermostLevel)
{
	LuaTestState L;
	lua_register(L, "throwing", ThrowString);
	// The inner pcall takes the exception, so the outer function returns normally and its result
	// comes back as inner.
	auto result = RunLua(L,
		"local ok, inner = pcall(function()\n"
		"  local ok2, message = pcall(throwing)\n"
		"  return 'inner saw ' .. message\n"
		"end)\n"
		"return inner");
	EXPECT_EQ(result.status, 0);
	EXPECT_EQ(result.text, "inner saw a string from C++");
}

TEST(ExceptionTransport, CpcallReportsTheStatus)
{
	LuaTestState L;
	EXPECT_EQ(lua_cpcall(L, ThrowPlatformObject, nullptr), LUA_ERREXCEPTION);
	EXPECT_EQ(StringAt(L, -1), "Unknown Objective-C exception: <OrvaneView 0x1>");
}

TEST(ExceptionTransport, XpcallsHandlerSeesAForeignExceptionWithItsFrames)
{
	LuaTestState L;
	lua_register(L, "throwing", ThrowStdException);
	auto result = RunLua(L,
		"local function inner() throwing() end\n"
		"local ok, message = xpcall(inner, function(m) return 'handled: ' .. debug.traceback(m) end)\n"
		"assert(not ok) return message");
	EXPECT_EQ(result.status, 0);
	// rfind with position 0 matches only at the start. The traceback after it names 'throwing', so
	// the handler must run while the Lua call frames still exist.
	EXPECT_EQ(result.text.rfind("handled: std::exception: runtime trouble\n", 0), 0u) << result.text;
	EXPECT_NE(result.text.find("in function 'throwing'"), std::string::npos) << result.text;
}

TEST(ExceptionTransport, AFailingHandlerOfAForeignExceptionIsAnErrorInErrorHandling)
{
	LuaTestState L;
	lua_pushcfunction(L, [](lua_State* L) -> int
		{ return luaL_error(L, "in handler"); });
	lua_pushcfunction(L, ThrowString);
	// The same handler failure, but after a C++ exception: LUA_ERRERR replaces the
	// LUA_ERREXCEPTION that ThrowString gives otherwise.
	EXPECT_EQ(lua_pcall(L, 0, 0, 1), LUA_ERRERR);
	EXPECT_EQ(StringAt(L, -1), "error in error handling");
}

TEST(ExceptionTransport, BadAllocIsAMemoryError)
{
	LuaTestState L;
	// std::bad_alloc derives from std::exception, so it has to be matched first; otherwise it
	// would read as "std::exception: ..." with LUA_ERREXCEPTION.
	lua_pushcfunction(L, [](lua_State*) -> int
		{ throw std::bad_alloc(); });
	auto result = CallLua(L);
	EXPECT_EQ(result.status, LUA_ERRMEM);
	EXPECT_EQ(result.text, "not enough memory");
}

} // namespace

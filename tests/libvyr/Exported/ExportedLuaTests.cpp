// OrvaneLua*: handle checks, references, events, boxed pointers, modules, calls and log lines.

#include "ExportedFixture.h"

#include "lualib.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace VyrTest
{
namespace
{

using ExportedLua = ExportedTest;

// A null state is refused by every call here. Calls that answer a value give null or 0, and the
// void ones only have to return.
TEST_F(ExportedLua, NullStateAnswersZeroAndChangesNothing)
{
	const luaL_Reg none[] = {{nullptr, nullptr}};
	EXPECT_EQ(nullptr, OrvaneLuaGetOrvaneThread(nullptr));
	EXPECT_EQ(0, OrvaneLuaNormalize(nullptr, -1));
	EXPECT_EQ(nullptr, OrvaneLuaGetContext(nullptr));
	EXPECT_EQ(nullptr, OrvaneLuaNewRef(nullptr, 1));
	EXPECT_EQ(0, OrvaneLuaEqualRef(nullptr, nullptr, 1));
	EXPECT_EQ(0, OrvaneLuaRuntimeDispatchEvent(nullptr, 1));
	EXPECT_EQ(0, OrvaneLuaIsListener(nullptr, 1, "x"));
	EXPECT_EQ(nullptr, OrvaneLuaToUserdata(nullptr, 1));
	EXPECT_EQ(nullptr, OrvaneLuaCheckUserdata(nullptr, 1, "x"));
	EXPECT_EQ(0, OrvaneLuaOpenModule(nullptr, luaopen_base));
	EXPECT_EQ(0, OrvaneLuaPushModule(nullptr, "string"));
	// These three answer a Lua status, where 0 means success, so refusing to run has to show as a
	// non-zero value.
	EXPECT_NE(0, OrvaneLuaDoCall(nullptr, 0, 0));
	EXPECT_NE(0, OrvaneLuaDoBuffer(nullptr, luaopen_base, nullptr));
	EXPECT_NE(0, OrvaneLuaDoFile(nullptr, "x.lua", 0, 1));
	EXPECT_EQ(0, OrvaneLuaPropertyToJSON(nullptr, 1, "k", nullptr, 0, 0));
	OrvaneLuaDeleteRef(nullptr, nullptr);
	OrvaneLuaDispatchEvent(nullptr, nullptr, 0);
	OrvaneLuaDispatchRuntimeEvent(nullptr, 0);
	OrvaneLuaPushRuntime(nullptr);
	OrvaneLuaInitializeContext(nullptr, this, nullptr);
	OrvaneLuaNewGCMetatable(nullptr, "x", luaopen_base);
	OrvaneLuaNewMetatable(nullptr, "x", none);
	OrvaneLuaPushUserdata(nullptr, this, "x");
	OrvaneLuaRegisterModuleLoader(nullptr, "x", luaopen_base, 0);
	OrvaneLuaRegisterModuleLoaders(nullptr, none, 0);
	OrvaneLuaInsertPackageLoader(nullptr, luaopen_base, 1);
	OrvaneLuaNewEvent(nullptr, "x");
	EXPECT_TRUE(Logged("ERROR: Lua::NewEvent: missing parameter (L: (nil), eventName: x)")) << log;
}

TEST_F(ExportedLua, BadArgumentsLeaveTheStackAlone)
{
	// The single integer makes 1 and -1 the only valid indices, so 5, -3 and 4 below point outside
	// the stack. Likewise three arguments for the call and two upvalues for the loader are more
	// than the stack holds.
	lua_pushinteger(L, 1);
	EXPECT_EQ(nullptr, OrvaneLuaNewRef(L, 5));
	EXPECT_EQ(nullptr, OrvaneLuaNewRef(L, -3));
	EXPECT_EQ(0, OrvaneLuaIsListener(L, 4, "x"));
	EXPECT_NE(0, OrvaneLuaDoCall(L, 3, 0));
	OrvaneLuaRegisterModuleLoader(L, "x", luaopen_base, 2);
	OrvaneLuaRegisterModuleLoader(L, nullptr, luaopen_base, 0);
	OrvaneLuaPushUserdata(L, this, nullptr);
	OrvaneLuaNewGCMetatable(L, "x", nullptr);
	OrvaneLuaNewEvent(L, nullptr);
	EXPECT_EQ(0, OrvaneLuaPushModule(L, nullptr));
	// Still one value: no refused call popped its supposed operands or left a partial result
	// behind.
	EXPECT_EQ(1, lua_gettop(L));
	// A userdata smaller than a pointer is no box.
	lua_newuserdata(L, 2);
	EXPECT_EQ(nullptr, OrvaneLuaToUserdata(L, -1));
}

TEST_F(ExportedLua, NormalizeAndContext)
{
	lua_pushnil(L);
	lua_pushnil(L);
	lua_pushnil(L);
	// With three values on the stack, -1 becomes 3 + (-1) + 1 = 3. A positive index comes back as
	// it is.
	EXPECT_EQ(3, OrvaneLuaNormalize(L, -1));
	EXPECT_EQ(2, OrvaneLuaNormalize(L, 2));
	EXPECT_EQ(nullptr, OrvaneLuaGetContext(L));
	OrvaneLuaInitializeContext(L, nullptr, nullptr);
	EXPECT_EQ(nullptr, OrvaneLuaGetContext(L));
	int context = 0;
	// The metatable is registered under the name that the next call gives for boxing the context.
	OrvaneLuaInitializeMetatable(L, "ContextBox", nullptr);
	OrvaneLuaInitializeContext(L, &context, "ContextBox");
	EXPECT_EQ(&context, OrvaneLuaGetContext(L));
	// Only the three nils remain, so setting up the metatable and the context, and reading the
	// context back, are all stack-neutral.
	EXPECT_EQ(3, lua_gettop(L));
}

TEST_F(ExportedLua, ReferencesCompareByLuaEquality)
{
	lua_newtable(L);
	OrvaneLuaRef ref = OrvaneLuaNewRef(L, -1);
	ASSERT_NE(nullptr, ref);
	// Taking a reference copies the value and leaves the original in place, so callers still have
	// to pop it themselves.
	EXPECT_EQ(1, lua_gettop(L));
	EXPECT_EQ(1, OrvaneLuaEqualRef(L, ref, -1));
	// A second empty table has the same contents but is another object. Lua compares tables by
	// identity unless __eq says otherwise, so the reference must not match it.
	lua_newtable(L);
	EXPECT_EQ(0, OrvaneLuaEqualRef(L, ref, -1));
	EXPECT_EQ(0, OrvaneLuaEqualRef(L, nullptr, 1));
	OrvaneLuaDeleteRef(L, ref);
}

// Dispatches an event named pluginEvent to the referenced listener (upvalue 1).
int DispatchToListener(lua_State* L)
{
	OrvaneLuaRef ref = static_cast<OrvaneLuaRef>(lua_touserdata(L, lua_upvalueindex(1)));
	// The new event is left on top of the stack, where the dispatch takes it as its argument. The
	// final 1 asks for one result, which lua_setglobal then pops.
	OrvaneLuaNewEvent(L, "pluginEvent");
	OrvaneLuaDispatchEvent(L, ref, 1);
	lua_setglobal(L, "result");
	return 0;
}

// A function listener is called with the event alone; a table listener has its method of the
// event's name called with itself and the event. Anything else raises a Lua error, which is why
// the dispatch runs inside a protected call.
TEST_F(ExportedLua, DispatchEventToEachKindOfListener)
{
	struct Case
	{
		const char* listener;
		const char* expected; // the result, or a part of the error
	};
	// The second listener proves that self is passed: its tag 'T' joined to the event name gives
	// "TpluginEvent".
	const Case cases[] = {
		{"function(e) return e.name end", "pluginEvent"},
		{"{ tag = 'T', pluginEvent = function(self, e) return self.tag .. e.name end }", "TpluginEvent"},
		{"42", "not a 'number'"},
		{"{}", "Table listener's property 'pluginEvent' is not a function."},
	};
	for (const Case& c : cases)
	{
		// Clearing result keeps the previous listener's answer from passing for this one's.
		ASSERT_EQ("", Run(std::string("listener = ") + c.listener + "; result = nil"));
		lua_getglobal(L, "listener");
		OrvaneLuaRef ref = OrvaneLuaNewRef(L, -1);
		lua_pop(L, 1);
		// The reference travels as a light userdata, a bare pointer that Lua neither owns nor
		// frees.
		lua_pushlightuserdata(L, ref);
		lua_pushcclosure(L, DispatchToListener, 1);
		std::string outcome;
		int status = lua_pcall(L, 0, 0, 0);
		// Released before the status is looked at, so that the failing listeners give up their
		// reference too.
		OrvaneLuaDeleteRef(L, ref);
		if (status != 0)
		{
			// The text is copied into outcome before the pop, because Lua may collect the string
			// once it has left the stack.
			outcome = lua_tostring(L, -1);
			lua_pop(L, 1);
		}
		else
		{
			lua_getglobal(L, "result");
			// lua_tostring answers null for nil, and a std::string must not be built from a null
			// pointer.
			outcome = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
			lua_pop(L, 1);
		}
		EXPECT_NE(std::string::npos, outcome.find(c.expected)) << c.listener << ": " << outcome;
		EXPECT_EQ(0, lua_gettop(L));
	}
}

// The 5 lies beneath the event to show that only the event is consumed. The stack goes from {5,
// event} to {5, nil}: the one result asked for is still delivered, as nil, so callers can pop it
// without checking.
TEST_F(ExportedLua, DispatchRuntimeEventWithoutRuntimeLeavesOneNil)
{
	lua_pushinteger(L, 5);
	OrvaneLuaNewEvent(L, "x");
	OrvaneLuaDispatchRuntimeEvent(L, 1);
	ASSERT_EQ(2, lua_gettop(L));
	EXPECT_TRUE(lua_isnil(L, -1));
	EXPECT_TRUE(Logged("[Lua::DispatchRuntimeEvent()] ERROR: 'Runtime' is not valid.")) << log;
}

// Index 1 holds a number and index 9 holds nothing. Both answer 0 and leave the stack as it was.
TEST_F(ExportedLua, RuntimeDispatchEventNeedsATable)
{
	lua_pushinteger(L, 1);
	EXPECT_EQ(0, OrvaneLuaRuntimeDispatchEvent(L, 1));
	EXPECT_EQ(0, OrvaneLuaRuntimeDispatchEvent(L, 9));
	EXPECT_TRUE(Logged("[ERROR] Lua::RuntimeDispatchEvent() expected the 'event' at index (1) to be a Lua table.")) << log;
	EXPECT_EQ(1, lua_gettop(L));
}

// A function listens to any event name, a table only if its field of that name holds a function. A
// number or an empty table is no listener.
TEST_F(ExportedLua, IsListener)
{
	ASSERT_EQ("", Run("f = print; t = { tap = print }; n = 1"));
	// Spelling out std::pair in the first entry lets the compiler deduce the list's type; the bare
	// braces after it convert to that type.
	for (auto [global, expected] : {std::pair{"f", 1}, {"t", 1}, {"n", 0}})
	{
		lua_getglobal(L, global);
		EXPECT_EQ(expected, OrvaneLuaIsListener(L, -1, "tap")) << global;
		lua_pop(L, 1);
	}
	lua_newtable(L);
	EXPECT_EQ(0, OrvaneLuaIsListener(L, -1, "tap"));
}

// Finalizer for the "Box" metatable. It counts through the boxed pointer, so the integer behind it
// has to outlive the userdata.
int Finalize(lua_State* L)
{
	int* count = static_cast<int*>(OrvaneLuaToUserdata(L, 1));
	++*count;
	return 0;
}

// A value that is not a "Box" makes the check raise a Lua error, so this has to run under
// lua_pcall. The pointer goes back as a light userdata, letting the test compare addresses.
int CheckBox(lua_State* L)
{
	lua_pushlightuserdata(L, OrvaneLuaCheckUserdata(L, 1, "Box"));
	return 1;
}

// Answers the boxed pointers of its first upvalue and of one past its last.
int UpvalueBoxes(lua_State* L)
{
	lua_pushlightuserdata(L, OrvaneLuaToUserdata(L, lua_upvalueindex(1)));
	// The closure is made with one upvalue, so index 2 is past its end and has to read as null.
	lua_pushlightuserdata(L, OrvaneLuaToUserdata(L, lua_upvalueindex(2)));
	return 2;
}

TEST_F(ExportedLua, UpvaluesOfTheRunningCFunctionAreReadable)
{
	int boxed = 0;
	OrvaneLuaInitializeGCMetatable(L, "Box", Finalize);
	OrvaneLuaPushUserdata(L, &boxed, "Box");
	// Making the closure pops the box off the stack, leaving the closure as its only owner. Once
	// the call has consumed the closure, the box can be collected.
	lua_pushcclosure(L, UpvalueBoxes, 1);
	ASSERT_EQ(0, lua_pcall(L, 0, 2, 0));
	EXPECT_EQ(&boxed, lua_touserdata(L, -2));
	EXPECT_EQ(nullptr, lua_touserdata(L, -1));
	lua_settop(L, 0);
	// Outside any running function there are no upvalues to read.
	EXPECT_EQ(nullptr, OrvaneLuaToUserdata(L, lua_upvalueindex(1)));
	// Collecting now runs Finalize while boxed is still in scope. Left until lua_close, the
	// finalizer would write to a local that no longer exists.
	lua_gc(L, LUA_GCCOLLECT, 0);
	EXPECT_EQ(1, boxed);
}

TEST_F(ExportedLua, BoxedPointersAndMetatables)
{
	int finalized = 0;
	OrvaneLuaInitializeGCMetatable(L, "Box", Finalize);
	OrvaneLuaPushUserdata(L, &finalized, "Box");
	EXPECT_EQ(&finalized, OrvaneLuaToUserdata(L, -1));
	lua_pushcfunction(L, CheckBox);
	// With the function pushed on top, the box sits at -2. It is copied so that the original stays
	// on the stack after the call.
	lua_pushvalue(L, -2);
	ASSERT_EQ(0, lua_pcall(L, 1, 1, 0));
	EXPECT_EQ(&finalized, lua_touserdata(L, -1));
	lua_pop(L, 1);
	lua_pushcfunction(L, CheckBox);
	lua_pushinteger(L, 3);
	// The integer 3 is no box, so the check raises its error and the protected call reports it.
	EXPECT_NE(0, lua_pcall(L, 1, 1, 0));
	// Emptying the stack drops the last reference to the box, and the collection that follows has
	// to finalize it exactly once.
	lua_settop(L, 0);
	lua_gc(L, LUA_GCCOLLECT, 0);
	EXPECT_EQ(1, finalized);

	const luaL_Reg methods[] = {{"check", CheckBox}, {nullptr, nullptr}};
	// The new metatable stays on the stack, where the next line reads the registered method from
	// it.
	OrvaneLuaNewMetatable(L, "Methods", methods);
	lua_getfield(L, -1, "check");
	EXPECT_TRUE(lua_iscfunction(L, -1));
	lua_settop(L, 0);
}

// Reports the module name and the first upvalue. Without an upvalue lua_tointeger answers 0, hence
// the "with 0" expected in InsertPackageLoaderFirst.
int PushModuleName(lua_State* L)
{
	lua_pushfstring(L, "loaded %s with %d", lua_tostring(L, 1), int(lua_tointeger(L, lua_upvalueindex(1))));
	return 1;
}

TEST_F(ExportedLua, ModuleLoadersCarryTheirUpvalues)
{
	// The 7 becomes the upvalue of both loaders. Registering them pops it, so the stack is empty
	// afterwards.
	lua_pushinteger(L, 7);
	const luaL_Reg loaders[] = {{"one", PushModuleName}, {"two", PushModuleName}, {nullptr, nullptr}};
	OrvaneLuaRegisterModuleLoaders(L, loaders, 1);
	EXPECT_EQ(0, lua_gettop(L));
	ASSERT_EQ(1, OrvaneLuaPushModule(L, "two"));
	EXPECT_STREQ("loaded two with 7", lua_tostring(L, -1));
	lua_pop(L, 1);
	// An unknown module answers 0 and pushes nothing, not even an error message.
	EXPECT_EQ(0, OrvaneLuaPushModule(L, "three"));
	EXPECT_EQ(0, lua_gettop(L));
}

// Acts as a searcher for require: it claims any name by returning a loader, which require then
// calls with the module name.
int SearchEverything(lua_State* L)
{
	lua_pushcfunction(L, PushModuleName);
	return 1;
}

TEST_F(ExportedLua, InsertPackageLoaderFirst)
{
	OrvaneLuaInsertPackageLoader(L, SearchEverything, 1);
	EXPECT_EQ("", Run("assert(require('anything') == 'loaded anything with 0')"));
}

// The return value is the status of luaL_loadstring, not a count of results: 0 with the compiled
// chunk on the stack, or an error code with the message there.
int LoadChunkReturningArgument(lua_State* L)
{
	return luaL_loadstring(L, "return 'module ' .. ...");
}

int LoadBrokenChunk(lua_State* L)
{
	return luaL_loadstring(L, "return +");
}

// The module name reaches the chunk as its "..." argument, so 'opened' yields "module opened". A
// chunk that does not compile surfaces as an error from require.
TEST_F(ExportedLua, OpenModulePassesTheNameToTheChunk)
{
	OrvaneLuaRegisterModuleLoader(
		L, "opened", [](lua_State* L)
		{ return OrvaneLuaOpenModule(L, LoadChunkReturningArgument); },
		0);
	OrvaneLuaRegisterModuleLoader(
		L, "broken", [](lua_State* L)
		{ return OrvaneLuaOpenModule(L, LoadBrokenChunk); },
		0);
	EXPECT_EQ("", Run("assert(require('opened') == 'module opened')"));
	EXPECT_NE("", Run("require('broken')"));
}

TEST_F(ExportedLua, DoBufferAndDoFileReportFailures)
{
	EXPECT_EQ(LUA_ERRSYNTAX, OrvaneLuaDoBuffer(L, LoadBrokenChunk, nullptr));
	lua_settop(L, 0);
	std::string path = ::testing::TempDir() + "orvane-exported.lua";
	std::ofstream(path) << "return 1, 2";
	// A marker below the results. The chunk returns two values: with a last argument of 0 they are
	// kept, giving 1 + 2 = 3, and with 1 they are dropped, so the count stays at 3.
	lua_pushinteger(L, 0);
	EXPECT_EQ(0, OrvaneLuaDoFile(L, path.c_str(), 0, 0));
	EXPECT_EQ(3, lua_gettop(L));
	EXPECT_EQ(0, OrvaneLuaDoFile(L, path.c_str(), 0, 1));
	EXPECT_EQ(3, lua_gettop(L));
	// The temporary stream closes at the end of the statement, so the new text is on disk before
	// the file is loaded.
	std::ofstream(path) << "return +";
	EXPECT_EQ(LUA_ERRSYNTAX, OrvaneLuaDoFile(L, path.c_str(), 0, 1));
	EXPECT_EQ(3, lua_gettop(L));
	EXPECT_TRUE(Logged("ERROR: Syntax error\n")) << log;
	std::remove(path.c_str());
}

// The handler is set without a Lua state, so it is not tied to this test's L. It is set back to
// null at the end, as the first check relies on finding none.
TEST_F(ExportedLua, ErrorHandlerIsInstalledAndRemoved)
{
	EXPECT_EQ(nullptr, OrvaneLuaGetErrorHandler());
	lua_CFunction handler = [](lua_State* L)
	{ return 1; };
	OrvaneLuaSetErrorHandler(handler);
	EXPECT_EQ(handler, OrvaneLuaGetErrorHandler());
	OrvaneLuaSetErrorHandler(nullptr);
	EXPECT_EQ(nullptr, OrvaneLuaGetErrorHandler());
}

int WarnFromLua(lua_State* L)
{
	// The arguments expand to "5%". That percent sign must not be taken for a conversion when the
	// position is added.
	OrvaneLuaWarning(L, "%d%s", 5, "%");
	OrvaneLuaError(L, "plain");
	OrvaneLuaLogPrefix(L, "%n%s ", "%s", "x");
	return 0;
}

TEST_F(ExportedLua, LogLinesNameThePositionAndNeverFormatIt)
{
	lua_register(L, "warn", WarnFromLua);
	// A chunk name with conversions must come out as text.
	EXPECT_EQ("", Run("\nwarn()", "=%s%n%d"));
	EXPECT_TRUE(Logged("WARNING: %s%n%d:2:5%")) << log;
	EXPECT_TRUE(Logged("ERROR: %s%n%d:2:plain")) << log;
	EXPECT_TRUE(Logged("%n%s %s%n%d:2:x")) << log;
	// Drops the earlier lines so that the checks below can only match the two new messages.
	log.clear();
	OrvaneLuaLog(L, "outside %s", "Lua");
	OrvaneLuaLog(nullptr, "no state");
	EXPECT_TRUE(Logged("outside Lua")) << log;
	EXPECT_TRUE(Logged("no state")) << log;
}

// A Lua expression and the JSON it should give; an empty expected text means that nothing is
// written.
struct JsonCase
{
	const char* value;
	const char* expected;
};

TEST_F(ExportedLua, PropertyToJSON)
{
	const JsonCase cases[] = {
		{"1.5", "\"k\": 1.5"},
		{"'12'", "\"k\": 12"},
		{"true", "\"k\": \"true\""},
		{"nil", "\"k\": \"nil\""},
		{"'say \"hi\\\\'", "\"k\": \"say \\\"hi\\\\\""},
		{"{ x = 1 }", "\"k\": { \"x\": 1 }"},
		{"{ x = { y = 1 } }", ""},
		{"{}", ""},
		{"print", ""},
	};
	for (const JsonCase& c : cases)
	{
		ASSERT_EQ("", Run(std::string("value = ") + c.value));
		lua_getglobal(L, "value");
		char buffer[256] = "untouched";
		int count = OrvaneLuaPropertyToJSON(L, -1, "k", buffer, sizeof(buffer), 0);
		EXPECT_EQ(c.expected, count > 0 ? std::string(buffer) : std::string()) << c.value;
		// A positive count has to equal the text's length. Otherwise the right side is 0, so a
		// negative count fails as well.
		EXPECT_EQ(count, int(std::strlen(buffer)) * (count > 0)) << c.value;
		EXPECT_EQ(1, lua_gettop(L));
		lua_pop(L, 1);
	}
}

TEST_F(ExportedLua, PropertyToJSONStaysInsideItsBuffer)
{
	ASSERT_EQ("", Run("value = { a = 'aaaaaaaaaaaaaaaaaaaa', b = 'bbbbbbbbbbbbbbbbbbbbbbbb', c = 3 }"));
	lua_getglobal(L, "value");
	char buffer[40];
	std::memset(buffer, '#', sizeof(buffer));
	// The function is given bytes 4 to 27 of the 40, less than the table needs. The '#' bytes on
	// both sides reveal any write outside that window.
	OrvaneLuaPropertyToJSON(L, -1, "t", buffer + 4, 24, 0);
	for (int i : {0, 1, 2, 3, 28, 29, 30, 31})
	{
		EXPECT_EQ('#', buffer[i]) << i;
	}
	// A length below 24 means the terminating zero also fell inside the window.
	EXPECT_LT(std::strlen(buffer + 4), 24u);
	lua_settop(L, 0);
}

} // namespace
} // namespace VyrTest

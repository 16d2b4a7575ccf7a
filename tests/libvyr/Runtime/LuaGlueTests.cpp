// The glue operations that the engine and plug-ins use on a Lua state.

#include "GameFixture.h"

#include "Lua/Vyr_Lua.h"

using VyrTest::Game;

namespace
{

// Returns the two values bound to it as upvalues, in order, which shows what RegisterModuleLoaders
// attached to a loader.
int PushUpvalues(lua_State* L)
{
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_pushvalue(L, lua_upvalueindex(2));
	return 2;
}

// Leaves a compiled chunk on the stack and returns the load status. The parentheses cut the
// chunk's arguments down to the first one, to which it appends "!".
int LoadEchoChunk(lua_State* L)
{
	return luaL_loadstring(L, "return (...) .. '!'");
}

// Passes the loader on to OpenModule, which runs the loaded chunk with the module's name, so that
// requiring "echo" gives "echo!".
int OpenEcho(lua_State* L)
{
	return Vyr::Lua::OpenModule(L, LoadEchoChunk);
}

// Loads an empty game before each test but does not begin the run loop, so the Runtime table and
// the libraries are there while no main.lua has run.
class LoadedGame : public testing::Test
{
protected:
	void SetUp() override { ASSERT_EQ(0, game.Load()); }
	Game game{{}};
	lua_State* L = nullptr;
	lua_State* State() { return game.L(); }
};

} // namespace

TEST_F(LoadedGame, NormalizeTurnsNegativeIndexesIntoAbsoluteOnes)
{
	lua_State* L = State();
	lua_settop(L, 0);
	for (int i = 0; i < 3; ++i)
	{
		lua_pushinteger(L, i);
	}
	// With three values on the stack, -1 becomes 3 and -3 becomes 1. An index that is already
	// positive comes back unchanged.
	EXPECT_EQ(3, Vyr::Lua::Normalize(L, -1));
	EXPECT_EQ(1, Vyr::Lua::Normalize(L, -3));
	EXPECT_EQ(2, Vyr::Lua::Normalize(L, 2));
	lua_settop(L, 0);
}

TEST_F(LoadedGame, RefsCompareByIdentity)
{
	lua_State* L = State();
	// The two tables have equal contents but are different objects, so only a comparison by
	// identity can tell them apart.
	luaL_dostring(L, "return {}, {}");
	// NewRef leaves the value on the stack, which is why -2 still names the same table in the next
	// check.
	Vyr::Lua::Ref* ref = Vyr::Lua::NewRef(L, -2);
	EXPECT_TRUE(Vyr::Lua::EqualRef(L, ref, -2));
	EXPECT_FALSE(Vyr::Lua::EqualRef(L, ref, -1));
	// A null ref is allowed and equals no table.
	EXPECT_FALSE(Vyr::Lua::EqualRef(L, nullptr, -1));
	Vyr::Lua::DeleteRef(L, ref);
	lua_settop(L, 0);
}

TEST_F(LoadedGame, ModuleLoadersTakeTheirUpvaluesAndBalanceTheStack)
{
	lua_State* L = State();
	// A marker beneath the upvalues: it must still be there after the registration.
	lua_pushstring(L, "below");
	lua_pushstring(L, "first");
	lua_pushstring(L, "second");
	const Vyr::Lua::ModuleLoader loaders[] = {{"pair", PushUpvalues}, {"echo", OpenEcho}};
	// The two strings on top become upvalues of the loaders and are popped. Of the three strings
	// just "below" remains, so the height is 1.
	Vyr::Lua::RegisterModuleLoaders(L, loaders, 2, 2);
	ASSERT_EQ(1, lua_gettop(L));
	lua_settop(L, 0);
	// The preload function is called directly, since require would pass on just one of its two
	// results.
	ASSERT_EQ(0, luaL_dostring(L, "return package.preload.pair()"));
	EXPECT_STREQ("first", lua_tostring(L, 1));
	EXPECT_STREQ("second", lua_tostring(L, 2));
	lua_settop(L, 0);
	ASSERT_EQ(0, luaL_dostring(L, "return require('echo')"));
	EXPECT_STREQ("echo!", lua_tostring(L, -1)) << "the opener passes the module name to the chunk";
	lua_settop(L, 0);
}

TEST_F(LoadedGame, PackageLoaderInsertedFirstRunsBeforeThePreloads)
{
	lua_State* L = State();
	ASSERT_EQ(0, luaL_dostring(L, "package.preload.shadowed = function() return 'preload' end"));
	// The function acts as a searcher for require, which calls it with the module name at index 1.
	// For another name it returns no value, and require goes on to the next searcher.
	Vyr::Lua::InsertPackageLoader(
		L,
		[](lua_State* S) -> int
		{
			if (std::string(lua_tostring(S, 1)) != "shadowed")
			{
				return 0;
			}
			// One value is on the stack in both cases: the compiled chunk, which require then
			// runs, or the message of a failed load.
			return luaL_loadstring(S, "return 'archive'") == 0 ? 1 : 1;
		},
		1, nullptr);
	ASSERT_EQ(0, luaL_dostring(L, "return require('shadowed')"));
	EXPECT_STREQ("archive", lua_tostring(L, -1));
	// The inserted loader turns this name down, so a module of the runtime is still found by the
	// searchers after it.
	ASSERT_EQ(0, luaL_dostring(L, "return require('launchpad').launchAnalytics()"));
	EXPECT_STREQ("none", lua_tostring(L, -1));
	lua_settop(L, 0);
}

TEST_F(LoadedGame, CallFunctionPushesBySignature)
{
	lua_State* L = State();
	ASSERT_EQ(0, luaL_dostring(L, "function join(a, b) return a .. ':' .. b end"));
	lua_getglobal(L, "join");
	// The letters before '>' say how the variadic arguments are read: d takes the int 7 and s the
	// string. With a null method name the function on the stack is called. Its string result is
	// left there as it is, although the letter after '>' is b.
	EXPECT_EQ(1, Vyr::Lua::CallFunction(L, "ds>b", nullptr, 7, "seven"));
	EXPECT_STREQ("7:seven", lua_tostring(L, -1));
	lua_settop(L, 0);

	ASSERT_EQ(0, luaL_dostring(L, "obj = { name = 'o', greet = function(self, x) return self.name .. x end }"));
	lua_getglobal(L, "obj");
	// With a method name, the value on the stack is the object: its field "greet" is called with
	// the object as self, so "o" and 2.5 join to "o2.5".
	EXPECT_EQ(1, Vyr::Lua::CallFunction(L, "f>s", "greet", 2.5));
	EXPECT_STREQ("o2.5", lua_tostring(L, -1));
	lua_settop(L, 0);

	lua_getglobal(L, "obj");
	// Drops the lines of loading, so that the count below covers this call alone.
	game.log.clear();
	// A missing method is logged and reported as 0; no Lua error is raised, so the call needs no
	// protection.
	EXPECT_EQ(0, Vyr::Lua::CallFunction(L, "", "missing"));
	EXPECT_EQ(1, game.CountLogLines("Could not call object method (missing): No method with that name exists"));
	lua_settop(L, 0);
}

TEST_F(LoadedGame, DispatchEventToFunctionAndTableListeners)
{
	lua_State* L = State();
	// Three listeners at indexes 1 to 3: a function, a table with a method named after the event,
	// and a table without one.
	ASSERT_EQ(0, luaL_dostring(L, "return function(e) return 'f:' .. e.name end, "
								  "{ tick = function(self, e) return self, e.name end }, {}"));
	Vyr::Lua::Ref* function = Vyr::Lua::NewRef(L, 1);
	Vyr::Lua::Ref* table = Vyr::Lua::NewRef(L, 2);
	Vyr::Lua::Ref* empty = Vyr::Lua::NewRef(L, 3);
	lua_settop(L, 0);

	// NewEvent leaves the event table on the stack and DispatchEvent takes it off again. What
	// remains is exactly the requested number of results, here 1.
	Vyr::Lua::NewEvent(L, "tick");
	Vyr::Lua::DispatchEvent(L, function, 1);
	ASSERT_EQ(1, lua_gettop(L));
	EXPECT_STREQ("f:tick", lua_tostring(L, -1));
	lua_settop(L, 0);

	Vyr::Lua::NewEvent(L, "tick");
	// Two results are asked for because the method returns self first, which shows that the table
	// itself was passed along with the event.
	Vyr::Lua::DispatchEvent(L, table, 2);
	ASSERT_EQ(2, lua_gettop(L));
	EXPECT_TRUE(lua_istable(L, 1)) << "a table listener is called as a method";
	EXPECT_STREQ("tick", lua_tostring(L, 2));
	lua_settop(L, 0);

	// This dispatch raises a Lua error, so it must run below lua_pcall; raised outside a protected
	// call it would end in Lua's panic function. The lambda cannot capture if it is to convert to
	// a C function, so the ref comes in as a light userdata.
	lua_pushcfunction(L,
		[](lua_State* S) -> int
		{
			Vyr::Lua::NewEvent(S, "tick");
			Vyr::Lua::DispatchEvent(S, static_cast<Vyr::Lua::Ref*>(lua_touserdata(S, 1)), 0);
			return 0;
		});
	lua_pushlightuserdata(L, empty);
	EXPECT_NE(0, lua_pcall(L, 1, 0, 0));
	EXPECT_NE(
		std::string::npos, std::string(lua_tostring(L, -1)).find("Table listener's property 'tick' is not a function"));
	lua_settop(L, 0);
	EXPECT_EQ(0, game.platform->depth) << "the critical section ends also when an error passes";

	// The refs are given back while their state is still open.
	for (Vyr::Lua::Ref* ref : {function, table, empty})
	{
		Vyr::Lua::DeleteRef(L, ref);
	}
}

TEST_F(LoadedGame, RuntimeEventsLeaveTheirResultsAndNilsWithoutRuntime)
{
	lua_State* L = State();
	// The answers come in the order "first", "second", false. The false does not replace "second",
	// so that is what the dispatch leaves.
	ASSERT_EQ(0, luaL_dostring(L, "Runtime:addEventListener('ping', function() return 'first' end) "
								  "Runtime:addEventListener('ping', { ping = function() return 'second' end }) "
								  "Runtime:addEventListener('ping', function() return false end)"));
	Vyr::Lua::NewEvent(L, "ping");
	Vyr::Lua::DispatchRuntimeEvent(L, 1);
	ASSERT_EQ(1, lua_gettop(L));
	EXPECT_STREQ("second", lua_tostring(L, -1)) << "the last truthy answer wins";
	lua_settop(L, 0);

	// The table is kept under another name so that it can be put back at the end of this part.
	ASSERT_EQ(0, luaL_dostring(L, "savedRuntime = Runtime Runtime = nil"));
	Vyr::Lua::NewEvent(L, "ping");
	Vyr::Lua::DispatchRuntimeEvent(L, 1);
	// Without a Runtime table the event is still taken off and nil fills the requested result, so
	// the caller finds the same stack height as after a normal dispatch.
	ASSERT_EQ(1, lua_gettop(L));
	EXPECT_TRUE(lua_isnil(L, -1));
	lua_settop(L, 0);
	EXPECT_EQ(1, game.CountLogLines("'Runtime' is not valid."));
	ASSERT_EQ(0, luaL_dostring(L, "Runtime = savedRuntime"));

	// Without a name nothing is pushed, so a caller must not go on to dispatch as if an event were
	// on the stack.
	Vyr::Lua::NewEvent(L, nullptr);
	EXPECT_EQ(0, lua_gettop(L));
	EXPECT_EQ(1, game.CountLogLines("Lua::NewEvent: missing parameter"));
}

TEST_F(LoadedGame, ListenersAddedOrRemovedDuringDispatchCountFromTheNextOne)
{
	lua_State* L = State();
	ASSERT_EQ(0, luaL_dostring(L, R"(
		calls = ""
		local second = function() calls = calls .. "second;" end
		local late = function() calls = calls .. "late;" end
		Runtime:addEventListener("go", function()
			calls = calls .. "first;"
			Runtime:removeEventListener("go", second)
			Runtime:addEventListener("go", late)
		end)
		Runtime:addEventListener("go", second)
		Runtime:dispatchEvent({ name = "go" })
		Runtime:dispatchEvent({ name = "go" })
	)"));
	// In the first dispatch "first" removes second, which therefore never runs, and adds late,
	// which has to wait. The second dispatch runs "first" and then late. So a removal counts at
	// once, an addition from the next dispatch on.
	EXPECT_EQ("first;first;late;", game.Global("calls"));
}

TEST_F(LoadedGame, PrintJoinsWithTabsAndNeedsStringsFromTostring)
{
	lua_State* L = State();
	game.log.clear();
	ASSERT_EQ(0, luaL_dostring(L, "print(1, nil, true)"));
	ASSERT_EQ(1u, game.log.size());
	// Searches within the line, so text that the log puts around the message does not matter.
	EXPECT_NE(std::string::npos, game.log[0].find("1\tnil\ttrue"));
	// A number from __tostring is refused and not converted, and the error reaches the caller as a
	// failed chunk.
	EXPECT_NE(0, luaL_dostring(L, "print(setmetatable({}, { __tostring = function() return 5 end }))"));
	EXPECT_NE(std::string::npos, std::string(lua_tostring(L, -1)).find("'tostring' must return a string to 'print'"));
	lua_settop(L, 0);
}

TEST_F(LoadedGame, StateRecordsLeadToTheRuntime)
{
	lua_State* L = State();
	EXPECT_EQ(game.runtime.get(), Vyr::LuaContext::GetRuntime(L));
	EXPECT_EQ(game.platform.get(), Vyr::LuaContext::GetPlatform(L));
	EXPECT_EQ(L, Vyr::Lua::GetOrvaneThread(L));
	// A state made without a context has no record of a runtime, and the lookup must answer null
	// for it.
	lua_State* plain = Vyr::Lua::New(true);
	EXPECT_EQ(nullptr, Vyr::LuaContext::GetRuntime(plain));
	Vyr::Lua::Delete(plain);

	void* userData = nullptr;
	// Calls the state's allocator directly by the rules of lua_Alloc: a null block asks for a new
	// one, and a new size of 0 frees the block and returns null.
	lua_Alloc allocate = lua_getallocf(L, &userData);
	void* block = allocate(userData, nullptr, 0, 64);
	EXPECT_EQ(block, allocate(userData, block, 64, 16)) << "blocks never shrink";
	EXPECT_EQ(nullptr, allocate(userData, block, 64, 0));
}

TEST_F(LoadedGame, CopyValueCopiesPlainDataAndStopsAtCycles)
{
	lua_State* L = State();
	// The table holds a number, a string, a nested table, a function and a reference to itself,
	// which would make a naive copy recurse without end.
	ASSERT_EQ(0, luaL_dostring(L, "local t = { a = 1, b = 'two', c = { true }, f = print } t.self = t return t"));
	lua_State* other = Vyr::Lua::New(true);
	Vyr::Lua::CopyValue(other, L, -1);
	lua_setglobal(other, "copy");
	// The joined text shows each field in turn: 1, "two", true from the nested table, nil because
	// the function is not copied, and "table" for the self reference.
	ASSERT_EQ(0,
		luaL_dostring(other, "return copy.a .. copy.b .. tostring(copy.c[1]) .. tostring(copy.f) .. type(copy.self)"));
	EXPECT_STREQ("1twotrueniltable", lua_tostring(other, -1));
	Vyr::Lua::Delete(other);
	lua_settop(L, 0);
}

// Method lists packed into streams: what is refused and with which message, the packed
// layout, and stream references that name something else.

#include "ExtensionObjectsFixture.h"

#include <cstring>

namespace
{

using VyrTest::MethodList;
using VyrTest::ObjectsGame;

TEST(MethodStream, RefusedListsNameTheFirstFaultAndLeaveTheStack)
{
	struct Case
	{
		std::vector<uint16_t> ids;
		const char* message;
	};
	// Each list breaks a different rule. Zeros alone count as no method at all; 30 is out of range
	// and is reported although 3 also appears twice; 24 is the first id past the last valid one,
	// 23.
	const Case cases[] = {
		{{0, 0}, "ERROR: No method conversions supplied"},
		{{3, 30, 3}, "ERROR: Invalid methods supplied"}, // the largest id is tested first
		{{5, 2, 5}, "ERROR: Method `5` was supplied more than once"},
		{{24}, "ERROR: Invalid methods supplied"},
	};
	for (const Case& c : cases)
	{
		ObjectsGame game;
		std::vector<OrvaneObjectsMethod> nodes(c.ids.size());
		for (size_t i = 0; i < nodes.size(); ++i)
		{
			// Filling clears the whole node, its link included, so next is set afterwards. The
			// vector has its final size already, which keeps the linked addresses valid.
			ObjectsTestFillNode(&nodes[i], c.ids[i]);
			nodes[i].next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
		}
		// A value that was on the stack beforehand. The height must still be 1 after the refusal,
		// so nothing of a half-built stream may stay above it.
		lua_pushinteger(game.L(), 7);
		EXPECT_EQ(-1, OrvaneObjectsBuildMethodStream(game.L(), nodes.data())) << c.message;
		EXPECT_EQ(1, lua_gettop(game.L())) << c.message;
		EXPECT_TRUE(game.Logged(c.message)) << c.message;
	}
	ObjectsGame game;
	EXPECT_EQ(-1, OrvaneObjectsBuildMethodStream(game.L(), nullptr));
	EXPECT_TRUE(game.Logged("ERROR: NULL method list"));
	EXPECT_EQ(0, lua_gettop(game.L()));
}

TEST(MethodStream, ACircularListIsWalkedABoundedNumberOfStepsAndRefused)
{
	ObjectsGame game;
	MethodList one{kOrvaneObjectsMethodTranslate};
	one[kOrvaneObjectsMethodTranslate].next = one.List(); // itself
	// Both nodes carry the skip id and so supply no method. The walk must be bounded by the nodes
	// it visits and not by the methods it finds.
	MethodList two{kOrvaneObjectsMethodSkip, kOrvaneObjectsMethodSkip};
	const_cast<OrvaneObjectsMethod*>(two.List())[1].next = two.List();
	for (const MethodList* list : {&one, &two})
	{
		EXPECT_EQ(-1, OrvaneObjectsBuildMethodStream(game.L(), list->List()));
		game.Use(*list);
		EXPECT_EQ("", game.Run("assert(pushCircle(1, 2, 3) == nil)"));
		EXPECT_EQ(0, game.lastResult);
	}
	// Each of the two lists is refused twice, once when built directly and once when the pusher is
	// called with it, which makes four lines.
	EXPECT_EQ(4, game.game.CountLogLines("ERROR: Method list has more than 4096 nodes"));
}

TEST(MethodStream, PacksTheIdsAscendingWithTheirPayloadsAndForgetsTheList)
{
	ObjectsGame game;
	lua_State* L = game.L();
	std::vector<uint16_t> all;
	// The list is linked from 23 down to 1, so the ascending order found in the stream is the work
	// of the packing.
	for (uint16_t id = 23; id >= 1; --id)
	{
		all.push_back(id);
	}
	std::vector<OrvaneObjectsMethod> nodes(all.size());
	for (size_t i = 0; i < nodes.size(); ++i)
	{
		ObjectsTestFillNode(&nodes[i], all[i]);
		nodes[i].next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
	}
	const int full = OrvaneObjectsBuildMethodStream(L, nodes.data());
	ASSERT_GE(full, 0);
	lua_rawgeti(L, LUA_REGISTRYINDEX, full);
	// One byte for the count, 23 for the ids and 23 payloads of 32 bytes: 1 + 23 + 736 = 760.
	EXPECT_EQ(760u, lua_objlen(L, -1));
	const auto* bytes = static_cast<const uint8_t*>(lua_touserdata(L, -1));
	EXPECT_EQ(23, bytes[0]);
	for (int i = 0; i < 23; ++i)
	{
		EXPECT_EQ(i + 1, bytes[1 + i]);
	}
	lua_pop(L, 1);

	MethodList list{9, 1, 4};
	list[4].message.useCallerScope = 1;
	const int small = OrvaneObjectsBuildMethodStream(L, list.List());
	// Filling the node again clears useCallerScope in the list, while the stream must still hold
	// the 1 it was built with.
	ObjectsTestFillNode(&list[4], 4); // a changed list changes nothing in the stream
	lua_rawgeti(L, LUA_REGISTRYINDEX, small);
	bytes = static_cast<const uint8_t*>(lua_touserdata(L, -1));
	ASSERT_EQ(1u + 33u * 3u, lua_objlen(L, -1));
	EXPECT_EQ(1, bytes[1]);
	EXPECT_EQ(4, bytes[2]);
	EXPECT_EQ(9, bytes[3]);
	MethodList fresh{9, 1, 4};
	// The count and three ids take 4 bytes, so the payloads of 1, 4 and 9 start at 4, 36 and 68,
	// in the order of the ids and not of the list.
	EXPECT_EQ(0, std::memcmp(bytes + 4, &fresh[1].plain, sizeof(OrvaneObjectsPlainMethod)));
	OrvaneObjectsMessageMethod message;
	// The payload is copied out because its place in the packed bytes need not be aligned for the
	// record's type.
	std::memcpy(&message, bytes + 4 + 32, sizeof(message));
	EXPECT_EQ(1u, message.useCallerScope);
	EXPECT_EQ(0, std::memcmp(bytes + 4 + 64, &fresh[9].plain, sizeof(OrvaneObjectsPlainMethod)));
	lua_pop(L, 1);
	EXPECT_EQ(0, lua_gettop(L));
}

TEST(MethodStream, AReferenceToAnotherValueIsNoStream)
{
	ObjectsGame game;
	lua_State* L = game.L();
	// Two values that are no streams: a bare table, and one whose metatable is registered under
	// another name. Both go through the registry, as a real stream does.
	lua_newtable(L);
	const int table = luaL_ref(L, LUA_REGISTRYINDEX);
	luaL_newmetatable(L, "SomethingElse");
	lua_newtable(L);
	lua_pushvalue(L, -2);
	lua_setmetatable(L, -2);
	const int other = luaL_ref(L, LUA_REGISTRYINDEX);
	lua_pop(L, 1);

	game.UseReference(table);
	EXPECT_EQ("", game.Run("assert(pushCircle(1, 2, 3) == nil)"));
	EXPECT_EQ(0, game.lastResult);
	EXPECT_EQ(0, game.lastTop);
	EXPECT_EQ(1, game.game.CountLogLines("ERROR: Invalid method stream"));
	game.UseReference(other);
	EXPECT_EQ("", game.Run("assert(pushCircle(1, 2, 3) == nil)"));
	EXPECT_EQ(1, game.game.CountLogLines("ERROR: Invalid method stream")); // silently
	EXPECT_EQ("", game.Trace());
}

} // namespace

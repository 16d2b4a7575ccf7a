// The exported functions that reach the renderer through a script's Lua state: the
// display of the runtime that owns the state registers commands and state blocks.

#include "../../Display/DisplayFixture.h"

#include "orvane/OrvaneRenderer.h"

#include <cstring>

namespace
{

// A script's Lua state leads to the display that owns it, and through it these tests register
// custom commands and state blocks or ask for a redraw. The exported calls return 1 on success and
// 0 on refusal, and a successful registration writes the new id through the last argument. Each
// test starts its own game, so ids begin at 1 again. The empty callbacks serve only as non-null
// pointers.
void IgnoreCommand(void*, const void*, unsigned) {}
void IgnoreBlock(void*, void*, const void*, const void*, unsigned, int, void*) {}

TEST(OrvaneRendererRegistration, CommandsGetOneBasedIdsAndADefaultWriter)
{
	VyrTest::DisplayGame game("");
	unsigned long id = 0;
	const OrvaneCommand withoutWriter = {&IgnoreCommand, nullptr};
	EXPECT_EQ(1, OrvaneRendererRegisterCommand(game.L(), &withoutWriter, &id));
	EXPECT_EQ(1u, id);
	// Registering the same command again is no error: it gets a second entry with its own id.
	EXPECT_EQ(1, OrvaneRendererRegisterCommand(game.L(), &withoutWriter, &id));
	EXPECT_EQ(2u, id);

	// Ids count from 1 but the array from 0, so id 1 is found at index 0.
	const OrvaneCommand* registered = game.renderer().Back().GetCustomCommands()[0];
	ASSERT_NE(nullptr, registered->writer);
	const unsigned char source[4] = {1, 2, 3, 4};
	unsigned char destination[4] = {};
	registered->writer(nullptr, destination, source, 4);
	EXPECT_EQ(0, memcmp(source, destination, 4));
	unsigned char untouched[2] = {9, 9};
	// With a null source the default writer leaves the destination as it was, so the 9 survives.
	registered->writer(nullptr, untouched, nullptr, 2);
	EXPECT_EQ(9, untouched[0]);

	const OrvaneCommand withoutReader = {nullptr, nullptr};
	// The id is reset to 0 so that the check below can show that refused registrations do not
	// write to it.
	id = 0;
	EXPECT_EQ(0, OrvaneRendererRegisterCommand(game.L(), &withoutReader, &id));
	EXPECT_EQ(0, OrvaneRendererRegisterCommand(game.L(), nullptr, &id));
	EXPECT_EQ(0, OrvaneRendererRegisterCommand(nullptr, &withoutWriter, &id));
	EXPECT_EQ(0u, id);
	EXPECT_EQ(2, game.renderer().Back().GetCustomCommands().Length());
}

TEST(OrvaneRendererRegistration, StateBlocksNeedASizeAndACallback)
{
	VyrTest::DisplayGame game("");
	unsigned long id = 0;
	// One definition has a callback but size 0, the next a size but no callback; either lack is
	// enough for refusal.
	const OrvaneStateBlock empty = {0, nullptr, nullptr, &IgnoreBlock, nullptr, 0};
	const OrvaneStateBlock silent = {8, nullptr, nullptr, nullptr, nullptr, 0};
	const OrvaneStateBlock block = {8, nullptr, nullptr, &IgnoreBlock, nullptr, 0};
	EXPECT_EQ(0, OrvaneRendererRegisterStateBlock(game.L(), &empty, &id));
	EXPECT_EQ(0, OrvaneRendererRegisterStateBlock(game.L(), &silent, &id));
	EXPECT_EQ(0, OrvaneRendererRegisterStateBlock(game.L(), nullptr, &id));
	EXPECT_EQ(0u, id);
	EXPECT_EQ(1, OrvaneRendererRegisterStateBlock(game.L(), &block, &id));
	EXPECT_EQ(1u, id);
}

TEST(OrvaneRendererRegistration, InvalidatingAsksForAnotherFrame)
{
	VyrTest::DisplayGame game("");
	// The first frame uses up the initial drawing work, so the second returns 0 and any later draw
	// comes from the invalidation.
	game.RenderFrame();
	EXPECT_EQ(0, game.RenderFrame());
	EXPECT_EQ(1, OrvaneRendererInvalidate(game.L()));
	EXPECT_GT(game.RenderFrame(), 0);
	EXPECT_EQ(0, OrvaneRendererInvalidate(nullptr));
}

} // namespace

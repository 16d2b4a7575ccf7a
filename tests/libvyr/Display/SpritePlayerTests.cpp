// The sprite player: one update per sprite and frame, and removals made while it runs.

#include "DisplayFixture.h"

#include "Display/Objects/Vyr_SpritePlayer.h"

#include <functional>
#include <string>

namespace
{

using Vyr::SpritePlayer;

// Collects sprite names in update order, so one string such as "ab" shows both who ran and in what
// order.
std::string gLog;

class FakeSprite : public Vyr::MSprite
{
public:
	FakeSprite(SpritePlayer& player, const char* name) :
		fPlayer(player),
		fName(name)
	{
	}
	// Unregisters itself, as sprite objects do.
	~FakeSprite() override { fPlayer.RemoveSprite(this); }

	// Records its data before calling the hook and touches no member afterwards, so a hook may
	// change the player's list freely.
	void Update(lua_State* L, uint64_t time) override
	{
		gLog += fName;
		lastState = L;
		lastTime = time;
		if (onUpdate)
		{
			onUpdate();
		}
	}
	bool IsBeingRemoved() const override { return fBeingRemoved; }
	void SetBeingRemoved(bool on) override { fBeingRemoved = on; }

	std::function<void()> onUpdate;
	lua_State* lastState = nullptr;
	uint64_t lastTime = 0;

private:
	SpritePlayer& fPlayer;
	const char* fName;
	bool fBeingRemoved = false;
};

class SpritePlayerTest : public ::testing::Test
{
protected:
	SpritePlayerTest() { gLog.clear(); }

	std::string Run(uint64_t time = 0)
	{
		// Cleared first, so the result covers this run alone.
		gLog.clear();
		player.Run(nullptr, time);
		return gLog;
	}

	// Must stay declared before the sprites: they are destroyed first, and their destructors call
	// back into the player.
	SpritePlayer player{nullptr};
	FakeSprite a{player, "a"};
	FakeSprite b{player, "b"};
	FakeSprite c{player, "c"};
};

TEST_F(SpritePlayerTest, ASpriteRemovedDuringARunIsSkippedAndDroppedAfterwards)
{
	for (FakeSprite* sprite : {&a, &b, &c})
	{
		player.AddSprite(sprite);
	}
	// a removes c, which has not had its turn and is skipped. b then removes a, which has already
	// run, so the log reads "ab" and b alone remains.
	a.onUpdate = [this]
	{
		EXPECT_TRUE(player.IsRunning());
		player.RemoveSprite(&c);
		player.RemoveSprite(&c);
	};
	b.onUpdate = [this]
	{ player.RemoveSprite(&a); };
	EXPECT_EQ("ab", Run(40));
	EXPECT_FALSE(player.IsRunning());
	EXPECT_EQ(40u, player.GetTime());
	EXPECT_TRUE(c.IsBeingRemoved());
	EXPECT_EQ(1, player.GetSpriteCount()) << "a second removal of the same sprite drops nothing else";
	EXPECT_EQ("b", Run());
}

TEST_F(SpritePlayerTest, NullAndDuplicatesAreIgnoredAndRemovalOutsideARunIsImmediate)
{
	player.AddSprite(nullptr);
	player.AddSprite(&a);
	player.AddSprite(&a);
	player.AddSprite(&b);
	player.RemoveSprite(nullptr);
	// c was never added, so removing it changes nothing.
	player.RemoveSprite(&c);
	EXPECT_EQ(2, player.GetSpriteCount());
	EXPECT_EQ("ab", Run());
	player.RemoveSprite(&a);
	// Outside a run the sprite leaves the list at once and needs no mark.
	EXPECT_FALSE(a.IsBeingRemoved());
	EXPECT_EQ("b", Run());
}

TEST_F(SpritePlayerTest, SpritesAddedDuringARunWaitForTheNext)
{
	player.AddSprite(&a);
	player.AddSprite(&b);
	a.onUpdate = [this]
	{
		player.AddSprite(&c);
		// Taken out and put back in the same run: it stays.
		player.RemoveSprite(&b);
		player.AddSprite(&b);
	};
	// b is back in the list but still misses this run, just as the new c does.
	EXPECT_EQ("a", Run());
	a.onUpdate = nullptr;
	// c comes before b because b lost its old place when it was removed and went to the end when
	// added again.
	EXPECT_EQ("acb", Run());
}

TEST_F(SpritePlayerTest, ASpriteDeletedDuringARunIsNotTouchedAgain)
{
	// Allocated by hand because the hook below deletes it in the middle of the run, before its
	// turn.
	auto* doomed = new FakeSprite(player, "d");
	player.AddSprite(&a);
	player.AddSprite(doomed);
	player.AddSprite(&b);
	// The destructor calls RemoveSprite during the run, and from then on the player must not read
	// the pointer, not even to ask whether the sprite is being removed.
	a.onUpdate = [doomed]
	{ delete doomed; };
	EXPECT_EQ("ab", Run());
	EXPECT_EQ(2, player.GetSpriteCount());
}

TEST(SpritePlayerInDisplay, TheFrameUpdateRunsThePlayerAtTheRuntimesElapsedMilliseconds)
{
	VyrTest::DisplayGame game("");
	SpritePlayer& player = game.display().GetSpritePlayer();
	FakeSprite sprite(player, "s");
	player.AddSprite(&sprite);
	// The exact update time cannot be predicted, so the clock is read on both sides and the
	// sprite's time must lie between.
	uint64_t before = uint64_t(game.runtime->GetElapsedMS());
	game.display().Update();
	uint64_t after = uint64_t(game.runtime->GetElapsedMS());
	EXPECT_EQ(game.L(), sprite.lastState);
	EXPECT_GE(sprite.lastTime, before);
	EXPECT_LE(sprite.lastTime, after);
	EXPECT_EQ(sprite.lastTime, player.GetTime());
}

} // namespace

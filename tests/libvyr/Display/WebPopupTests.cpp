// The web popup's engine side: its Lua listener's answers to "urlRequest" events, and its
// stage bounds in screen pixels.

#include "DisplayFixture.h"

#include "Display/Objects/Vyr_PlatformWebPopup.h"
#include "Lua/Vyr_LuaContext.h"
#include "Lua/Vyr_LuaReference.h"

#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// Stubs the platform's part of the popup, so what the tests observe comes from the base class:
// listener calls, the callback flag and the bounds.
class TestPopup : public Vyr::PlatformWebPopup
{
public:
	bool ValueForKey(lua_State*, const char*) const override { return false; }
	bool SetValueForKey(lua_State*, const char*, int) override { return false; }
	void Show(Vyr::MPlatform&, const char*) override {}
	bool Close() override { return false; }
};

// The listener keeps what it saw in the global "seen" and answers with the global "answer":
// "error" raises, "none" returns nothing.
constexpr const char* kListener = R"(
	function listener(event)
		seen = {
			name = event.name, url = event.url, type = event.type,
			errorMessage = event.errorMessage, errorCode = event.errorCode,
			inCallback = popupInCallback(),
		}
		if answer == "error" then error("listener failed") end
		if answer == "none" then return end
		return answer
	end
	tableListener = { urlRequest = function(self, event) seenSelf = self; return false end }
)";

class WebPopupTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_EQ(game->loadResult, 0);
		// A Lua C function gets nothing but the state, so InCallback finds the popup through this
		// static pointer.
		sPopup = &popup;
		lua_register(L(), "popupInCallback", &InCallback);
		ASSERT_EQ(luaL_dostring(L(), kListener), 0) << lua_tostring(L(), -1);
	}

	// The static outlives the fixture, so it is cleared before the popup it points to is
	// destroyed. InCallback then answers false instead of following a stale pointer.
	void TearDown() override { sPopup = nullptr; }

	lua_State* L() const { return game->L(); }

	// A resource of the global of that name.
	Vyr::LuaResource* Resource(const char* global) const
	{
		lua_getglobal(L(), global);
		// The resource takes the value at the top of the stack and keeps its own hold on it, so
		// the pop that follows does not lose the listener. The tests pass the new resource to
		// SetListener and do not delete it.
		auto* resource = new Vyr::LuaResource(game->runtime->GetLuaContext()->GetWeakStateHandle(), -1);
		lua_pop(L(), 1);
		return resource;
	}

	void SetGlobal(const char* name, const char* luaValue) const
	{
		// The value is Lua source, not text: "'none'" assigns the string none, while "nil" clears
		// the global.
		std::string chunk = std::string(name) + " = " + luaValue;
		ASSERT_EQ(luaL_dostring(L(), chunk.c_str()), 0);
	}

	// The field of the table "seen" as text; "nil" when absent.
	std::string Seen(const char* field) const
	{
		lua_getglobal(L(), "seen");
		if (!lua_istable(L(), -1))
		{
			lua_pop(L(), 1);
			// Differs from "nil", so a listener that was not called cannot be mistaken for one
			// whose event lacked the field.
			return "no event";
		}
		lua_getfield(L(), -1, field);
		// Booleans and nil are sorted out first because lua_tostring answers null for them. A
		// number converts, so the code 404 reads as "404".
		std::string text = lua_isboolean(L(), -1) ? (lua_toboolean(L(), -1) ? "true" : "false")
			: lua_isnil(L(), -1)                  ? "nil"
												  : lua_tostring(L(), -1);
		lua_pop(L(), 2);
		return text;
	}

	static int InCallback(lua_State* L)
	{
		lua_pushboolean(L, sPopup && sPopup->IsInUrlCallback());
		return 1;
	}

	static inline TestPopup* sPopup = nullptr;

	std::unique_ptr<VyrTest::DisplayGame> game = std::make_unique<VyrTest::DisplayGame>("");
	// Declared after the game and so destroyed before it, while the Lua state its listener refers
	// to is still open.
	TestPopup popup;
};

TEST_F(WebPopupTest, WithoutAListenerEveryUrlLoadsAndAFailureCloses)
{
	EXPECT_TRUE(popup.ShouldLoadUrl("https://example.com/"));
	// False means the popup is not kept open. The answers without a listener are thus to load and,
	// after a failure, to close.
	EXPECT_FALSE(popup.DidFailLoadUrl("https://example.com/", "offline", -1009));

	// A resource that holds no Lua value calls nothing and takes nothing off the stack.
	popup.SetListener(new Vyr::LuaResource(game->runtime->GetLuaContext()->GetWeakStateHandle(), -2));
	// A marker value: if a call took something off the stack, both the height and the 7 on top
	// would change.
	lua_pushinteger(L(), 7);
	int top = lua_gettop(L());
	EXPECT_TRUE(popup.ShouldLoadUrl("https://example.com/"));
	EXPECT_FALSE(popup.DidFailLoadUrl("https://example.com/", "offline", -1009));
	EXPECT_EQ(lua_gettop(L()), top);
	EXPECT_EQ(lua_tointeger(L(), -1), 7);
	EXPECT_FALSE(popup.IsInUrlCallback());
}

TEST_F(WebPopupTest, TheListenerDecidesAboutANavigationWhileTheCallbackFlagIsSet)
{
	Vyr::LuaResource* listener = Resource("listener");
	popup.SetListener(listener);
	// Setting the same resource again must leave it usable. Freeing the old listener before
	// storing the new one would leave the popup with a dangling pointer.
	popup.SetListener(listener);
	// A listener that returns nothing refuses the navigation, while one that raises an error lets
	// it go ahead, as if there were no listener. The number 1 counts as true.
	const struct
	{
		const char* answer;
		bool load;
	} cases[] = {
		{"true", true},
		{"false", false},
		{"1", true},
		{"'none'", false},
		{"'error'", true},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.answer);
		SetGlobal("answer", c.answer);
		// Cleared for each row, so a row whose listener is not called cannot pass on the event of
		// the row before.
		SetGlobal("seen", "nil");
		int top = lua_gettop(L());
		EXPECT_EQ(popup.ShouldLoadUrl("https://example.com/next"), c.load);
		// Checked for each answer, so the path through a Lua error must also leave the stack
		// balanced.
		EXPECT_EQ(lua_gettop(L()), top);
		EXPECT_FALSE(popup.IsInUrlCallback()) << "cleared on return";
		EXPECT_EQ(Seen("name"), "urlRequest");
		EXPECT_EQ(Seen("url"), "https://example.com/next");
		EXPECT_EQ(Seen("type"), "nil");
		EXPECT_EQ(Seen("errorMessage"), "nil");
		EXPECT_EQ(Seen("inCallback"), "true");
	}
}

// An error here counts as false and the popup closes, whereas an error during a navigation lets
// the page load. Both match the answer given without a listener.
TEST_F(WebPopupTest, AFailedLoadKeepsThePopupOnlyWhenTheListenerSaysSo)
{
	popup.SetListener(Resource("listener"));
	const struct
	{
		const char* answer;
		bool keep;
	} cases[] = {
		{"true", true},
		{"false", false},
		{"'none'", false},
		{"'error'", false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.answer);
		SetGlobal("answer", c.answer);
		SetGlobal("seen", "nil");
		int top = lua_gettop(L());
		EXPECT_EQ(popup.DidFailLoadUrl("https://example.com/gone", "not found", 404), c.keep);
		EXPECT_EQ(lua_gettop(L()), top);
		EXPECT_EQ(Seen("url"), "https://example.com/gone");
		EXPECT_EQ(Seen("errorMessage"), "not found");
		EXPECT_EQ(Seen("errorCode"), "404");
		// The callback flag belongs to navigation questions and stays off while a failure is
		// reported.
		EXPECT_EQ(Seen("inCallback"), "false");
	}
}

TEST_F(WebPopupTest, ATableListenerIsCalledAsAMethod)
{
	popup.SetListener(Resource("tableListener"));
	// The method returns false, and the default without a listener is true, so this answer proves
	// the table's function was found and called.
	EXPECT_FALSE(popup.ShouldLoadUrl("https://example.com/"));
	lua_getglobal(L(), "seenSelf");
	lua_getglobal(L(), "tableListener");
	EXPECT_TRUE(lua_rawequal(L(), -1, -2));
	lua_pop(L(), 2);
}

TEST_F(WebPopupTest, AListenerWhoseLuaStateIsClosedAnswersAsNoListener)
{
	popup.SetListener(Resource("listener"));
	// Closes the Lua state while the popup keeps its listener. The resource was made from a weak
	// state handle, so the popup can fall back to its default answers.
	game.reset();
	EXPECT_TRUE(popup.ShouldLoadUrl("https://example.com/"));
	EXPECT_FALSE(popup.DidFailLoadUrl("https://example.com/", "offline", -1009));
	EXPECT_FALSE(popup.IsInUrlCallback());
}

// In the letterbox case after Preload, x 10 becomes 10 * 2 = 20 and y 20 becomes (20 + 40) * 2 =
// 120. Content of 640 x 960 halves the numbers instead, so 10 and 20 become 5 and 10.
TEST(WebPopupBounds, TheStageBoundsAreMovedByTheMarginsAndScaledToScreenPixels)
{
	const struct
	{
		const char* config;
		bool preload;
		Vyr::Rect expected;
	} cases[] = {
		// 160 x 160 letterboxed on 320 x 480: two pixels a unit, 40 units above the content.
		{"application = { content = { width = 160, height = 160, scale = 'letterbox' } }", true,
			Vyr::Rect(20, 120, 120, 220)},
		{"application = { content = { width = 160, height = 160, scale = 'letterbox' } }", false,
			Vyr::Rect(10, 60, 60, 110)},
		{"application = { content = { width = 640, height = 960 } }", true, Vyr::Rect(5, 10, 30, 35)},
		{"", true, Vyr::Rect(10, 20, 60, 70)},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(std::string(c.config) + (c.preload ? " after Preload" : " before Preload"));
		VyrTest::DisplayGame game(c.config);
		ASSERT_EQ(game.loadResult, 0);
		TestPopup popup;
		if (c.preload)
		{
			// The scale takes effect through this call. Without it the margin is still added but
			// the units stay unscaled: y 20 becomes 60, not 120.
			popup.Preload(game.display());
		}
		popup.SetStageBounds(Vyr::Rect(10, 20, 60, 70));
		// The stored bounds stay in stage units; conversion happens when the screen bounds are
		// asked for.
		EXPECT_EQ(popup.GetStageBounds().xMax, 60);
		Vyr::Rect screen;
		popup.GetScreenBounds(game.display(), screen);
		EXPECT_FLOAT_EQ(screen.xMin, c.expected.xMin);
		EXPECT_FLOAT_EQ(screen.yMin, c.expected.yMin);
		EXPECT_FLOAT_EQ(screen.xMax, c.expected.xMax);
		EXPECT_FLOAT_EQ(screen.yMax, c.expected.yMax);
	}

	VyrTest::DisplayGame game("");
	TestPopup popup;
	// Filled with a non-empty rectangle, so the check proves that the call overwrites its output
	// even without bounds.
	Vyr::Rect screen(1, 2, 3, 4);
	popup.GetScreenBounds(game.display(), screen);
	EXPECT_TRUE(screen.IsEmpty()) << "a popup without bounds has none on the screen";
}

} // namespace

// Text objects over the test platform's text service, which records every rasterising:
// sizes and boxes under content scaling, the caching rules, the emboss colours and the Lua
// faces of text, embossed text, display.newText, native.newFont and graphics.getFontMetrics.
#include "DisplayFixture.h"

#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_EmbossedTextObject.h"
#include "Display/Paint/Vyr_Paint.h"
#include "Display/Paint/Vyr_TextureFactory.h"

#include <cmath>

namespace
{

// Content and the default screen are both 320 x 480, so one content unit is one pixel and the
// sizes the platform is asked for equal those the script gives.
const char kConfig[] = "application = { content = { width = 320, height = 480 } }";
const char kHalfScaleConfig[] = "application = { content = { width = 320, height = 480, scale = 'letterbox' } }";

class TextObjectTest : public ::testing::Test
{
protected:
	// The default arguments let plain tests build the fixture with nothing passed; a derived
	// fixture hands over another config and screen, which must be known before the game is built.
	explicit TextObjectTest(const char* config = kConfig, int width = 320, int height = 480) :
		game(config, Screen(width, height))
	{
	}

	static VyrTest::Screen Screen(int width, int height)
	{
		VyrTest::Screen screen;
		screen.width = width;
		screen.height = height;
		return screen;
	}

	// A failed ASSERT leaves only this helper, so the calling test carries on after a script
	// error.
	void Run(const char* code)
	{
		ASSERT_EQ(0, luaL_dostring(game.L(), code)) << lua_tostring(game.L(), -1);
	}

	// Runs code that must fail. The message is copied before the pop, after which Lua may free the
	// string; an error value with no string form gives "".
	std::string Error(const char* code)
	{
		EXPECT_NE(0, luaL_dostring(game.L(), code));
		std::string message = lua_tostring(game.L(), -1) ? lua_tostring(game.L(), -1) : "";
		lua_pop(game.L(), 1);
		return message;
	}

	// The cast is unchecked, so name must be a global that holds a text object. The global keeps
	// the Lua object reachable after the pop.
	Vyr::TextObject& Global(const char* name)
	{
		lua_getglobal(game.L(), name);
		auto* object = Vyr::LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(game.L(), -1);
		lua_pop(game.L(), 1);
		EXPECT_NE(object, nullptr) << name;
		return *static_cast<Vyr::TextObject*>(object);
	}

	// This is the service's own list and not a copy, so a size read later includes everything
	// rasterised since.
	std::vector<VyrTest::TextRequest>& Requests() { return game.platform->textService.requests; }

	VyrTest::DisplayGame game;
};

TEST_F(TextObjectTest, RasterisesOnceAtCreationAndAgainOnlyAfterAChange)
{
	Run("label = display.newText('score', 10, 20, native.systemFont, 20)");
	ASSERT_EQ(Requests().size(), 1u);
	EXPECT_EQ(Requests()[0].text, "score");
	EXPECT_EQ(Requests()[0].fontSize, 20);
	Run("label.text = 'score'; label.size = 20; label:setFillColor(1, 0, 0)");
	game.RenderFrame();
	EXPECT_EQ(Requests().size(), 1u) << "the same text, size and a colour change rasterise nothing";

	Run("label.text = 'more'");
	EXPECT_EQ(Requests().size(), 1u) << "a change waits for the next update";
	// The first frame picks up the new text; the second must add nothing, which keeps the total at
	// 2.
	game.RenderFrame();
	game.RenderFrame();
	ASSERT_EQ(Requests().size(), 2u);
	EXPECT_EQ(Requests()[1].text, "more");
	Run("assert(label.width == 40 and label.height == 20, label.width .. 'x' .. label.height)");
}

TEST_F(TextObjectTest, EmptyTextIsDrawnAsOneSpaceAndKeepsAHeight)
{
	Run("empty = display.newText('', 0, 0, native.systemFont, 16)");
	ASSERT_EQ(Requests().size(), 1u);
	// Only the platform sees the space. The script still reads back '', and the height of 16 is
	// the font size.
	EXPECT_EQ(Requests()[0].text, " ");
	Run("assert(empty.text == '' and empty.height == 16)");
}

TEST_F(TextObjectTest, SizesBelowOneAndNaNTakeTheStandardSize)
{
	// Size 30 is set in between so that the next 17 must come from assigning 0 and cannot be left
	// over from creation. In Lua 0/0 is NaN, which fails every ordered comparison.
	Run("a = display.newText('a', 0, 0, native.systemFont, 0)\n"
		"assert(a.size == 17, a.size)\n"
		"a.size = 30; assert(a.size == 30)\n"
		"a.size = 0; assert(a.size == 17)\n"
		"a.size = 0/0; assert(a.size == 17, tostring(a.size))\n"
		"a.size = -5; assert(a.size == 17)");
}

TEST_F(TextObjectTest, BaselineOffsetAndAlignmentReachThePlatform)
{
	// The offset is half the box height less 8, so 20 - 8 = 12. That 8 at font size 10 is in
	// proportion to the ascent of 16 that the metrics test reads at size 20.
	Run("t = display.newText({text = 'two words', width = 120, height = 40, align = 'right', fontSize = 10})\n"
		"assert(t.width == 120 and t.height == 40)\n"
		"assert(t.baselineOffset == 0.5 * 40 - 8, t.baselineOffset)");
	ASSERT_EQ(Requests().size(), 1u);
	EXPECT_EQ(Requests()[0].alignment, "right");
	EXPECT_EQ(Requests()[0].width, 120);
	EXPECT_EQ(Requests()[0].height, 40);
}

// 320 content units across 640 pixels make half a unit per pixel, so content sizes double on the
// way to the platform and halve on the way back.
class HalfScaleTextTest : public TextObjectTest
{
protected:
	HalfScaleTextTest() :
		TextObjectTest(kHalfScaleConfig, 640, 960)
	{
	}
};

TEST_F(HalfScaleTextTest, AsksForTheFontInDevicePixelsAndHalvesTheBitmap)
{
	ASSERT_FLOAT_EQ(game.display().ContentScaleX(), 0.5f);
	Run("t = display.newText({text = 'abcd', width = 100, height = 30, fontSize = 24})");
	ASSERT_EQ(Requests().size(), 1u);
	// 24 / 0.5 = 48 for the font; the box of 100 x 30 becomes 200 x 60 in the same way.
	EXPECT_EQ(Requests()[0].fontSize, 48);
	EXPECT_EQ(Requests()[0].width, 200) << "the box in device pixels";
	EXPECT_EQ(Requests()[0].height, 60);
	Run("assert(t.width == 100 and t.height == 30, t.width .. 'x' .. t.height)\n"
		"assert(t.size == 24)\n"
		"s = display.newText('x', 0, 0, native.systemFont, 0)\n"
		"assert(s.size == 17 * 0.5, s.size)");
	EXPECT_EQ(Requests()[1].fontSize, 17) << "the standard size comes back in device pixels";
}

TEST_F(TextObjectTest, EmbossDefaultsTurnAtTheBrightnessThreshold)
{
	// Alphas are worked out in two integer steps, each cut down by the shift. For the dark fill
	// the highlight is 255 * 140 >> 8 = 139, then 139 * 255 >> 8 = 138, and the shadow ends at 18.
	// The bright fill gives 18 and 126. With a fill alpha of 128 they fall to 9 and 63, so the
	// fill's own alpha scales both.
	struct Case
	{
		uint32_t fill;
		uint32_t highlightAlpha;
		uint32_t shadowAlpha;
	} cases[] = {
		{0xFF7F7F7F, (255 * 140 >> 8) * 255 >> 8, (255 * 20 >> 8) * 255 >> 8}, // 381: dark
		{0xFF7F7F80, (255 * 20 >> 8) * 255 >> 8, (255 * 128 >> 8) * 255 >> 8}, // 382: bright
		{0x80FFFFFF, (128 * 20 >> 8) * 255 >> 8, (128 * 128 >> 8) * 255 >> 8},
	};
	// The fills of the first two cases differ by one in a single channel: 127 * 3 = 381 is dark,
	// and 127 + 127 + 128 = 382 is bright. The highlight stays white and the shadow black; only
	// their alphas move.
	for (const Case& c : cases)
	{
		Vyr::EmbossedTextObject text(game.display(), "e", nullptr, "left", 0, 0);
		text.SetFill(Vyr::Paint::NewColor(game.display().GetTextureFactory().GetDefault(), c.fill));
		EXPECT_EQ(text.GetHighlightColor(), 0x00FFFFFFu | c.highlightAlpha << 24) << std::hex << c.fill;
		EXPECT_EQ(text.GetShadowColor(), c.shadowAlpha << 24) << std::hex << c.fill;
	}
	Vyr::EmbossedTextObject unfilled(game.display(), "e", nullptr, "left", 0, 0);
	EXPECT_EQ(unfilled.GetShadowColor() >> 24, (255u * 128 >> 8) * 255 >> 8) << "no fill counts as opaque white";
	EXPECT_TRUE(Vyr::EmbossedTextObject::IsBright(0xFF7F7F80));
	EXPECT_FALSE(Vyr::EmbossedTextObject::IsBright(0xFF7F7F7F));
}

TEST_F(TextObjectTest, EmbossColoursFromLuaAndBackToAutomatic)
{
	Run("e = display.newEmbossedText('e', 0, 0, native.systemFont, 12)\n"
		"e:setEmbossColor({highlight = {r = 1, g = 0, b = 0}})");
	auto& text = static_cast<Vyr::EmbossedTextObject&>(Global("e"));
	// Colours are packed with red in the lowest byte and alpha in the highest, so opaque red is
	// 0xFF0000FF. The shadow was not given in the table and becomes opaque white, not the
	// automatic colour.
	EXPECT_EQ(text.GetHighlightColor(), 0xFF0000FFu);
	EXPECT_EQ(text.GetShadowColor(), 0xFFFFFFFFu);
	EXPECT_FALSE(text.IsHighlightDefault());
	Run("local f = e.setFillColor");
	EXPECT_TRUE(text.IsHighlightDefault()) << "reading the key alone hands the colours back";
	EXPECT_TRUE(text.IsShadowDefault());
	Run("e:setEmbossColor({shadow = {r = 0.5, g = -1, b = 2, a = 'x'}})");
	// Red 0.5 rounds up to 0x80, green -1 is clamped to 0 and blue 2 to 0xFF. An alpha that is no
	// number counts as opaque.
	EXPECT_EQ(text.GetShadowColor(), 0xFFFF0080u);
	// A number is accepted as text and turned into a string. Embossed text answers nil for setMask
	// but still offers setTextColor.
	Run("e:setText(12); assert(e.text == '12')\n"
		"e:setSize(30); assert(e.size == 30)\n"
		"assert(e.setMask == nil and type(e.setTextColor) == 'function')");
}

TEST_F(TextObjectTest, EmbossedTextDrawsMoreThanPlainText)
{
	Run("plain = display.newText('plain', 50, 50, native.systemFont, 12)");
	const int plainCommands = game.RenderFrame();
	// The plain label goes first, so the second count belongs to the embossed text alone and the
	// two can be compared.
	Run("plain:removeSelf(); e = display.newEmbossedText('plain', 50, 50, native.systemFont, 12)");
	const int embossedCommands = game.RenderFrame();
	EXPECT_GT(embossedCommands, plainCommands) << "the highlight and shadow copies are drawn too";
	EXPECT_EQ(game.RenderFrame(), 0) << "an unchanged frame draws nothing";
}

TEST_F(TextObjectTest, ConstructorArgumentRules)
{
	struct Case
	{
		const char* code;
		const char* error;
	} cases[] = {
		{"display.newText({text = true})", "ERROR: display.newText() invalid 'text' parameter (expected string but got boolean)"},
		{"display.newText({})", "ERROR: display.newText() missing 'text' parameter (expected string but got nil)"},
		{"display.newText('a', 0, 0, 100, 'x')",
			"ERROR: display.newText() bad argument #5 (expected height to be number but got string instead)"},
		{"display.newText({}, 0, 0)", "bad argument #3 to 'newText' (table expected, got number)"},
		{"display.newText(true, 0, 0)", "bad argument #1"},
		{"display.newText('a', 'x', 0)", "bad argument #2"},
	};
	// Each expected error is looked for anywhere in the message, so a position that Lua puts in
	// front does not matter.
	for (const Case& c : cases)
	{
		const std::string message = Error(c.code);
		EXPECT_NE(message.find(c.error), std::string::npos) << c.code << ": " << message;
	}
	// A bad optional entry is dropped with one log line and the object is still made, unlike a bad
	// 'text', which raises an error. The number 42 is taken as the string '42'.
	Run("n = display.newText({text = 42, x = 'left', align = 7, fontSize = {}, parent = 5})\n"
		"assert(n.text == '42')");
	EXPECT_EQ(game.CountLogLines("ignoring invalid 'x' parameter (expected number but got string)"), 1);
	EXPECT_EQ(game.CountLogLines("ignoring invalid 'align' parameter (expected string but got number)"), 1);
	EXPECT_EQ(game.CountLogLines("ignoring invalid 'fontSize' parameter (expected number but got table)"), 1);
	EXPECT_EQ(game.CountLogLines("ignoring invalid 'parent' parameter (expected table but got number)"), 1);
	// A group in front shifts the other arguments by one place and becomes the parent.
	Run("g = display.newGroup(); p = display.newText(g, 'p', 5, 6, 'Named', 9)\n"
		"assert(p.parent == g and p.x == 5 and p.y == 6 and p.size == 9)");
	EXPECT_EQ(Requests().back().font, "Named");
}

TEST_F(TextObjectTest, NativeFontsAndMetrics)
{
	// A text made without a size takes the one its font carries. Copying a font with size 0 keeps
	// the source's size, so 'same' is still 40, while copying f with 40 sets it. The metrics have
	// a negative descent: 16 - (-4) = 20.
	Run("f = native.newFont('Named', 0)\n"
		"assert(type(f) == 'userdata')\n"
		"assert(type(native.systemFont) == 'userdata' and native.systemFont ~= native.systemFontBold)\n"
		"big = native.newFont(f, 40)\n"
		"t = display.newText('t', 0, 0, big)\n"
		"assert(t.size == 40)\n"
		"same = native.newFont(big, 0)\n"
		"u = display.newText('u', 0, 0, same)\n"
		"assert(u.size == 40, 'a copy keeps its size')\n"
		"b = display.newText('b', 0, 0, native.systemFontBold, 10)\n"
		"m = graphics.getFontMetrics(native.systemFont, 20)\n"
		"assert(m.ascent == 16 and m.descent == -4 and m.height == m.ascent - m.descent, m.ascent)\n"
		"names = native.getFontNames()\n"
		"assert(type(names) == 'table' and #names == 0)");
	EXPECT_EQ(Requests().back().font, "TestBold");
	EXPECT_EQ(game.CountLogLines("No system fonts found"), 1);
	// A file handle is userdata too, so this shows that the kind of userdata is checked and not
	// just the Lua type.
	EXPECT_NE(Error("native.newFont(io.stdout)").find("native.Font"), std::string::npos);
}

} // namespace

namespace
{

TEST_F(TextObjectTest, SubtreeWalksDropAndRasteriseEveryTextBelowAGroup)
{
	// One text sits in a nested group and a rectangle lies beside the other, so the walks must go
	// down more than one level and pass over objects that are not text.
	Run("g = display.newGroup(); inner = display.newGroup(); g:insert(inner)\n"
		"a = display.newText(g, 'a', 0, 0, native.systemFont, 10)\n"
		"b = display.newText(inner, 'b', 0, 0, native.systemFont, 10)\n"
		"r = display.newRect(g, 0, 0, 5, 5)");
	ASSERT_EQ(Requests().size(), 2u);
	Vyr::TextObject::ResetAll(game.stage());
	EXPECT_EQ(Global("a").GetMask(), nullptr);
	EXPECT_EQ(Global("b").GetMask(), nullptr);
	Vyr::TextObject::RasterizeAll(game.stage());
	// Two requests from creation and one more for each text give 4. The frame below adds none,
	// since both masks are up to date again.
	EXPECT_EQ(Requests().size(), 4u);
	EXPECT_NE(Global("b").GetMask(), nullptr);
	game.RenderFrame();
	EXPECT_EQ(Requests().size(), 4u);
}

} // namespace

namespace
{

TEST_F(TextObjectTest, BoxSidesThatAreNoNumberOrNotPositiveGiveNoBox)
{
	// The sides are NaN, negative and infinite (1/0). The platform is asked for 0 x 0, which
	// stands for no box, so the text's own size decides the width.
	Run("a = display.newText('a', 0, 0, 0/0, 0/0, native.systemFont, 10)\n"
		"b = display.newText({text = 'b', width = -20, height = 1/0, fontSize = 10})");
	ASSERT_EQ(Requests().size(), 2u);
	for (const VyrTest::TextRequest& request : Requests())
	{
		EXPECT_EQ(request.width, 0) << request.text;
		EXPECT_EQ(request.height, 0) << request.text;
	}
	Run("assert(a.width == 10 and a.height == 10 and b.width == 10, a.width)");
}

} // namespace

// Linux fonts and text bitmaps with DejaVu (the set-up's system font): the layout rules and
// their clamps, wrapping, alignment and shaping read from the pixels and glyphs, bad input,
// the font search with registration of a game's font file, and metrics.
#include "linux/Text/Vyr_LinuxFont.h"
#include "linux/Text/Vyr_LinuxFontFace.h"
#include "linux/Text/Vyr_LinuxFontLibrary.h"
#include "linux/Text/Vyr_LinuxTextBitmap.h"
#include "linux/Text/Vyr_LinuxTextLayout.h"
#include "linux/Vyr_LinuxPlatform.h"

#include "Core/Vyr_Log.h"
#include "support/TemporaryFolder.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Vyr::LinuxFont;
using Vyr::LinuxTextBitmap;
using Vyr::LinuxTextLayout;

// Largest texture side handed to the bitmaps. It also serves as a wrap width so large that a short
// text breaks at its own line breaks and nowhere else.
constexpr int kMax = 1024;
// File of a face that is also installed. The search tests copy it under other names, so the face
// name they get back tells which source answered.
const char kMonoFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Drops the fraction first, then rounds up to a multiple of four: 101 gives 104 and 100 stays 100,
// but 100.9 also gives 100. Where a fraction must count, the caller applies std::ceil before:
// 100.9 becomes 101 and then 104.
double RoundUpToFour(double value)
{
	const double whole = std::floor(value);
	const double rest = std::fmod(whole, 4.0);
	return rest != 0 ? whole + 4 - rest : whole;
}

// Holds a system font of size 20 and collects what is logged. The font is made in the initializer
// list, before the sink is set, so anything logged while it is made does not reach the log vector.
class LinuxTextTest : public ::testing::Test
{
protected:
	LinuxTextTest() :
		font(LinuxFont::CreateSystem(0, 20))
	{
		// The sink gets this object back as its first argument. Setting it in the body means the
		// log vector already exists when the first line arrives.
		Vyr_LogSetSink(&LinuxTextTest::Capture, this);
	}
	// The destructor body runs before the members go, so the sink is gone before the vector it
	// writes to.
	~LinuxTextTest() override { Vyr_LogSetSink(nullptr, nullptr); }

	// Draws with the fixture's font. A width or height of 0 asks for a box that fits the text. The
	// baseline written by the constructor is dropped here, so tests that check it build the bitmap
	// themselves.
	std::unique_ptr<LinuxTextBitmap> Bitmap(const char* text, float width = 0, float height = 0,
		const char* alignment = "left", int max = kMax)
	{
		float baseline = 0;
		return std::make_unique<LinuxTextBitmap>(text, *font, alignment, baseline, width, height, max);
	}

	// The columns holding ink, as [first, last]; (-1, -1) for none.
	static std::pair<int, int> InkColumns(const LinuxTextBitmap& bitmap)
	{
		// One byte a pixel, row after row with no padding, so the pixel (x, y) lies at y * width +
		// x.
		const auto* bits = static_cast<const unsigned char*>(bitmap.GetBits());
		int first = -1, last = -1;
		for (uint32_t x = 0; bits && x < bitmap.Width(); ++x)
		{
			for (uint32_t y = 0; y < bitmap.Height(); ++y)
			{
				// Fainter pixels, such as the soft edges of a glyph, do not count as ink. One
				// darker hit settles the column, hence the break.
				if (bits[y * bitmap.Width() + x] > 128)
				{
					// The first column is set once, while the last one moves on with every inked
					// column.
					first = first < 0 ? (int)x : first;
					last = (int)x;
					break;
				}
			}
		}
		return {first, last};
	}

	// Counts the lines that contain the part, not its occurrences: a line that holds it twice adds
	// one.
	int CountLog(const std::string& part) const
	{
		int count = 0;
		for (const std::string& line : log)
		{
			count += line.find(part) != std::string::npos;
		}
		return count;
	}

	// Static, because the sink is a plain function with a user pointer. The text is copied into
	// the vector, so it need not outlive the call.
	static void Capture(void* self, Vyr_LogOutputMode, const char* text)
	{
		static_cast<LinuxTextTest*>(self)->log.push_back(text);
	}

	std::unique_ptr<LinuxFont> font;
	std::vector<std::string> log;
};

// The expected sizes come from layouts measured here, not from fixed figures, so the test checks
// the rounding and the choice of box rather than the font's own numbers.
TEST_F(LinuxTextTest, SizesFollowTheLayoutRules)
{
	LinuxTextLayout hello("Hello", font->GetFace(), 20, 0);
	const double line = hello.LineHeight();
	LinuxTextLayout twoLines("Hello\nWorld", font->GetFace(), 20, kMax);
	// With width 0 a one-line text takes its own size and the asked height of 50 is ignored. A
	// positive width makes a multi-line box whose sides are rounded up: 101 gives 104 and 50 gives
	// 52. A line break makes the text multi-line even with width 0, and the box then grows past
	// the asked 30 to hold both lines. NaN and negative sides act like 0.
	struct Case
	{
		// A one-line height is rounded without std::ceil and a boxed one with it. A line height of
		// 24.3 would give 24 in the first case and 28 in the second.
		const char* text;
		float width, height;
		double expectedWidth, expectedHeight;
		bool multiLine;
	} cases[] = {
		{"Hello", 0, 0, RoundUpToFour(hello.Width()), RoundUpToFour(line), false},
		{"Hello", 0, 50, RoundUpToFour(hello.Width()), RoundUpToFour(line), false},
		{"Hello", 101, 0, 104, RoundUpToFour(std::ceil(line)), true},
		{"Hello", 100, 50, 100, 52, true},
		{"Hello\nWorld", 0, 30, RoundUpToFour(std::ceil(twoLines.Width())), RoundUpToFour(std::ceil(2 * line)), true},
		{"Hello", NAN, NAN, RoundUpToFour(hello.Width()), RoundUpToFour(line), false},
		{"Hello", -5, -5, RoundUpToFour(hello.Width()), RoundUpToFour(line), false},
	};
	for (const Case& c : cases)
	{
		auto bitmap = Bitmap(c.text, c.width, c.height);
		EXPECT_EQ(bitmap->Width(), (uint32_t)c.expectedWidth) << c.text << " " << c.width << "x" << c.height;
		EXPECT_EQ(bitmap->Height(), (uint32_t)c.expectedHeight) << c.text << " " << c.width << "x" << c.height;
		EXPECT_EQ(bitmap->IsMultiLine(), c.multiLine) << c.text;
		EXPECT_EQ(bitmap->GetFormat(), Vyr::PlatformBitmap::kMask);
	}
	float baseline = 0;
	LinuxTextBitmap measured("Hello", *font, "left", baseline, 0, 0, kMax);
	// The baseline is measured from the middle of the rounded box: a mask 24 high with an ascent
	// of 18.5 gives 12 - 18.5 = -6.5.
	EXPECT_FLOAT_EQ(baseline, 0.5f * measured.Height() - hello.Ascent());
	// Sizes that are merely odd, NaN and negative ones included, are corrected without a word in
	// the log.
	EXPECT_TRUE(log.empty());
}

TEST_F(LinuxTextTest, OversizedTextIsCutToTheLargestTextureWithAWarning)
{
	auto wide = Bitmap("Hello", 1e9f, 0, "left", 256);
	EXPECT_EQ(wide->Width(), 256u);
	EXPECT_EQ(CountLog("because the width (1e+09) exceeds max texture dimensions (256): Hello"), 1);

	// About a million letters with no space between them, and no width given, so the text stays on
	// one line and its width is what has to be cut.
	const std::string huge(1 << 20, 'x');
	auto line = Bitmap(huge.c_str(), 0, 0, "left", kMax);
	EXPECT_EQ(line->Width(), (uint32_t)kMax);
	// A height below 40 shows that the line was cut and not wrapped.
	EXPECT_LT(line->Height(), 40u);
	std::string words;
	// Ends after 87382 repeats of 12 bytes, 1048584 in all, the first multiple at or above 1 <<
	// 20.
	while (words.size() < (1u << 20))
	{
		words += "lorem ipsum ";
	}
	// Here the width of 200 is allowed and the words wrap, so the height is the side that runs
	// over.
	auto tall = Bitmap(words.c_str(), 200, 0, "left", kMax);
	EXPECT_EQ(tall->Width(), 200u);
	EXPECT_EQ(tall->Height(), (uint32_t)kMax);
	EXPECT_NE(tall->GetBits(), nullptr);
	EXPECT_EQ(CountLog("because the height"), 1);
	EXPECT_EQ(CountLog("lorem ipsum lorem ipsum"), 1);
	for (const std::string& line : log)
	{
		// Checked for every line logged so far, so the warning about the unbroken line is covered
		// as well as the one about the height.
		EXPECT_LT(line.size(), 600u) << "a huge text is quoted in part";
	}
}

TEST_F(LinuxTextTest, WrapsAtWordsAndInsideWordsTooLongForTheWidth)
{
	LinuxTextLayout word("aaaa", font->GetFace(), 20, 0);
	// Measured on one line, then given one unit of slack below, so that rounding cannot decide
	// whether the second word still fits.
	const double twoWords = LinuxTextLayout("aaaa bbbb", font->GetFace(), 20, 0).Width();
	LinuxTextLayout wrapped("aaaa bbbb aaaa", font->GetFace(), 20, twoWords + 1);
	ASSERT_EQ(wrapped.Lines().size(), 2u);
	// The line is exactly as wide as its two words: the space at the break adds nothing to it, nor
	// does it indent the next line.
	EXPECT_FLOAT_EQ(wrapped.Lines()[0].width, (float)twoWords);
	EXPECT_FLOAT_EQ(wrapped.Lines()[1].width, word.Width());

	// With no space to break at, the word is split between letters. Each piece must fit the 40 and
	// hold at least one glyph, so no empty lines are made on the way.
	LinuxTextLayout long_word("abcdefghijklmnopqrstuvwxyz", font->GetFace(), 20, 40);
	EXPECT_GT(long_word.Lines().size(), 4u);
	for (const auto& line : long_word.Lines())
	{
		EXPECT_LE(line.width, 40.f);
		EXPECT_FALSE(line.glyphs.empty());
	}
	// No letter fits a width of 1, so here the limit gives way: four letters make four lines that
	// are wider than asked.
	LinuxTextLayout narrow("wide", font->GetFace(), 20, 1);
	EXPECT_EQ(narrow.Lines().size(), 4u) << "at least one character a line";
	LinuxTextLayout paragraphs("a\n\nb", font->GetFace(), 20, 0);
	EXPECT_EQ(paragraphs.Lines().size(), 3u) << "an empty paragraph keeps its line";
}

TEST_F(LinuxTextTest, LinesAreAlignedInTheBox)
{
	// The box is 200 wide, and the ranges of the three alignments meet only at their edges. Ink 24
	// wide, for example, would run from 88 to about 112 when centred. An unknown name has to land
	// where "left" does. A blank mask reports -1 and fails the lower bound.
	struct Case
	{
		const char* alignment;
		int minFirst, maxLast;
	} cases[] = {{"left", 0, 60}, {"center", 60, 140}, {"right", 140, 200}, {"bogus", 0, 60}};
	for (const Case& c : cases)
	{
		auto bitmap = Bitmap("ab", 200, 0, c.alignment);
		const auto [first, last] = InkColumns(*bitmap);
		EXPECT_GE(first, c.minFirst) << c.alignment;
		EXPECT_LE(last, c.maxLast) << c.alignment;
		EXPECT_GT(last, first) << c.alignment;
	}
	// Null gives 0, the value for left, and a number outside 0 to 2 gives the name "left", so both
	// conversions fall back to the same alignment.
	EXPECT_EQ(LinuxTextBitmap::AlignmentForName(nullptr), 0);
	EXPECT_EQ(LinuxTextBitmap::AlignmentForName("center"), 1);
	EXPECT_EQ(LinuxTextBitmap::AlignmentForName("right"), 2);
	EXPECT_STREQ(LinuxTextBitmap::NameForAlignment(7), "left");
	EXPECT_STREQ(LinuxTextBitmap::NameForAlignment(1), "center");
}

TEST_F(LinuxTextTest, GlyphsAreWhiteOnBlackAndDrawnOnce)
{
	auto bitmap = Bitmap("I");
	const auto* bits = static_cast<const unsigned char*>(bitmap->GetBits());
	ASSERT_NE(bits, nullptr);
	int full = 0, empty = 0;
	// Counts full white and full black apart. The grey edge pixels belong to neither count, which
	// is why the checks below compare amounts instead of a sum.
	for (uint32_t i = 0; i < bitmap->Width() * bitmap->Height(); ++i)
	{
		full += bits[i] == 255;
		empty += bits[i] == 0;
	}
	EXPECT_GT(full, 10) << "the stem is solid";
	EXPECT_GT(empty, full) << "the rest is black";
	// The counter is static and already includes the earlier drawings, so only its change means
	// something.
	const int draws = LinuxTextBitmap::GetDrawCount();
	EXPECT_EQ(bitmap->GetBits(), bits);
	EXPECT_EQ(LinuxTextBitmap::GetDrawCount(), draws) << "the pixels are kept until freed";
	// Freeing drops the pixels but not the means to make them: the next GetBits draws again and
	// raises the counter by one.
	bitmap->FreeBits();
	EXPECT_NE(bitmap->GetBits(), nullptr);
	EXPECT_EQ(LinuxTextBitmap::GetDrawCount(), draws + 1);
}

TEST_F(LinuxTextTest, RightToLeftAndCombiningTextIsShaped)
{
	Vyr::LinuxFontFace& face = font->GetFace();
	const unsigned alef = FT_Get_Char_Index(face.GetFace(), 0x05D0);
	const unsigned bet = FT_Get_Char_Index(face.GetFace(), 0x05D1);
	// Glyph 0 is FreeType's answer for a character the face lacks. Without this check the order
	// could be compared between two missing glyphs.
	ASSERT_NE(alef, 0u);
	// The text holds alef and then bet in reading order. The glyphs come in drawing order from
	// left to right, so bet has index 0.
	LinuxTextLayout hebrew("\xD7\x90\xD7\x91", face, 20, 0);
	ASSERT_EQ(hebrew.Lines()[0].glyphs.size(), 2u);
	EXPECT_EQ(hebrew.Lines()[0].glyphs[0].glyph, bet) << "the last letter is drawn leftmost";
	EXPECT_EQ(hebrew.Lines()[0].glyphs[1].glyph, alef);

	LinuxTextLayout plain("e", face, 20, 0);
	LinuxTextLayout accented("e\xCC\x81", face, 20, 0);
	EXPECT_NEAR(accented.Width(), plain.Width(), 0.5) << "the accent takes no advance of its own";

	// Only the Hebrew part is turned round. The line as a whole still runs from left to right, so
	// its ends are the glyphs of 'a' and 'f'.
	LinuxTextLayout mixed("abc \xD7\x90\xD7\x91 def", face, 20, 0);
	EXPECT_EQ(mixed.Lines()[0].glyphs.front().glyph, FT_Get_Char_Index(face.GetFace(), 'a'));
	EXPECT_EQ(mixed.Lines()[0].glyphs.back().glyph, FT_Get_Char_Index(face.GetFace(), 'f'));
}

TEST_F(LinuxTextTest, BadTextNeverFailsTheBitmap)
{
	// Bytes that are not valid UTF-8, a sequence cut short by the end of the text, characters the
	// fonts may lack, an empty text, and texts that hold nothing visible.
	const char* const texts[] = {"\xFF\xFE broken \xC3", "\xF0\x9F\x98\x80 emoji", "\xE4\xB8\xAD\xE6\x96\x87", "",
		"\r\n\r\n", "\t", "\xE2\x80\x8B"};
	for (const char* text : texts)
	{
		auto bitmap = Bitmap(text, 0, 0);
		// Four is the smallest side above zero that the rounding can give, so even an empty text
		// yields a usable texture.
		EXPECT_GE(bitmap->Width(), 4u) << text;
		EXPECT_NE(bitmap->GetBits(), nullptr) << text;
		// The same texts again with a box, which takes them through wrapping and centring, with
		// lines that may have no width.
		auto boxed = Bitmap(text, 50, 0, "center");
		EXPECT_NE(boxed->GetBits(), nullptr) << text;
	}
	// Zero, negative, non-finite and huge sizes must still give a font, a width within the limit
	// and a finite baseline, since a NaN would spread into whatever is placed by it.
	for (float size : {0.f, -3.f, NAN, INFINITY, 1e9f})
	{
		std::unique_ptr<LinuxFont> odd(LinuxFont::CreateSystem(0, size));
		float baseline = 0;
		LinuxTextBitmap bitmap("size", *odd, "left", baseline, 0, 0, kMax);
		EXPECT_LE(bitmap.Width(), (uint32_t)kMax) << size;
		EXPECT_NE(bitmap.GetBits(), nullptr) << size;
		EXPECT_TRUE(std::isfinite(baseline)) << size;
	}
}

// The masks of a set of texts hashed against what this layout drew when the figures were
// taken, so that making text faster cannot move a single pixel. The figures hold for the
// set-up's fonts (DejaVu only: the emoji and the private-use character have no face).
TEST_F(LinuxTextTest, MasksStayByteForByteTheSame)
{
	// Size, box and alignment belong to the case because each of them changes the pixels. The same
	// sentence is drawn with different alignments to pin the offset of every wrapped line.
	struct Case
	{
		const char* text;
		float size, width, height;
		const char* alignment;
		uint64_t hash;
	} cases[] = {
		{"AVATAR Tw To WAVE Yo LT", 20, 0, 0, "left", 0x82c183951e136c0bull},
		{"Score 0123456789", 24, 0, 0, "left", 0xa9df27c684d5699cull},
		{"office ffi fl", 13.5f, 0, 0, "left", 0xc4eb1191962ee1a7ull},
		{"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85", 20, 0, 0,
			"left", 0x957c4fc58922a21dull},
		{"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D 42", 24, 0, 0, "left", 0xff20ba3eae831ca5ull},
		{"abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123 def \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85.", 20, 0, 0, "left", 0x0712916712ae6254ull},
		{"e\xCC\x81 a\xCC\x88 n\xCC\x83 A\xCC\x8A\xCC\xA3", 20, 0, 0, "left", 0x78604f5eb4f187d0ull},
		{"\xF0\x9F\x98\x80 emoji \xEE\x80\x80 \xE4\xB8\xAD\xE6\x96\x87 \xFF broken", 20, 0, 0, "left", 0xb0744e9661186806ull},
		{"first line\nsecond\r\n\nthird, the last", 20, 0, 0, "left", 0xf0e054605b5f1f41ull},
		{"The quick brown fox jumps over the lazy dog. Waltz, bad nymph!", 20, 150, 0, "left", 0x8ea649beba0d9229ull},
		{"The quick brown fox jumps over the lazy dog. Waltz, bad nymph!", 20, 150, 0, "center", 0xfcfd9bc66861eab5ull},
		{"The quick brown fox jumps over the lazy dog. Waltz, bad nymph!", 24, 150, 60, "right", 0x8d5bc8d820b16a85ull},
		{"abcdefghijklmnopqrstuvwxyz \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D", 20, 90, 0, "center", 0x223b1082331124efull},
		{"  padded\ttabs  ", 20, 0, 0, "left", 0xaf20d48d57f15ac6ull},
		{"Score 7919 \xE2\x80\x8F\xE2\x80\xAE\xE2\x81\xA6", 20, 0, 0, "left", 0x7a9a1fded6277b32ull},
		{"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC \xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0 \xD5\x80\xD5\xA1\xD5\xB5", 20, 0, 0, "left", 0x2e88de37085ab141ull},
		{"jyg MMjj", 24, 10, 0, "center", 0x8f9cdbe29317001aull},
		{"jyg MMjj", 24, 10, 0, "right", 0x05c31bacebe3432cull},
		{"Wjy\u2014fi", 60, 0, 0, "left", 0x182b3e016c9d9773ull},
	};
	for (const Case& c : cases)
	{
		std::unique_ptr<LinuxFont> sized(LinuxFont::CreateSystem(0, c.size));
		float baseline = 0;
		LinuxTextBitmap bitmap(c.text, *sized, c.alignment, baseline, c.width, c.height, kMax);
		const auto* bits = static_cast<const unsigned char*>(bitmap.GetBits());
		// Stops the test here, as the hash below would otherwise read from a null pointer.
		ASSERT_NE(bits, nullptr) << c.text;
		// FNV-1a over the sides, the baseline and the pixels.
		uint64_t hash = 1469598103934665603ull;
		// Carries one running hash through all its calls, so the order of the parts counts as well
		// as their bytes.
		auto add = [&](const void* data, size_t size)
		{
			for (size_t i = 0; i < size; ++i)
			{
				hash = (hash ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
			}
		};
		// The sides go in first, so two masks with the same bytes but another shape, such as 8 by
		// 4 and 4 by 8, get different hashes.
		const uint32_t sides[] = {bitmap.Width(), bitmap.Height()};
		add(sides, sizeof sides);
		// Hashes the float's bytes, so even a change in its last bit shows.
		add(&baseline, sizeof baseline);
		add(bits, (size_t)bitmap.Width() * bitmap.Height());
		// Prints the new hash in hexadecimal, ready for the table when a change of the pixels is
		// intended.
		EXPECT_EQ(hash, c.hash) << std::hex << "0x" << hash << " for " << c.text << " " << c.alignment;
	}
}

// Adds a folder of its own to each test, which plays the part of the game's folder in the search.
class LinuxFontSearchTest : public LinuxTextTest
{
protected:
	// Gives the search both the bare name and its path in the test's folder, at size 14. A null
	// name cannot be made into a path, so it goes along with an empty one.
	std::unique_ptr<LinuxFont> ByName(const char* name)
	{
		const std::string base = name ? folder.PathFor(name) : "";
		return std::unique_ptr<LinuxFont>(LinuxFont::CreateByName(name, base, 14));
	}

	TemporaryFolder folder{"vyr-fonts"};
};

TEST_F(LinuxFontSearchTest, InstalledFontsAreFoundByExactNameOnly)
{
	// Post-script names and full names with spaces both match. A mere beginning such as "DejaVu"
	// does not, and like an unknown or empty name it gives the system font with one warning.
	struct Case
	{
		const char* name;
		const char* postScriptName;
		bool warns;
	} cases[] = {
		{"DejaVuSans-Bold", "DejaVuSans-Bold", false},
		{"DejaVu Sans Mono", "DejaVuSansMono", false},
		{"DejaVu Serif Bold", "DejaVuSerif-Bold", false},
		{"DejaVu", "DejaVuSans", true},
		{"Helvetica", "DejaVuSans", true},
		{"", "DejaVuSans", true},
	};
	for (const Case& c : cases)
	{
		// Each case counts its own warnings, so those of the case before must go.
		log.clear();
		auto found = ByName(c.name);
		ASSERT_NE(found, nullptr) << c.name;
		EXPECT_STREQ(found->Name(), c.postScriptName) << c.name;
		EXPECT_EQ(found->Size(), 14);
		const std::string warning = std::string("WARNING: The font (") + c.name +
			") could not be found. Using system font instead.";
		EXPECT_EQ(CountLog(warning), c.warns ? 1 : 0) << c.name;
	}
	// Null is the one name here that gives no font at all; the empty name above still gets the
	// system font.
	EXPECT_EQ(ByName(nullptr), nullptr);
	std::unique_ptr<LinuxFont> bold(LinuxFont::CreateSystem(1, 10));
	EXPECT_STREQ(bold->Name(), "DejaVuSans-Bold");
}

TEST_F(LinuxFontSearchTest, AFontFileInTheGameIsFoundWithOrWithoutItsSuffixAndRegisteredOnce)
{
	if (!std::filesystem::exists(VYR_TEST_GENERATED_FONT))
	{
		GTEST_SKIP() << "the generated face is not built (no fontTools)";
	}
	// The file's name differs from the name of the face inside it, so the two ways of finding it
	// can be told apart.
	std::filesystem::copy_file(VYR_TEST_GENERATED_FONT, folder.PathFor("Shown.otf"));
	auto first = ByName("Shown");
	ASSERT_NE(first, nullptr);
	EXPECT_STREQ(first->Name(), "Overlock-Black") << "found by its file name, named by the file";
	EXPECT_TRUE(Vyr::LinuxFontLibrary::Shared().IsRegistered(folder.PathFor("Shown.otf")));
	EXPECT_EQ(CountLog("could not be found"), 0);

	// The library is shared by the process, so the count is taken after the first search and must
	// not move during the second.
	const int opened = Vyr::LinuxFontLibrary::Shared().GetFileOpenCount();
	auto second = ByName("Shown");
	EXPECT_STREQ(second->Name(), "Overlock-Black");
	EXPECT_EQ(Vyr::LinuxFontLibrary::Shared().GetFileOpenCount(), opened) << "the registry answers without a file";
	// No file in the folder has this name, so it can only be answered by the registration the
	// first search made.
	auto byPostScriptName = ByName("Overlock-Black");
	EXPECT_STREQ(byPostScriptName->Name(), "Overlock-Black") << "registered for the process";
	auto withSuffix = ByName("Shown.otf");
	EXPECT_STREQ(withSuffix->Name(), "Overlock-Black");
}

TEST_F(LinuxFontSearchTest, AGameFileOfAnInstalledFaceUsesTheInstalledOne)
{
	// The file is found by its name, but the face in it is already installed. The installed one is
	// used and the copy is not registered.
	std::filesystem::copy_file(kMonoFile, folder.PathFor("Digits.ttf"));
	auto digits = ByName("Digits");
	ASSERT_NE(digits, nullptr);
	EXPECT_STREQ(digits->Name(), "DejaVuSansMono");
	EXPECT_FALSE(Vyr::LinuxFontLibrary::Shared().IsRegistered(folder.PathFor("Digits.ttf")));
	// A folder with a font's suffix and a file with no font in it must both end at the system font
	// with one warning.
	std::filesystem::create_directory(folder.PathFor("Folder.ttf"));
	// The stream is a temporary, closed at the end of this statement, so the bytes are in the file
	// before the search opens it.
	std::ofstream(folder.PathFor("Junk.ttf")) << "not a font";
	for (const char* name : {"Folder", "Junk"})
	{
		log.clear();
		EXPECT_STREQ(ByName(name)->Name(), "DejaVuSans") << name;
		EXPECT_EQ(CountLog("could not be found"), 1) << name;
	}
}

TEST_F(LinuxFontSearchTest, ThePlatformSearchesTheGameFolderAndNoFurther)
{
	std::filesystem::create_directory(folder.PathFor("game"));
	std::filesystem::copy_file(kMonoFile, folder.PathFor("game/Mine.ttf"));
	// Lies one level above the resource directory, where "../Outside" would lead if the name were
	// simply joined to the path. The result would then be DejaVuSansMono instead of the system
	// font.
	std::filesystem::copy_file(kMonoFile, folder.PathFor("Outside.ttf"));
	Vyr::LinuxPlatform platform;
	platform.SetResourceDirectory(folder.PathFor("game").c_str());
	std::unique_ptr<Vyr::PlatformFont> mine(platform.CreateFontByName("Mine", 12));
	EXPECT_STREQ(mine->Name(), "DejaVuSansMono");
	std::unique_ptr<Vyr::PlatformFont> outside(platform.CreateFontByName("../Outside", 12));
	EXPECT_STREQ(outside->Name(), "DejaVuSans") << "a name that climbs out is not read";
	EXPECT_EQ(platform.CreateFontByName(nullptr, 12), nullptr);

	const Vyr::MPlatform::FontMetrics metrics = platform.GetFontMetrics(*mine);
	EXPECT_LT(metrics.at("descent"), 0);
	EXPECT_GT(metrics.at("ascent"), 0);
	// The descent is negative, so subtracting it adds its size: 18 - (-5) = 23. The leading is not
	// part of the height.
	EXPECT_DOUBLE_EQ(metrics.at("height"), metrics.at("ascent") - metrics.at("descent"));
	EXPECT_GE(metrics.at("leading"), 0);
	EXPECT_EQ(platform.GetStandardFontSize(), 17);

	lua_State* L = luaL_newstate();
	lua_newtable(L);
	// Fills the table on top of the stack and leaves it there, so -1 still means the table
	// afterwards. The names lie at 1 up to the returned count.
	const int count = platform.PushSystemFontNames(L, -1);
	EXPECT_GT(count, 5);
	EXPECT_EQ((int)lua_objlen(L, -1), count);
	bool hasSans = false;
	for (int i = 1; i <= count; ++i)
	{
		lua_rawgeti(L, -1, i);
		hasSans = hasSans || std::string(lua_tostring(L, -1)) == "DejaVuSans";
		// The name pushed by lua_rawgeti has moved the table to -2. Popping it puts the table back
		// at -1 for the next turn.
		lua_pop(L, 1);
	}
	EXPECT_TRUE(hasSans);
	lua_close(L);
}

} // namespace

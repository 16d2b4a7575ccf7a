// Text drawn by the player, headless, read back from its screenshot: colour and size, the
// three alignments in a box, wrapped lines, right-to-left text, a font file from the game
// folder found by name, a missing font's warning, and text changed before the first frame.
#include "support/TemporaryFolder.h"

#include <png.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

struct Image
{
	unsigned width = 0;
	unsigned height = 0;
	std::vector<unsigned char> rgba;

	const unsigned char* At(unsigned x, unsigned y) const { return &rgba[(y * width + x) * 4]; }

	// Columns [first, last] in rows [top, bottom) that hold a pixel whose channel is above 128.
	std::pair<int, int> Ink(unsigned top, unsigned bottom, int channel) const
	{
		int first = -1, last = -1;
		for (unsigned x = 0; x < width; ++x)
		{
			for (unsigned y = top; y < bottom && y < height; ++y)
			{
				if (At(x, y)[channel] > 128)
				{
					first = first < 0 ? (int)x : first;
					last = (int)x;
					break;
				}
			}
		}
		return {first, last};
	}

	// How many separate runs of rows in [top, bottom) hold ink of the channel.
	int InkBands(unsigned top, unsigned bottom, int channel) const
	{
		int bands = 0;
		bool inside = false;
		for (unsigned y = top; y < bottom && y < height; ++y)
		{
			bool ink = false;
			for (unsigned x = 0; x < width && !ink; ++x)
			{
				ink = At(x, y)[channel] > 128;
			}
			bands += ink && !inside;
			inside = ink;
		}
		return bands;
	}
};

bool ReadPNG(const std::string& path, Image& image)
{
	png_image png{};
	png.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&png, path.c_str()))
	{
		return false;
	}
	png.format = PNG_FORMAT_RGBA;
	image.width = png.width;
	image.height = png.height;
	image.rgba.resize(PNG_IMAGE_SIZE(png));
	return png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) != 0;
}

const char kMain[] = R"(
display.newRect(160, 240, 320, 480):setFillColor(0, 0, 0)
local red = display.newText("HHHH", 0, 0, native.systemFontBold, 40)
red.anchorX, red.anchorY = 0, 0
red:setFillColor(1, 0, 0)
print("red", red.width, red.height)
local function boxed(align, y)
	local t = display.newText({text = "ab", x = 160, y = y, width = 300, fontSize = 24, align = align})
	t:setFillColor(0, 1, 0)
end
boxed("left", 80)
boxed("center", 120)
boxed("right", 160)
local wrapped = display.newText({text = "one two three four five six", x = 160, y = 240, width = 120, fontSize = 20})
wrapped:setFillColor(0, 0, 1)
print("wrapped", wrapped.width, wrapped.height)
local game = display.newText("from the game", 160, 330, "GameFace", 20)
print("game font", native.newFont("GameFace") ~= nil)
local missing = display.newText("missing", 160, 370, "NoSuchFace", 20)
local hebrew = display.newText("\215\144\215\145", 160, 420, native.systemFont, 30)
-- Changed after its first bitmap was made and before any frame: the first one is never drawn.
local score = display.newText("0", 300, 460, native.systemFont, 12)
print("score", score.width > 0)
score.text = "1"
local m = graphics.getFontMetrics("GameFace", 20)
print("metrics", m.height == m.ascent - m.descent, m.descent < 0)
)";

// Runs the player on a game of that main.lua (with DejaVu Sans Mono as "GameFace.ttf") and
// reads its screenshot; the log is the player's output.
bool RunGame(const char* main, const char* config, std::string& log, Image& image)
{
	TemporaryFolder folder("vyr-player-text");
	std::ofstream(folder.PathFor("config.lua")) << config;
	std::ofstream(folder.PathFor("main.lua")) << main;
	std::filesystem::copy_file(
		"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", folder.PathFor("GameFace.ttf"));
	const std::string shot = folder.PathFor("shot.png");
	const std::string command = std::string(VYR_ORVANE) + " --headless --frames 2 --screenshot " + shot + " " +
		folder.Path() + " 2>&1";
	FILE* pipe = popen(command.c_str(), "r");
	if (!pipe)
	{
		return false;
	}
	std::array<char, 4096> buffer{};
	while (fgets(buffer.data(), (int)buffer.size(), pipe))
	{
		log += buffer.data();
	}
	return pclose(pipe) == 0 && ReadPNG(shot, image);
}

TEST(PlayerTextTest, TextDrawsWhereAndHowTheScriptAsks)
{
	std::string log;
	Image image;
	ASSERT_TRUE(RunGame(kMain, "application = { content = { width = 320, height = 480 } }", log, image)) << log;
	EXPECT_NE(log.find("game font\ttrue"), std::string::npos) << log;
	EXPECT_NE(log.find("metrics\ttrue\ttrue"), std::string::npos) << log;
	EXPECT_NE(log.find("WARNING: The font (NoSuchFace) could not be found. Using system font instead."),
		std::string::npos)
		<< log;
	EXPECT_EQ(log.find("GameFace) could not be found"), std::string::npos) << log;
	EXPECT_NE(log.find("wrapped\t120\t"), std::string::npos) << log;

	ASSERT_EQ(image.width, 320u);
	ASSERT_EQ(image.height, 480u);

	// Red bold capitals from the top-left corner, about 40 pixels tall.
	const auto [redFirst, redLast] = image.Ink(0, 60, 0);
	EXPECT_GE(redFirst, 0);
	EXPECT_LE(redFirst, 8);
	EXPECT_GT(redLast, 80);
	EXPECT_EQ(image.Ink(0, 60, 1).first, -1) << "red only";
	EXPECT_EQ(image.InkBands(0, 60, 0), 1);

	// "ab" at the left, in the middle and at the right of a 300-wide box centred at 160.
	const auto left = image.Ink(68, 96, 1);
	const auto centre = image.Ink(108, 136, 1);
	const auto right = image.Ink(148, 176, 1);
	EXPECT_GE(left.first, 10);
	EXPECT_LT(left.second, 60);
	EXPECT_NEAR((centre.first + centre.second) / 2.0, 160, 6);
	EXPECT_GT(right.first, 260);
	EXPECT_LE(right.second, 310);

	// Six words in 120 pixels wrap onto several lines, all inside the box.
	EXPECT_GE(image.InkBands(190, 300, 2), 3);
	const auto wrapped = image.Ink(190, 300, 2);
	EXPECT_GE(wrapped.first, 100);
	EXPECT_LE(wrapped.second, 220);

	// The game's font, the fall-back and the Hebrew line all draw white text.
	EXPECT_GT(image.Ink(315, 345, 0).second, 0);
	EXPECT_GT(image.Ink(355, 385, 0).second, 0);
	EXPECT_GT(image.Ink(400, 440, 0).second, 0);
}

TEST(PlayerTextTest, EmbossedTextHasItsHighlightBelowRightAndItsShadowAboveLeft)
{
	const char main[] = R"(
display.newRect(80, 40, 160, 80):setFillColor(0.5, 0.5, 0.5)
local e = display.newEmbossedText("Emboss", 80, 40, native.systemFontBold, 30)
e:setFillColor(0.5, 0.5, 0.5)
e:setEmbossColor({highlight = {r = 1, g = 1, b = 0}, shadow = {r = 0, g = 0, b = 1}})
)";
	std::string log;
	Image image;
	ASSERT_TRUE(RunGame(main, "application = { content = { width = 160, height = 80 } }", log, image)) << log;
	double yellowX = 0, yellowY = 0, blueX = 0, blueY = 0;
	int yellow = 0, blue = 0;
	for (unsigned y = 0; y < image.height; ++y)
	{
		for (unsigned x = 0; x < image.width; ++x)
		{
			const unsigned char* p = image.At(x, y);
			if (p[0] > 200 && p[1] > 200 && p[2] < 80)
			{
				++yellow, yellowX += x, yellowY += y;
			}
			if (p[2] > 200 && p[0] < 80 && p[1] < 80)
			{
				++blue, blueX += x, blueY += y;
			}
		}
	}
	ASSERT_GT(yellow, 20);
	ASSERT_GT(blue, 20);
	EXPECT_GT(yellowX / yellow, blueX / blue);
	EXPECT_GT(yellowY / yellow, blueY / blue);
}

} // namespace

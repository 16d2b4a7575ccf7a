// The windowed host's picture of the native views: a field's white box with dark text, a
// box's grey placeholder, a video's picture, and nothing at all without views.
#include "NativeGame.h"

#include "Vyr_TestVideoWriter.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "linux/Native/Vyr_NativeViewsPainter.h"

namespace
{

using VyrTest::NativeGame;

class FontCaches : public ::testing::Environment
{
public:
	void TearDown() override { Vyr::NativeViewsPainter::ReleaseFontCaches(); }
};

const auto* const sFontCaches = ::testing::AddGlobalTestEnvironment(new FontCaches);

struct Picture
{
	std::vector<uint8_t> pixels;
	int width = 320;
	int height = 480;

	const uint8_t* At(int x, int y) const { return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
	// Pixels in the rectangle darker than mid grey.
	int DarkIn(int x0, int y0, int x1, int y1) const
	{
		int dark = 0;
		for (int y = y0; y < y1; ++y)
		{
			for (int x = x0; x < x1; ++x)
			{
				dark += At(x, y)[3] > 200 && At(x, y)[0] < 100 && At(x, y)[1] < 100 ? 1 : 0;
			}
		}
		return dark;
	}
};

TEST(NativeViewsPainterTest, FieldsBoxesAndVideosArePaintedWhereTheyAre)
{
	NativeGame game;
	Picture empty;
	EXPECT_FALSE(Vyr::NativeViewsPainter::Paint(game.game.platform.GetNativeViews(), nullptr, empty.width,
		empty.height, empty.pixels));
	EXPECT_EQ(0, empty.At(160, 240)[3]);

	const std::string folder = game.Run("return system.pathForFile(nil, system.ResourceDirectory)");
	Vyr::TestVideo clip;
	clip.colorOfFrame = [](int)
	{ return 0x00ff00u; };
	std::string error;
	ASSERT_TRUE(Vyr::WriteTestVideo(folder + "/green.mp4", clip, error)) << error;
	game.Run("field = native.newTextField(160, 100, 200, 40); field.text = 'WWWW'\n"
			 "box = native.newTextBox(160, 240, 200, 100); box.placeholder = 'Notes'\n"
			 "video = native.newVideo(160, 400, 64, 48); video:load('green.mp4')");
	// No renderer in this test: place the views as the scene would before drawing.
	Vyr::Display& display = game.game.runtime->GetDisplay();
	Vyr::Matrix identity;
	display.GetStage().UpdateTransform(identity);
	display.GetStage().Prepare(display);
	Picture picture;
	EXPECT_TRUE(Vyr::NativeViewsPainter::Paint(game.game.platform.GetNativeViews(), nullptr, picture.width,
		picture.height, picture.pixels));
	// The field: white at its right end, dark letters at its left, transparent outside.
	EXPECT_EQ(255, picture.At(250, 100)[0]);
	EXPECT_EQ(255, picture.At(250, 100)[3]);
	EXPECT_GT(picture.DarkIn(64, 88, 120, 112), 20);
	EXPECT_EQ(0, picture.At(20, 100)[3]);
	// The box's placeholder is grey, not black.
	EXPECT_EQ(0, picture.DarkIn(64, 192, 200, 230));
	// The video's picture.
	const uint8_t* green = picture.At(160, 400);
	EXPECT_LT(green[0], 60);
	EXPECT_GT(green[1], 200);
	EXPECT_LT(green[2], 60);
}

} // namespace

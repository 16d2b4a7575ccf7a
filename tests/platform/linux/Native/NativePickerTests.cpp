// The Linux host's pickers: shown, then answered with a file or a cancel by the test, as
// the "completion" event; a photo shown as the event's target image, or saved to a
// destination (copied to one of its own kind whatever the suffix's case, converted to one of
// the other kind).
#include "NativeGame.h"

#include "Vyr_TestVideoWriter.h"
#include "linux/Image/Vyr_ImageDecoder.h"
#include "linux/Video/Vyr_LinuxMediaPickers.h"

#include <cairo.h>

#include <filesystem>
#include <fstream>

namespace
{

using VyrTest::Lines;
using VyrTest::NativeGame;

class NativePickerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		documents = game.Run("return system.pathForFile(nil, system.DocumentsDirectory)");
		std::ofstream(documents + "/photo.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n fake pixels", 20);
	}
	NativeGame game;
	std::string documents;
};

TEST_F(NativePickerTest, APhotoPickIsSavedToADestinationOfItsKind)
{
	game.Run("media.selectPhoto({ listener = record, destination = { baseDir = system.DocumentsDirectory, "
			 "filename = 'copy.PNG' } })");
	Vyr::LinuxImagePicker* picker = game.game.platform.GetLinuxImagePicker();
	ASSERT_NE(nullptr, picker);
	EXPECT_TRUE(picker->IsShowing());
	EXPECT_EQ(documents + "/copy.PNG", picker->GetDestination());
	picker->Pick(documents + "/photo.png");
	EXPECT_EQ(game.Events(), (Lines{"completion completed=true"}));
	EXPECT_EQ(20u, std::filesystem::file_size(documents + "/copy.PNG"));

	// A JPEG destination for a PNG file that does not decode and an unknown suffix write
	// nothing but still report the pick.
	for (const char* name : {"copy.jpeg", "copy.gif"})
	{
		game.Run(std::string("media.selectPhoto({ listener = record, destination = { baseDir = "
							 "system.DocumentsDirectory, filename = '") +
			name + "' } })");
		picker->Pick(documents + "/photo.png");
		EXPECT_EQ(game.Events(), (Lines{"completion completed=true"})) << name;
		EXPECT_FALSE(std::filesystem::exists(documents + "/" + name)) << name;
	}
	game.Run("media.selectPhoto({ listener = record })");
	picker->Cancel();
	picker->Cancel();
	EXPECT_EQ(game.Events(), (Lines{"completion completed=false"}));
}

// An 8 x 6 picture, red on the left half and blue on the right, as a PNG file.
void WritePicture(const std::string& path)
{
	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 6);
	cairo_t* cr = cairo_create(surface);
	cairo_set_source_rgb(cr, 1, 0, 0);
	cairo_rectangle(cr, 0, 0, 4, 6);
	cairo_fill(cr);
	cairo_set_source_rgb(cr, 0, 0, 1);
	cairo_rectangle(cr, 4, 0, 4, 6);
	cairo_fill(cr);
	cairo_destroy(cr);
	cairo_surface_write_to_png(surface, path.c_str());
	cairo_surface_destroy(surface);
}

std::string Head(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	char head[4] = {};
	file.read(head, sizeof(head));
	return std::string(head, size_t(file.gcount()));
}

// The decoded file's size and its pixels at the left and right ends of the middle row.
struct Decoded
{
	uint32_t width = 0;
	uint32_t height = 0;
	uint8_t left[4] = {};
	uint8_t right[4] = {};
};

Decoded Decode(const std::string& path)
{
	Decoded decoded;
	Vyr::ImageFileInfo info;
	uint8_t* pixels = Vyr::ImageDecoder::Decode(path.c_str(), info);
	if (pixels)
	{
		decoded.width = info.fWidth;
		decoded.height = info.fHeight;
		const size_t row = size_t(info.fHeight / 2) * info.fWidth * 4;
		std::copy_n(pixels + row + 4, 4, decoded.left);
		std::copy_n(pixels + row + (info.fWidth - 2) * 4, 4, decoded.right);
		free(pixels);
	}
	return decoded;
}

TEST_F(NativePickerTest, APickedPhotoBecomesTheTargetImageOrIsConvertedForItsDestination)
{
	WritePicture(documents + "/picture.png");
	game.Run("media.selectPhoto({ listener = function(e) record(e) target = e.target end })");
	Vyr::LinuxImagePicker* picker = game.game.platform.GetLinuxImagePicker();
	ASSERT_NE(nullptr, picker);
	picker->Pick(documents + "/picture.png");
	EXPECT_EQ(game.Events(), (Lines{"completion completed=true"}));
	EXPECT_EQ("8 6 true", game.Run("return target.width .. ' ' .. target.height .. ' ' .. "
								   "tostring(target.parent == display.getCurrentStage())"));

	// A PNG picked for a JPEG destination is written as JPEG, and back.
	game.Run("media.selectPhoto({ listener = record, destination = { baseDir = system.DocumentsDirectory, "
			 "filename = 'converted.JPG' } })");
	picker->Pick(documents + "/picture.png");
	EXPECT_EQ(game.Events(), (Lines{"completion completed=true"}));
	EXPECT_EQ("\xff\xd8\xff", Head(documents + "/converted.JPG").substr(0, 3));
	Decoded jpeg = Decode(documents + "/converted.JPG");
	EXPECT_EQ(8u, jpeg.width);
	EXPECT_EQ(6u, jpeg.height);
	EXPECT_GT(jpeg.left[0], 200);
	EXPECT_LT(jpeg.left[2], 60);
	EXPECT_GT(jpeg.right[2], 200);
	game.Run("media.selectPhoto({ listener = record, destination = { baseDir = system.DocumentsDirectory, "
			 "filename = 'back.png' } })");
	picker->Pick(documents + "/converted.JPG");
	EXPECT_EQ(game.Events(), (Lines{"completion completed=true"}));
	EXPECT_EQ("\x89PNG", Head(documents + "/back.png"));
	Decoded png = Decode(documents + "/back.png");
	EXPECT_EQ(8u, png.width);
	EXPECT_GT(png.left[0], 200);
	EXPECT_EQ(255, png.left[3]);
	EXPECT_GT(png.right[2], 200);
	EXPECT_FALSE(std::filesystem::exists(documents + "/back.png.partial"));

	// A picked file that is no picture gives no target and no pick.
	std::ofstream(documents + "/notes.txt") << "not a picture";
	game.Run("target = nil; media.selectPhoto({ listener = function(e) record(e) target = e.target end })");
	picker->Pick(documents + "/notes.txt");
	EXPECT_EQ(game.Events(), (Lines{"completion completed=false"}));
	EXPECT_EQ("nil", game.Run("return target"));
	EXPECT_TRUE(game.Logged("could not be read as an image"));
}

TEST_F(NativePickerTest, AVideoPickCarriesItsUrlDurationAndSize)
{
	Vyr::TestVideo clip;
	clip.frameCount = 75;
	std::string error;
	ASSERT_TRUE(Vyr::WriteTestVideo(documents + "/clip.mp4", clip, error)) << error;
	game.Run("media.captureVideo({ listener = function(e) record(e) duration, size = e.duration, e.fileSize end, "
			 "preferredQuality = 'high', preferredMaxDuration = 30 })");
	Vyr::LinuxVideoPicker* picker = game.game.platform.GetLinuxVideoPicker();
	ASSERT_NE(nullptr, picker);
	EXPECT_EQ(2, picker->GetQuality());
	EXPECT_EQ(30, picker->GetMaxDuration());
	picker->Pick(documents + "/clip.mp4");
	EXPECT_EQ(game.Events(), (Lines{"completion url=file://" + documents + "/clip.mp4 completed=true"}));
	EXPECT_EQ("2", game.Run("return duration"));
	EXPECT_EQ(std::to_string(std::filesystem::file_size(documents + "/clip.mp4")), game.Run("return size"));
	game.Run("media.selectVideo({ listener = record })");
	picker->Cancel();
	EXPECT_EQ(game.Events(), (Lines{"completion completed=false"}));
}

} // namespace

// The Linux host's pickers: shown, then answered with a file or a cancel by the test, as
// the "completion" event; a photo saved to a destination of its own kind, whatever the
// suffix's case.
#include "NativeGame.h"

#include "Vyr_TestVideoWriter.h"
#include "linux/Video/Vyr_LinuxMediaPickers.h"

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

	// A JPEG destination for a PNG file and an unknown suffix write nothing but still report the pick.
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

/*
 * Loads PNG files from a temporary folder through a running application's texture factory and
 * counts decodes to show when a file is really read. The fixture writes the files, then starts a
 * platform with the Linux image loader and a runtime on a recording renderer. Log text is gathered
 * in one string, where the tests look for warnings. Textures are shared while something holds
 * them, with images and masks kept apart. The last test reaches image loading from Lua by making
 * image sheets, and checks which mistakes raise an error and which only log.
 */
#include "DisplayFixture.h"
#include "TestImageWriter.h"

#include "linux/Image/Vyr_ImageDecoder.h"
#include "linux/Image/Vyr_LinuxImageFileBitmap.h"

#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResource.h"

#include "lauxlib.h"
#include "lua.h"

using namespace Vyr;
using namespace VyrTest;

namespace
{

// Decodes image files with the Linux loader so decodes can be counted.
class ImagePlatform : public SurfacePlatform
{
public:
	explicit ImagePlatform(const std::string& folder) :
		SurfacePlatform(folder, 320, 480, 1, nullptr)
	{
	}
	// An object comes back for any path that is not null, so getting one does not yet mean that
	// the file could be decoded.
	PlatformBitmap* CreateBitmap(const char* path, bool isMask) override
	{
		return path ? new LinuxImageFileBitmap(path, isMask, BitmapLimits()) : nullptr;
	}
};

class TextureFactoryFiles : public ::testing::Test
{
protected:
	// The order matters: main.lua must exist before the application loads, and the log sink is set
	// before the runtime is made so that messages from its start are caught too. A failed ASSERT
	// here keeps the test body from running.
	void SetUp() override
	{
		std::ofstream(fFolder.PathFor("main.lua")) << "";
		// 4 x 2 pixels of four bytes each, all 255: opaque white.
		ASSERT_TRUE(WritePng(
			fFolder.PathFor("hero.png"), 4, 2, std::vector<uint8_t>(4 * 2 * 4, 255), PngOptions()));
		Vyr_LogSetSink(&TextureFactoryFiles::Capture, this);
		fPlatform = std::make_unique<ImagePlatform>(fFolder.Path());
		fRuntime = std::make_unique<Runtime>(*fPlatform);
		fRuntime->SetDelegate(&fDelegate);
		fRuntime->SetProperty(Runtime::kLoadFromFilesProperty, true);
		fRuntime->GetDisplay().SetRendererFactory(&DisplayGame::MakeRecordingRenderer);
		Runtime::LoadParameters parameters;
		parameters.options = Runtime::kNoAudioPlayerOption;
		ASSERT_EQ(fRuntime->LoadApplication(parameters), Runtime::kMainQueued);
	}
	// The runtime was built on a reference to the platform, so it goes first. The sink points at
	// this fixture and stays until both are gone, so that their last messages still have somewhere
	// to go.
	void TearDown() override
	{
		fRuntime.reset();
		fPlatform.reset();
		Vyr_LogSetSink(nullptr, nullptr);
	}
	// Static, because the sink is a plain function with a context pointer; self is the fixture
	// given to Vyr_LogSetSink.
	static void Capture(void* self, Vyr_LogOutputMode, const char* text)
	{
		static_cast<TextureFactoryFiles*>(self)->fLog += text;
	}
	TextureFactory& Factory() { return fRuntime->GetDisplay().GetTextureFactory(); }
	SharedPtr<TextureResource> Load(const char* name, bool isMask = false)
	{
		return Factory().FindOrCreate(name, MPlatform::kResourceDirectory, 0, isMask);
	}

	TemporaryFolder fFolder;
	LoadingDelegate fDelegate;
	std::unique_ptr<ImagePlatform> fPlatform;
	std::unique_ptr<Runtime> fRuntime;
	std::string fLog;
};

} // namespace

TEST_F(TextureFactoryFiles, OneDecodePerFileWhileHeldAndAgainAfterRelease)
{
	// The counter is shared by the whole process, so the test compares differences and not
	// absolute values.
	unsigned before = ImageDecoder::DecodeCount();
	SharedPtr<TextureResource> first = Load("hero.png");
	ASSERT_TRUE(first.IsValid());
	std::vector<SharedPtr<TextureResource>> holders;
	for (int i = 0; i < 1000; ++i)
	{
		holders.push_back(Load("hero.png"));
		// Comparing the raw pointers shows that it is the very same texture and not an equal one.
		ASSERT_EQ(holders.back().operator->(), first.operator->());
	}
	EXPECT_EQ(ImageDecoder::DecodeCount(), before + 1);
	EXPECT_EQ(first->GetWidth(), 4u);
	EXPECT_EQ(first->GetName(), fFolder.PathFor("hero.png"));

	// The holders and first must all let go, or the next load would find the old texture and
	// decode nothing.
	holders.clear();
	first = SharedPtr<TextureResource>();
	// The render pass lets go of the preload queue's reference.
	fRuntime->GetDisplay().Render();
	SharedPtr<TextureResource> again = Load("hero.png");
	ASSERT_TRUE(again.IsValid());
	EXPECT_EQ(ImageDecoder::DecodeCount(), before + 2);
}

TEST_F(TextureFactoryFiles, AFileCachedAsAMaskIsStillAnImageAndTheOtherWayRound)
{
	// Both are held at once, so the later loads have two live entries for one path and must pick
	// by the mask flag.
	SharedPtr<TextureResource> mask = Load("hero.png", true);
	SharedPtr<TextureResource> image = Load("hero.png");
	ASSERT_TRUE(mask.IsValid());
	ASSERT_TRUE(image.IsValid());
	EXPECT_NE(mask.operator->(), image.operator->());
	EXPECT_EQ(Load("hero.png", true).operator->(), mask.operator->());
	EXPECT_EQ(Load("hero.png").operator->(), image.operator->());
}

TEST_F(TextureFactoryFiles, AMissingFileWarnsAndGivesNothing)
{
	EXPECT_FALSE(Load("missing.png").IsValid());
	EXPECT_NE(fLog.find("WARNING: Failed to find image 'missing.png'"), std::string::npos) << fLog;
	// A virtual texture has to be made before it can be found. Nothing was made under this name,
	// so the result is empty.
	EXPECT_FALSE(Factory().FindOrCreate("orvane://FBOgo_1", MPlatform::kVirtualTexturesDirectory, 0, false).IsValid());
}

namespace
{

// Runs chunk; returns its error message, or "" when it ran.
std::string RunChunk(lua_State* L, const std::string& chunk)
{
	if (luaL_dostring(L, chunk.c_str()) != 0)
	{
		// The message is copied before the pop, after which Lua is free to collect the string.
		std::string message = lua_tostring(L, -1);
		lua_pop(L, 1);
		return message;
	}
	return "";
}

} // namespace

TEST_F(TextureFactoryFiles, ScriptsMakeImageSheetsInAllThreeForms)
{
	// On 100 x 50 pixels a 25 x 25 grid has four columns and two rows, so 8 frames just fit and
	// the ninth in the cases below fails.
	ASSERT_TRUE(WritePng(fFolder.PathFor("sheet.png"), 100, 50, std::vector<uint8_t>(100 * 50 * 4, 9), PngOptions()));
	lua_State* L = fRuntime->L();
	// The second listed frame ends at 90 + 10 = 100 and 40 + 10 = 50, exactly on the sheet's edge,
	// which is still allowed. A missing image returns no value at all, hence the count by select.
	EXPECT_EQ(RunChunk(L, R"(
		local grid = graphics.newImageSheet("sheet.png", {width = 25, height = 25, numFrames = 8})
		assert(type(grid) == "userdata", "grid sheet")
		local list = graphics.newImageSheet("sheet.png",
			{frames = {{x = 0, y = 0, width = 10, height = 10}, {x = 90, y = 40, width = 10, height = 10}}})
		assert(type(list) == "userdata", "frame list")
		local packed = graphics.newImageSheet("sheet.png", {spriteSheetFrames = {
			{textureRect = {x = 0, y = 0, width = 20, height = 20}, spriteTrimmed = true,
			 spriteColorRect = {x = 2, y = 2}, spriteSourceSize = {width = 24, height = 24}}}})
		assert(type(packed) == "userdata", "sprite-sheet list")
		assert(select("#", graphics.newImageSheet("nothing.png", {})) == 0, "missing image")
	)"),
		"");
	EXPECT_NE(fLog.find("Failed to find image 'nothing.png'"), std::string::npos);

	struct Case
	{
		const char* chunk;
		const char* error;
	};
	const Case cases[] = {
		{"graphics.newImageSheet({}, {})", "string (filename) expected"},
		{"graphics.newImageSheet('sheet.png', 3)", "table (options) expected"},
		{"graphics.newImageSheet('sheet.png', {width = 0, height = 25, numFrames = 1})",
			"'options' table must contain valid 'width' and 'height' values"},
		{"graphics.newImageSheet('sheet.png', {width = 25, height = 25, numFrames = 9})",
			"Incorrect number of frames (w,h) = (25,25) with border (0) in texture (w,h) = (100,50). Failed after "
			"frame 8 out of 9."},
		{"graphics.newImageSheet('sheet.png', {frames = {{x = 0, y = 0, width = 5, height = 5}, 7}})",
			"element 2, i.e. options[2], was not a table."},
		{"graphics.newImageSheet('sheet.png', {spriteSheetFrames = {true}})",
			"element 1, i.e. options.frames[1], was not a table."},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.chunk);
		std::string error = RunChunk(L, c.chunk);
		EXPECT_NE(error.find(c.error), std::string::npos) << error;
	}

	// The log is emptied so that the warning found below can only come from this call. The frame
	// ends at 95 + 10 = 105, past the width of 100; that gives nil and a log line, not an error.
	fLog.clear();
	EXPECT_EQ(RunChunk(L, "assert(graphics.newImageSheet('sheet.png', {frames = {{x = 95, y = 0, width = 10, height = "
						  "10}}}) == nil)"),
		"");
	EXPECT_NE(fLog.find("lies outside the sheet"), std::string::npos) << fLog;
}

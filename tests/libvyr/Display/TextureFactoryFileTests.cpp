#include "DisplayFixture.h"
#include "TestImageWriter.h"

#include "linux/Image/Vyr_ImageDecoder.h"
#include "linux/Image/Vyr_LinuxImageFileBitmap.h"

#include "Display/Vyr_TextureFactory.h"
#include "Display/Vyr_TextureResource.h"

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
	PlatformBitmap* CreateBitmap(const char* path, bool isMask) override
	{
		return path ? new LinuxImageFileBitmap(path, isMask, BitmapLimits()) : nullptr;
	}
};

class TextureFactoryFiles : public ::testing::Test
{
protected:
	void SetUp() override
	{
		std::ofstream(fFolder.PathFor("main.lua")) << "";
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
	void TearDown() override
	{
		fRuntime.reset();
		fPlatform.reset();
		Vyr_LogSetSink(nullptr, nullptr);
	}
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
	unsigned before = ImageDecoder::DecodeCount();
	SharedPtr<TextureResource> first = Load("hero.png");
	ASSERT_TRUE(first.IsValid());
	std::vector<SharedPtr<TextureResource>> holders;
	for (int i = 0; i < 1000; ++i)
	{
		holders.push_back(Load("hero.png"));
		ASSERT_EQ(holders.back().operator->(), first.operator->());
	}
	EXPECT_EQ(ImageDecoder::DecodeCount(), before + 1);
	EXPECT_EQ(first->GetWidth(), 4u);
	EXPECT_EQ(first->GetName(), fFolder.PathFor("hero.png"));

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
	EXPECT_FALSE(Factory().FindOrCreate("orvane://FBOgo_1", MPlatform::kVirtualTexturesDirectory, 0, false).IsValid());
}

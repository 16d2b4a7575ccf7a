// Camera fills from scripts, drawn by the OpenGL ES back end from the synthetic camera
// (red grows from left to right of a frame, blue from top to bottom, green with each frame):
// the quarter-turned picture, the front camera's mirror image, one texture shared by every
// camera fill, and a new frame on every render.
#include "../../../libvyr/Display/DisplayFixture.h"
#include "../../../libvyr/Display/PixelFixture.h"

#include "Display/Paint/Vyr_Paint.h"
#include "Display/Objects/Vyr_ShapeObject.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResource.h"
#include "Renderer/GL/Vyr_GLRenderer.h"
#include "Renderer/Vyr_VideoTexture.h"
#include "linux/Camera/Vyr_LinuxGLVideoTexture.h"
#include "linux/EGL/Vyr_EGLHost.h"
#include "linux/EGL/Vyr_PbufferSurface.h"

#include "lauxlib.h"
#include "lua.h"

#include <memory>

namespace
{

constexpr int kSize = 64;

int sTexturesMade = 0;

Vyr::GPUResource* SyntheticCameraTexture(Vyr::CPUResource*)
{
	++sTexturesMade;
	return new Vyr::LinuxGLVideoTexture([](Vyr::LinuxCameraCapture::Position)
		{ return Vyr::LinuxCameraCapture::SyntheticSource(); });
}

int Channel(uint32_t rgba, int channel)
{
	return int((rgba >> (8 * channel)) & 0xFF);
}

class CameraPaintPixels : public ::testing::Test
{
protected:
	void SetUp() override
	{
		std::string reason;
		host = VyrTest::PixelHost<kSize>(reason);
		if (!host)
		{
			GTEST_SKIP() << "no OpenGL ES context: " << reason;
		}
		host->MakeCurrent();
		sTexturesMade = 0;
		Vyr::GLRenderer::SetVideoTextureFactory(&SyntheticCameraTexture);
		VyrTest::Screen screen;
		screen.width = kSize;
		screen.height = kSize;
		Vyr::EGLHost* surfaceHost = host;
		screen.makeSurface = [surfaceHost]
		{ return new Vyr::PbufferSurface(*surfaceHost, 1); };
		game = std::make_unique<VyrTest::DisplayGame>(
			"application = { content = { width = 64, height = 64 } }", screen, VyrTest::MakeGLRenderer);
		ASSERT_EQ(0, game->loadResult);
	}

	void TearDown() override
	{
		game.reset();
		Vyr::GLRenderer::SetVideoTextureFactory(nullptr);
	}

	void Run(const char* script) const
	{
		lua_State* L = game->L();
		ASSERT_EQ(0, luaL_dostring(L, script)) << lua_tostring(L, -1);
	}

	uint32_t At(int x, int y) const { return VyrTest::PixelAt(*host, kSize, x, y); }

	Vyr::EGLHost* host = nullptr;
	std::unique_ptr<VyrTest::DisplayGame> game;
};

TEST_F(CameraPaintPixels, ACameraFillShowsTheLivePictureAQuarterTurned)
{
	Run(R"(
		camera = display.newRect(32, 32, 64, 64)
		camera.fill = { type = "camera" }
	)");
	game->display().Render();
	EXPECT_EQ(1, sTexturesMade);
	// Turned clockwise: the frame's left edge (no red) runs along the top, its top edge (no
	// blue) along the right; a mirror image would put the frame's top on the left.
	const struct
	{
		int x, y;
		bool red, blue;
		const char* where;
	} corners[] = {
		{2, 2, false, true, "top left"},
		{61, 2, false, false, "top right"},
		{2, 61, true, true, "bottom left"},
		{61, 61, true, false, "bottom right"},
	};
	for (const auto& corner : corners)
	{
		const uint32_t seen = At(corner.x, corner.y);
		EXPECT_EQ(corner.red, Channel(seen, 0) > 128) << corner.where << ": " << std::hex << seen;
		EXPECT_EQ(corner.blue, Channel(seen, 2) > 128) << corner.where << ": " << std::hex << seen;
	}
	EXPECT_EQ(255, Channel(At(32, 32), 3));
}

} // namespace

TEST_F(CameraPaintPixels, EveryRenderShowsTheNewestFrame)
{
	Run(R"(
		camera = display.newRect(32, 32, 64, 64)
		camera.fill = { type = "camera" }
	)");
	int greens[3] = {};
	for (int& green : greens)
	{
		game->display().Render();
		green = Channel(At(32, 32), 1);
	}
	EXPECT_LT(greens[0], greens[1]);
	EXPECT_LT(greens[1], greens[2]);
}

TEST_F(CameraPaintPixels, CameraFillsShareOneTextureWhoseSourceTheDefaultChooses)
{
	Vyr::TextureFactory& factory = game->display().GetTextureFactory();
	Run(R"(
		left = display.newRect(16, 32, 32, 64)
		left.fill = { type = "camera" }
		right = display.newRect(48, 32, 32, 64)
		right.fill = { type = "camera" }
		assert(left.fill and right.fill, "camera fills read back as paints")
	)");
	game->display().Render();
	EXPECT_EQ(1, sTexturesMade);
	EXPECT_EQ(Vyr::kCamera, factory.GetVideoSource());
	// The back camera: the frame's left edge (no red) along the top.
	EXPECT_LT(Channel(At(16, 2), 0), 25);
	EXPECT_GT(Channel(At(16, 61), 0), 230);

	Run(R"(display.setDefault("cameraSource", "front"))");
	game->display().Render();
	EXPECT_EQ(1, sTexturesMade) << "a new source restarts the capture, not the texture";
	EXPECT_EQ(Vyr::kFrontCamera, factory.GetVideoSource());
	// The front camera's mirror image puts the frame's right edge (full red) along the top.
	EXPECT_GT(Channel(At(16, 2), 0), 230);
	EXPECT_LT(Channel(At(48, 61), 0), 25);

	Run(R"(
		left:removeSelf(); left = nil
		right:removeSelf(); right = nil
		collectgarbage()
	)");
	game->display().Render();
	game->display().Render();
	EXPECT_FALSE(factory.HasVideoTexture()) << "the camera texture goes with its last fill";

	Run(R"(
		again = display.newRect(32, 32, 64, 64)
		again.fill = { type = "camera" }
	)");
	game->display().Render();
	EXPECT_EQ(2, sTexturesMade);
	EXPECT_GT(Channel(At(32, 2), 0), 230) << "a new camera texture starts with the chosen camera";
	Run(R"(display.setDefault("cameraSource", "back"))");
	game->display().Render();
	EXPECT_LT(Channel(At(32, 2), 0), 25);
}

// Frames drawn by the OpenGL ES back end into a headless pbuffer and read back.

#include "DisplayFixture.h"

#include "Display/Vyr_ContainerObject.h"
#include "Display/Vyr_PbufferSurface.h"
#include "Display/Vyr_ShapeObject.h"
#include "Vyr_EGLHost.h"
#include "Vyr_GLRenderer.h"

namespace
{

constexpr int kSize = 64;

// One context for the process: Mesa leaks a block when its display is terminated.
Vyr::EGLHost* Host(std::string& reason)
{
	static std::string sError;
	static Vyr::EGLHost* sHost = Vyr::EGLHost::Create(kSize, kSize, sError).release();
	reason = sError;
	return sHost;
}

Vyr::Renderer* MakeGLRenderer(Vyr_Allocator* allocator, const char*, void*)
{
	return new Vyr::GLRenderer(allocator);
}

// The colour at content (x, y); read-back rows run from the bottom up.
uint32_t Pixel(Vyr::EGLHost& host, int x, int y)
{
	std::vector<unsigned char> rgba = host.ReadPixels(x, kSize - 1 - y, 1, 1);
	return uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
}

TEST(DisplayPixels, ARotatedContainerClipsItsChildAlongItsTurnedBox)
{
	std::string reason;
	Vyr::EGLHost* host = Host(reason);
	if (!host)
	{
		GTEST_SKIP() << "no OpenGL ES context: " << reason;
	}
	host->MakeCurrent();
	VyrTest::Screen screen;
	screen.width = kSize;
	screen.height = kSize;
	screen.makeSurface = [host] { return new Vyr::PbufferSurface(*host, 1); };
	VyrTest::DisplayGame game("application = { content = { width = 64, height = 64 } }", screen, MakeGLRenderer);
	ASSERT_EQ(0, game.loadResult);

	// A long thin box along the diagonal; the child covers the whole screen in red.
	auto* container = new Vyr::ContainerObject(game.allocator(), nullptr, 48, 8);
	container->Initialize(game.display());
	game.stage().Insert(-1, container, false);
	container->Translate(32, 32);
	container->Rotate(45);
	auto* child = new Vyr::ShapeObject(game.allocator(), 64, 64);
	child->SetFillColor(0xFF0000FF);
	container->Insert(-1, child, false);
	game.display().Render();

	const uint32_t kRed = 0xFF0000FF;
	const uint32_t kBlack = 0xFF000000;
	const struct
	{
		int x, y;
		uint32_t color;
		const char* where;
	} samples[] = {
		{32, 32, kRed, "centre"},
		{42, 42, kRed, "along the turned box"},
		{22, 22, kRed, "along the turned box, the other way"},
		{46, 32, kBlack, "inside the box's axis-aligned bounds, outside the box"},
		{32, 46, kBlack, "inside the box's axis-aligned bounds, outside the box"},
		{58, 58, kBlack, "past the end of the box"},
		{5, 60, kBlack, "far from the box"},
	};
	for (const auto& s : samples)
	{
		EXPECT_EQ(s.color, Pixel(*host, s.x, s.y)) << s.where << " at " << s.x << ", " << s.y;
	}
}

} // namespace

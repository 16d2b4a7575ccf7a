// Frames drawn by the OpenGL ES back end into a headless pbuffer and read back.

#include "DisplayFixture.h"
#include "PixelFixture.h"

#include "Display/Objects/Vyr_ContainerObject.h"
#include "linux/EGL/Vyr_PbufferSurface.h"
#include "ShapeFixture.h"
#include "linux/EGL/Vyr_EGLHost.h"
#include "Renderer/GL/Vyr_GLRenderer.h"

namespace
{

constexpr int kSize = 64;

using VyrTest::MakeGLRenderer;

TEST(DisplayPixels, ARotatedContainerClipsItsChildAlongItsTurnedBox)
{
	Vyr::EGLHost* host = VyrTest::CurrentPixelHost<kSize>();
	if (!host)
	{
		return;
	}
	const VyrTest::Screen screen = VyrTest::PbufferScreen(*host, kSize);
	VyrTest::DisplayGame game("application = { content = { width = 64, height = 64 } }", screen, MakeGLRenderer);
	ASSERT_EQ(0, game.loadResult);

	// A long thin box along the diagonal; the child covers the whole screen in red.
	auto* container = new Vyr::ContainerObject(game.allocator(), nullptr, 48, 8);
	container->Initialize(game.display());
	game.stage().Insert(-1, container, false);
	container->Translate(32, 32);
	container->Rotate(45);
	auto* child = new VyrTest::FilledRect(game.allocator(), 64, 64);
	child->SetFillColor(0xFF0000FF);
	container->Insert(-1, child, false);
	game.display().Render();

	using VyrTest::kBlack;
	using VyrTest::kRed;
	const VyrTest::Sample samples[] = {
		{32, 32, kRed, "centre"},
		{42, 42, kRed, "along the turned box"},
		{22, 22, kRed, "along the turned box, the other way"},
		{46, 32, kBlack, "inside the box's axis-aligned bounds, outside the box"},
		{32, 46, kBlack, "inside the box's axis-aligned bounds, outside the box"},
		{58, 58, kBlack, "past the end of the box"},
		{5, 60, kBlack, "far from the box"},
	};
	VyrTest::ExpectSamples(*host, kSize, samples, 0);
}

} // namespace

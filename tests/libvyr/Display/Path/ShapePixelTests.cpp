// Shape and line objects drawn through their paints' effects by the OpenGL ES back end:
// each kind of shape, a stroke, a gradient, a blend mode, effects with a parameter, and
// a rectangle's corner offsets.

#include "../DisplayFixture.h"
#include "../PixelFixture.h"
#include "../ShapeFixture.h"

#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderData.h"
#include "Display/Shader/Vyr_ShaderFactory.h"
#include "Display/Paint/Vyr_GradientPaint.h"
#include "Display/Objects/Vyr_LineObject.h"
#include "Display/Geometry/Vyr_ShapePath.h"
#include "Display/Geometry/Vyr_TesselatorPolygon.h"
#include "Display/Geometry/Vyr_TesselatorRect.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "linux/EGL/Vyr_EGLHost.h"
#include "linux/EGL/Vyr_PbufferSurface.h"
#include "Renderer/Vyr_ShaderResource.h"

#include <cstdlib>
#include <memory>

namespace
{

using VyrTest::kBlack;
using VyrTest::kBlue;
using VyrTest::kGreen;
using VyrTest::kRed;
using VyrTest::kWhite;
using VyrTest::kYellow;
using VyrTest::Near;
using VyrTest::Sample;

constexpr int kSize = 64;

class ShapePixels : public ::testing::Test
{
protected:
	void SetUp() override
	{
		host = VyrTest::CurrentPixelHost<kSize>();
		if (!host)
		{
			return;
		}
		const VyrTest::Screen screen = VyrTest::PbufferScreen(*host, kSize);
		game = std::make_unique<VyrTest::DisplayGame>("application = { content = { width = 64, height = 64 } }", screen, VyrTest::MakeGLRenderer);
		ASSERT_EQ(0, game->loadResult);
	}

	// Colour paints over the factory's white texture, as scripts get them.
	Vyr::Paint* Colour(uint32_t rgba) const
	{
		return Vyr::Paint::NewColor(game->display().GetTextureFactory().GetDefault(), rgba);
	}

	template <class T>
	T* Place(T* object, float x, float y) const
	{
		game->stage().Insert(-1, object, false);
		object->Translate(x, y);
		return object;
	}

	Vyr::Shader* Effect(const char* name) const
	{
		return game->display().GetShaderFactory()->NewShader(Vyr::ShaderResource::kFilter, name);
	}

	void Check(const Sample* samples, size_t count, int tolerance = 0) const
	{
		game->display().Render();
		VyrTest::ExpectSamples(*host, kSize, samples, count, tolerance);
	}

	Vyr::EGLHost* host = nullptr;
	std::unique_ptr<VyrTest::DisplayGame> game;
};

TEST_F(ShapePixels, EachKindOfShapeAndALine)
{
	// A red 20 x 10 rectangle with a green stroke 2 wide outside it, at (14, 10).
	Vyr::RectObject* rect = Place(Vyr::RectObject::NewRect(game->allocator(), 20, 10), 14, 10);
	rect->SetFill(Colour(kRed));
	rect->SetStroke(Colour(kGreen));
	rect->SetOuterStrokeWidth(2);
	// A blue circle of radius 8 at (46, 12).
	auto* circle = Place(new Vyr::ShapeObject(game->allocator(), Vyr::ShapePath::NewCircle(game->allocator(), 8)), 46, 12);
	circle->SetFill(Colour(kBlue));
	// A green 24 x 12 rounded rectangle of corner radius 5 at (16, 36).
	auto* rounded = Place(new Vyr::ShapeObject(game->allocator(), Vyr::ShapePath::NewRoundedRect(game->allocator(), 24, 12, 5)), 16, 36);
	rounded->SetFill(Colour(kGreen));
	// A white triangle pointing down at (46, 40).
	Vyr::ShapePath* triangle = Vyr::ShapePath::NewPolygon(game->allocator());
	auto* points = static_cast<Vyr::TesselatorPolygon*>(triangle->GetTesselator());
	for (const Vyr::Vertex2 point : {Vyr::Vertex2{-10, -8}, Vyr::Vertex2{10, -8}, Vyr::Vertex2{0, 8}})
	{
		points->GetPoints().Append(point);
	}
	auto* polygon = Place(new Vyr::ShapeObject(game->allocator(), triangle), 46, 40);
	polygon->SetFill(Colour(kWhite));
	// A red line 4 wide from (4, 58) to (60, 58), then up to (60, 50).
	Vyr::LineObject* line = Vyr::LineObject::NewLine(game->allocator(), 4, 58, 60, 58);
	game->stage().Insert(-1, line, false);
	line->SetStroke(Colour(kRed));
	line->SetStrokeWidth(4);
	line->Append(60, 46);

	const Sample samples[] = {
		{14, 10, kRed, "rectangle centre"},
		{23, 14, kRed, "rectangle, inside its corner"},
		{25, 10, kGreen, "rectangle's stroke, right"},
		{14, 4, kGreen, "rectangle's stroke, top"},
		{28, 10, kBlack, "past the stroke"},
		{46, 12, kBlue, "circle centre"},
		{46, 5, kBlue, "circle, inside its rim"},
		{53, 19, kBlack, "outside the circle, inside its box"},
		{16, 36, kGreen, "rounded rectangle centre"},
		{4, 30, kBlack, "rounded rectangle's cut corner"},
		{46, 34, kWhite, "triangle, wide top"},
		{46, 46, kWhite, "triangle, near its tip"},
		{38, 46, kBlack, "beside the triangle's tip"},
		{30, 58, kRed, "line, first segment"},
		{60, 50, kRed, "line, appended segment"},
		{30, 54, kBlack, "above the line"},
	};
	Check(samples, std::size(samples));
}

TEST_F(ShapePixels, GradientBlendAndEffects)
{
	Vyr::TextureFactory& factory = game->display().GetTextureFactory();
	// Red at the top, blue at the bottom: a 16 x 32 gradient at (8, 16).
	auto* ramp = Place(Vyr::RectObject::NewRect(game->allocator(), 16, 32), 8, 16);
	ramp->SetFill(Vyr::GradientPaint::New(factory, kRed, kBlue, Vyr::GradientPaint::kDown, 0));
	// The same ramp in grey through the grayscale effect, at (26, 16).
	auto* grey = Place(Vyr::RectObject::NewRect(game->allocator(), 16, 32), 26, 16);
	grey->SetFill(Vyr::GradientPaint::New(factory, kRed, kBlue, Vyr::GradientPaint::kDown, 0));
	grey->GetFill()->SetEffect(Effect("grayscale"));
	// Black brightened by half through the brightness effect's intensity, at (46, 8).
	auto* bright = Place(Vyr::RectObject::NewRect(game->allocator(), 12, 12), 46, 8);
	bright->SetFill(Vyr::GradientPaint::New(factory, kBlack, kBlack, Vyr::GradientPaint::kDown, 0));
	Vyr::Shader* brightness = Effect("brightness");
	ASSERT_NE(nullptr, brightness);
	bright->GetFill()->SetEffect(brightness);
	brightness->GetData()->SetVertexValue(0, 0.5f);
	// Green under a red square added onto it makes yellow, at (52, 48).
	auto* under = Place(Vyr::RectObject::NewRect(game->allocator(), 20, 20), 52, 48);
	under->SetFill(Colour(kGreen));
	auto* added = Place(Vyr::RectObject::NewRect(game->allocator(), 10, 10), 52, 48);
	added->SetFill(Colour(kRed));
	added->SetBlend(Vyr::RenderTypes::kAdditive);

	const Sample samples[] = {
		{8, 0, kRed, "gradient top"},
		{8, 31, kBlue, "gradient bottom"},
		{8, 16, 0xFF7F007F, "gradient middle"},
		{26, 0, 0xFF363636, "grey of red"},
		{26, 31, 0xFF121212, "grey of blue"},
		{46, 8, 0xFF808080, "brightened black"},
		{52, 48, kYellow, "added red over green"},
		{60, 48, kGreen, "green beside the added square"},
	};
	Check(samples, std::size(samples), 6);
}

TEST_F(ShapePixels, CornerOffsetsMoveTheCorners)
{
	// A white 20 x 20 square at (32, 32) whose top-left corner is pulled 10 further left
	// and whose bottom-right corner is pushed 10 further right.
	Vyr::RectObject* rect = Place(Vyr::RectObject::NewRect(game->allocator(), 20, 20), 32, 32);
	rect->SetFill(Colour(kWhite));
	Vyr::TesselatorRect& corners = *rect->GetRectPath().GetRectTesselator();
	corners.SetCornerOffset(Vyr::TesselatorRect::kX1, -10);
	corners.SetCornerOffset(Vyr::TesselatorRect::kX3, 10);
	rect->Invalidate(0x91);
	rect->GetRectPath().Invalidate(0xC4);

	const Sample samples[] = {
		{14, 23, kWhite, "beyond the left side, under the pulled corner"},
		{50, 41, kWhite, "beyond the right side, over the pushed corner"},
		{14, 41, kBlack, "beyond the bottom-left corner, which stayed"},
		{50, 23, kBlack, "beyond the top-right corner, which stayed"},
		{32, 32, kWhite, "centre"},
	};
	Check(samples, std::size(samples));
}

} // namespace

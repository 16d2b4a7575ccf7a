// Shape paths drawn by the OpenGL ES back end: a filled and stroked circle, a rounded
// rectangle and a concave polygon, their geometry written in content space through the stage matrix.

#include "../DisplayFixture.h"
#include "../PixelFixture.h"

#include "Display/Paint/Vyr_Paint.h"
#include "Display/Geometry/Vyr_ShapePath.h"
#include "Display/Geometry/Vyr_TesselatorPolygon.h"
#include "linux/EGL/Vyr_EGLHost.h"
#include "linux/EGL/Vyr_PbufferSurface.h"
#include "Renderer/Vyr_Renderer.h"

namespace
{

using VyrTest::kBlack;
using VyrTest::kGreen;
using VyrTest::kRed;

constexpr int kSize = 64;

// The least drawable over a shape path: fill and stroke in the colour program.
class PathObject : public Vyr::DisplayObject
{
public:
	PathObject(Vyr_Allocator* allocator, Vyr::ShapePath* path) :
		Vyr::DisplayObject(allocator),
		fPath(path)
	{
		fPath->SetObserver(this);
	}
	~PathObject() override { delete fPath; }

	void Prepare(const Vyr::Display& display) override
	{
		Vyr::DisplayObject::Prepare(display);
		if (!ShouldUpdate())
		{
			return;
		}
		fFill.fProgram = display.GetColorProgram();
		fStroke.fProgram = display.GetColorProgram();
		fPath->SetStrokeData(&fStroke);
		if (IsDirty(kGeometryFlag | kStageMatrixFlag))
		{
			fPath->Invalidate(Vyr::ClosedPath::kFill | Vyr::ClosedPath::kStroke);
		}
		fPath->Update(fFill, GetStageMatrix());
		fPath->UpdatePaint(fFill);
		fPath->UpdateColor(fFill, GetCumulativeAlpha());
		fPath->SetStrokeData(nullptr);
		ClearDirty(kGeometryFlag | kPaintFlag | kColorFlag | kProgramFlag | kStageMatrixFlag);
	}
	void Draw(Vyr::Renderer& renderer) const override
	{
		if (!ShouldDraw())
		{
			return;
		}
		if (fPath->HasFill())
		{
			renderer.Insert(&fFill);
		}
		if (fPath->HasStroke())
		{
			renderer.Insert(&fStroke);
		}
	}
	void GetSelfBounds(Vyr::Rect& rect) const override { fPath->GetSelfBounds(rect); }

	Vyr::ShapePath* fPath;
	Vyr::RenderData fFill;
	Vyr::RenderData fStroke;
};

Vyr::Paint* Colour(uint32_t rgba)
{
	return Vyr::Paint::NewColor(Vyr::SharedPtr<Vyr::TextureResource>(), rgba);
}

TEST(PathPixels, CircleFillAndStrokeAndAConcavePolygon)
{
	Vyr::EGLHost* host = VyrTest::CurrentPixelHost<kSize>();
	if (!host)
	{
		return;
	}
	const VyrTest::Screen screen = VyrTest::PbufferScreen(*host, kSize);
	VyrTest::DisplayGame game("application = { content = { width = 64, height = 64 } }", screen, VyrTest::MakeGLRenderer);
	ASSERT_EQ(0, game.loadResult);

	// A red circle of radius 12 with a green ring 4 wide outside it, centred at (20, 20).
	Vyr::ShapePath* circlePath = Vyr::ShapePath::NewCircle(game.allocator(), 12);
	circlePath->SetFill(Colour(kRed));
	circlePath->SetStroke(Colour(kGreen));
	circlePath->SetOuterStrokeWidth(4);
	auto* circle = new PathObject(game.allocator(), circlePath);
	game.stage().Insert(-1, circle, false);
	circle->Translate(20, 20);

	// A green "V" notched from the top, given clockwise on screen, centred at (44, 44).
	Vyr::ShapePath* polygonPath = Vyr::ShapePath::NewPolygon(game.allocator());
	auto* tesselator = static_cast<Vyr::TesselatorPolygon*>(polygonPath->GetTesselator());
	for (const Vyr::Vertex2 point : {Vyr::Vertex2{-16, -16}, Vyr::Vertex2{0, 8}, Vyr::Vertex2{16, -16}, Vyr::Vertex2{16, 16}, Vyr::Vertex2{-16, 16}})
	{
		tesselator->GetPoints().Append(point);
	}
	polygonPath->SetFill(Colour(kGreen));
	auto* polygon = new PathObject(game.allocator(), polygonPath);
	game.stage().Insert(-1, polygon, false);
	polygon->Translate(44, 44);
	// A red 24 x 12 rounded rectangle with corners of radius 5, centred at (50, 10).
	auto* rounded = new PathObject(game.allocator(), Vyr::ShapePath::NewRoundedRect(game.allocator(), 24, 12, 5));
	rounded->fPath->SetFill(Colour(kRed));
	game.stage().Insert(-1, rounded, false);
	rounded->Translate(50, 10);
	game.display().Render();

	const VyrTest::Sample samples[] = {
		{20, 20, kRed, "circle centre"},
		{20, 10, kRed, "inside the rim"},
		{20 + 14, 20, kGreen, "in the ring"},
		{20, 20 - 14, kGreen, "in the ring, above"},
		{20 + 17, 20 + 1, kBlack, "past the ring"},
		{20 + 12, 20 + 12, kBlack, "outside the circle, inside its box"},
		{50, 10, kRed, "rounded rect centre"},
		{61, 10, kRed, "rounded rect, right band"},
		{50, 15, kRed, "rounded rect, bottom band"},
		{40, 7, kRed, "rounded rect, inside its top-left corner arc"},
		{61, 15, kBlack, "rounded rect, cut off at its bottom-right corner"},
		{38, 4, kBlack, "rounded rect, cut off at its top-left corner"},
		{44, 40, kBlack, "in the polygon's notch"},
		{44, 56, kGreen, "below the notch"},
		{29, 34, kGreen, "upper left arm"},
		{59, 34, kGreen, "upper right arm"},
	};
	VyrTest::ExpectSamples(*host, kSize, samples, 0);
}

} // namespace

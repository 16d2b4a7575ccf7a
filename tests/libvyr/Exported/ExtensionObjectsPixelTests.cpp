// Each of the fifteen kinds made by the test plug-in and drawn once in a frame of the
// OpenGL ES back end: every one runs its draw callback and shows where the plain kind would.

#include "../Display/PixelFixture.h"
#include "ExtensionObjectsFixture.h"

#include "Display/Paint/Vyr_BufferBitmap.h"

#include <cstring>
#include <fstream>

namespace
{

constexpr int kSize = 160;

// Cells of 40 x 40; the script puts one object in each, centred.
struct Cell
{
	const char* kind;
	const char* script;
	enum Check
	{
		kCentre, // the object's colour in the middle of the cell
		kAnything, // some pixel of the cell that is not the stage's black
		kDrawOnly, // nothing to see: the draw callback ran
	} check;
};

// Whether any pixel of the 40 x 40 cell at (x, y) is not black.
bool CellShowsSomething(Vyr::EGLHost& host, int x, int y)
{
	std::vector<unsigned char> rgba = host.ReadPixels(x, kSize - y - 40, 40, 40);
	for (size_t i = 0; i < rgba.size(); i += 4)
	{
		if (rgba[i] > 40 || rgba[i + 1] > 40 || rgba[i + 2] > 40)
		{
			return true;
		}
	}
	return false;
}

TEST(ExtensionObjectPixels, EveryKindDrawsWhereThePlainKindWould)
{
	Vyr::EGLHost* host = VyrTest::CurrentPixelHost<kSize>();
	if (!host)
	{
		return;
	}
	VyrTest::ObjectsGame game(VyrTest::PbufferScreen(*host, kSize), VyrTest::MakeGLRenderer,
		"application = { content = { width = 160, height = 160 } }");
	ASSERT_EQ(0, game.game.loadResult);
	// Every image file is a white 4 x 4 square.
	game.game.platform->makeBitmap = [](const char*, bool) -> Vyr::PlatformBitmap*
	{
		auto* bitmap = new Vyr::BufferBitmap(nullptr, 4, 4, Vyr::PlatformBitmap::kRGBA);
		std::memset(bitmap->WriteAccess(), 0xFF, 4 * 4 * 4);
		return bitmap;
	};
	std::ofstream(game.game.PathFor("white.png")) << "image";
	ASSERT_EQ("", game.Run("display.setDefault('anchorX', 0.5)\nlocal w = display.newRect(0, 0, 1, 1)\nw:removeSelf()"));

	VyrTest::MethodList list{kOrvaneObjectsMethodDraw};
	game.Use(list);
	const Cell cells[] = {
		{"circle", "o = pushCircle(20, 20, 15)", Cell::kCentre},
		{"container", "o = pushContainer(30, 30) o.x, o.y = 60, 20 display.newRect(o, 0, 0, 60, 60)", Cell::kCentre},
		// The test platform's text is a blank mask: texts show nothing, plain or not.
		{"embossed text", "o = pushEmbossedText('WW', 100, 20, native.systemFont, 28)", Cell::kDrawOnly},
		{"emitter", "o = pushEmitter({ textureFileName = 'white.png', maxParticles = 20, particleLifespan = 0.5, "
					"duration = -1, startParticleSize = 12, finishParticleSize = 12, emitterType = 0, "
					"startColorRed = 1, startColorGreen = 1, startColorBlue = 1, startColorAlpha = 1, "
					"finishColorRed = 1, finishColorGreen = 1, finishColorBlue = 1, finishColorAlpha = 1 }) "
					"o.x, o.y = 140, 20",
			Cell::kDrawOnly}, // its particles come with frame time, which these frames lack
		{"group", "o = pushGroup() o.x, o.y = 20, 60 display.newRect(o, 0, 0, 20, 20)", Cell::kCentre},
		{"image", "o = pushImage('white.png', 60, 60)", Cell::kCentre},
		{"image rectangle", "o = pushImageRect('white.png', 20, 20) o.x, o.y = 100, 60", Cell::kCentre},
		{"line", "o = pushLine(125, 45, 155, 75) o.strokeWidth = 6", Cell::kCentre},
		{"mesh", "o = pushMesh({ x = 20, y = 100, mode = 'triangles', vertices = { -15,-15, 15,-15, -15,15, 15,-15, 15,15, -15,15 } })", Cell::kCentre},
		{"polygon", "o = pushPolygon(60, 100, { -15,-15, 15,-15, 15,15, -15,15 })", Cell::kCentre},
		{"rectangle", "o = pushRect(100, 100, 30, 30)", Cell::kCentre},
		{"rounded rectangle", "o = pushRoundedRect(140, 100, 30, 30, 6)", Cell::kCentre},
		// Its own group is out of the script's reach: it shows its clear colour.
		{"snapshot", "o = pushSnapshot(30, 30) o.x, o.y = 20, 140", Cell::kDrawOnly},
		{"sprite", "local sheet = graphics.newImageSheet('white.png', { width = 4, height = 4, numFrames = 1 }) "
				   "o = pushSprite(sheet, { name = 'all', start = 1, count = 1 }) o.x, o.y = 60, 140 o:scale(6, 6)",
			Cell::kCentre},
		{"text", "o = pushText('WW', 100, 140, native.systemFont, 28)", Cell::kDrawOnly},
	};
	for (const Cell& cell : cells)
	{
		ASSERT_EQ("", game.Run(cell.script)) << cell.kind;
		ASSERT_EQ(1, game.lastResult) << cell.kind;
		// Groups show their child's colour; the emitter's particles are white.
		ASSERT_EQ("", game.Run("local t = o.numChildren and o[1] or o\n"
							   "if t.setFillColor then t:setFillColor(1, 1, 0) end\n"
							   "if t.setStrokeColor then t:setStrokeColor(1, 1, 0) end"))
			<< cell.kind;
	}
	(*game.game.runtime)();
	game.Trace();
	game.game.display().Render();
	const std::string trace = game.Trace();
	int draws = 0;
	for (size_t at = trace.find("Draw<"); at != std::string::npos; at = trace.find("Draw<", at + 1))
	{
		++draws;
	}
	EXPECT_EQ(15, draws) << trace;
	EXPECT_EQ(std::string::npos, trace.find("without-renderer")) << trace;
	for (size_t i = 0; i < sizeof(cells) / sizeof(cells[0]); ++i)
	{
		const int x = 40 * int(i % 4);
		const int y = 40 * int(i / 4);
		if (cells[i].check == Cell::kCentre)
		{
			EXPECT_TRUE(VyrTest::Near(VyrTest::kYellow, VyrTest::PixelAt(*host, kSize, x + 20, y + 20), 8)) << cells[i].kind;
		}
		else if (cells[i].check == Cell::kAnything)
		{
			EXPECT_TRUE(CellShowsSomething(*host, x, y)) << cells[i].kind;
		}
	}
}

} // namespace

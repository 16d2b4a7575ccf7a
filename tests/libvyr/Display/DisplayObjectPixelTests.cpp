// Containers, snapshots and meshes made by scripts, in frames of the OpenGL ES back end:
// each script draws and a few pixels are compared with what it should have drawn.

#include "DisplayFixture.h"
#include "PixelFixture.h"

#include "Display/Paint/Vyr_BufferBitmap.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_EmitterObject.h"
#include "linux/EGL/Vyr_EGLHost.h"
#include "linux/EGL/Vyr_PbufferSurface.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>
#include <fstream>
#include <memory>

namespace
{

using VyrTest::kBlack;
using VyrTest::kBlue;
using VyrTest::kGreen;
using VyrTest::kMagenta;
using VyrTest::kRed;
using VyrTest::kYellow;
using VyrTest::Sample;

// Draws scripted display objects through the OpenGL ES renderer on a 64 x 64 surface and samples
// single pixels. The content has the same size as the surface, so one content unit is one pixel
// and sample positions can be worked out from the script. A test runs a Lua chunk, renders with
// Frame() and compares with Expect(), often several times in one game; later steps rely on what
// earlier ones left on the stage or in a snapshot's texture. Image files are supplied by the
// fixture's own bitmap maker.
constexpr int kSize = 64;


class ObjectPixels : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fHost = VyrTest::CurrentPixelHost<kSize>();
		// Without a host there is nothing to draw on and fGame stays null, so no code that uses
		// the game may run in that case.
		if (!fHost)
		{
			return;
		}
		const VyrTest::Screen screen = VyrTest::PbufferScreen(*fHost, kSize);
		fGame = std::make_unique<VyrTest::DisplayGame>(
			"application = { content = { width = 64, height = 64 } }", screen, VyrTest::MakeGLRenderer);
		ASSERT_EQ(0, fGame->loadResult);
		// "sheet.png" is four 8 x 8 frames, red, green, blue and yellow; every other image
		// file is a white 4 x 4 square.
		fGame->platform->makeBitmap = [](const char* path, bool) -> Vyr::PlatformBitmap*
		{
			if (std::strstr(path, "sheet.png"))
			{
				auto* sheet = new Vyr::BufferBitmap(nullptr, 32, 8, Vyr::PlatformBitmap::kRGBA);
				const uint32_t bands[4] = {kRed, kGreen, kBlue, kYellow};
				auto* texels = reinterpret_cast<uint32_t*>(sheet->WriteAccess());
				for (int i = 0; i < 32 * 8; ++i)
				{
					// The remainder gives the column and the division by 8 its band: texel 50 is
					// in column 18, band 2, which is blue. Every row therefore has the same four
					// bands.
					texels[i] = bands[(i % 32) / 8];
				}
				return sheet;
			}
			auto* bitmap = new Vyr::BufferBitmap(nullptr, 4, 4, Vyr::PlatformBitmap::kRGBA);
			// Sixteen pixels of four bytes each, all opaque white, so a tint such as a particle's
			// colour shows unchanged.
			std::memset(bitmap->WriteAccess(), 0xFF, 4 * 4 * 4);
			return bitmap;
		};
		// These files hold no picture, only a word of text; the pixels come from makeBitmap above.
		std::ofstream(fGame->PathFor("sheet.png")) << "image";
		std::ofstream(fGame->PathFor("spark.png")) << "image";
	}

	void Run(const char* script)
	{
		lua_State* L = fGame->L();
		// Failing here returns from Run() only; the rest of the test still executes.
		ASSERT_EQ(0, luaL_dostring(L, script)) << lua_tostring(L, -1);
	}

	// Renders without running a runtime frame, so nothing is advanced by a frame event; the
	// emitter test steps its particles by hand.
	void Frame() { fGame->display().Render(); }

	// Taking the array by reference lets the sample count be deduced, so the tables need no
	// separate length.
	template <size_t N>
	void Expect(const Sample (&samples)[N], const char* when)
	{
		VyrTest::ExpectSamples(*fHost, kSize, samples, 3, std::string(when) + ": ");
	}

	Vyr::EGLHost* fHost = nullptr;
	std::unique_ptr<VyrTest::DisplayGame> fGame;
};

TEST_F(ObjectPixels, AContainerClipsItsChildrenAlsoWhenTurned)
{
	// The child is 60 units wide in a box of 20, so without clipping it would cover 2 to 62 and
	// paint every sample just outside the box red. The second container has no width and must hide
	// its child completely.
	Run(R"(
		local c = display.newContainer(20, 20)
		c.x, c.y = 32, 32
		local r = display.newRect(c, 0, 0, 60, 60)
		r:setFillColor(1, 0, 0)
		local empty = display.newContainer(0, 20)
		display.newRect(empty, 5, 5, 10, 10)
		container = c
	)");
	Frame();
	// The box runs from 22 to 42: the pixels on either side of each edge differ in full.
	const Sample straight[] = {
		{32, 32, kRed, "inside the box"},
		{22, 22, kRed, "the box's top-left pixel"},
		{41, 41, kRed, "the box's bottom-right pixel"},
		{21, 32, kBlack, "the pixel left of the box"},
		{42, 32, kBlack, "the pixel right of the box"},
		{32, 21, kBlack, "the pixel above the box"},
		{32, 42, kBlack, "the pixel below the box"},
		{8, 8, kBlack, "where the zero-width container's child would be"},
	};
	Expect(straight, "straight");
	// Turned, the box is a diamond reaching 14.1 from the centre along the axes; the samples
	// lie a pixel and a bit inside and outside its edges.
	Run("container.rotation = 45");
	Frame();
	// With the box turned by 45 degrees, a pixel is inside when its horizontal and vertical
	// distances from the centre add up to less than 14.1. Pixel (20, 32) has 11.5 + 0.5 = 12 and
	// is inside; (16, 32) has 15.5 + 0.5 = 16 and is not.
	const Sample turned[] = {
		{32, 32, kRed, "centre"},
		{20, 32, kRed, "inside the left corner"},
		{43, 32, kRed, "inside the right corner"},
		{32, 20, kRed, "inside the top corner"},
		{16, 32, kBlack, "outside the left corner"},
		{47, 32, kBlack, "outside the right corner"},
		{32, 47, kBlack, "outside the bottom corner"},
		{21, 21, kBlack, "a corner cut by the turn"},
	};
	Expect(turned, "turned by 45 degrees");
}

TEST_F(ObjectPixels, ASnapshotRendersItsGroupAndCanvasByMode)
{
	// The snapshot covers 16 to 48 on the screen, and its children are placed from its centre, so
	// the 8 x 8 rectangle at 0, 0 fills 28 to 36. The area around it shows the clear colour.
	Run(R"(
		local s = display.newSnapshot(32, 32)
		s.x, s.y = 32, 32
		s.clearColor = { 0, 0, 1 }
		local g = display.newRect(0, 0, 8, 8)
		g:setFillColor(0, 1, 0)
		s.group:insert(g)
		snapshot = s
	)");
	Frame();
	const Sample first[] = {
		{32, 32, kGreen, "the group's rectangle, rendered without an invalidate"},
		{20, 20, kBlue, "the clear colour"},
		{8, 8, kBlack, "outside the snapshot"},
	};
	Expect(first, "first frame");

	// Discard: the canvas paints over the texture and its objects go.
	Run(R"(
		snapshot.canvasMode = "discard"
		local c = display.newRect(-10, -10, 6, 6)
		c:setFillColor(1, 0, 0)
		snapshot.canvas:insert(c)
		snapshot:invalidate("canvas")
	)");
	Frame();
	// The stroke at -10, -10 appears at 32 - 10 = 22. Invalidating only the canvas neither clears
	// the texture nor loses the group's earlier drawing.
	const Sample canvas[] = {
		{22, 22, kRed, "the canvas stroke"},
		{32, 32, kGreen, "the group's rectangle kept"},
	};
	Expect(canvas, "after a canvas draw");
	// The asserts come after the frame because the canvas children are discarded when the canvas
	// is rendered, not when it is invalidated.
	Run(R"(
		assert(snapshot.canvas.numChildren == 0, "discarded canvas children leave")
		assert(snapshot.group.numChildren == 1, "the group keeps its child")
		local c = display.newRect(10, 10, 6, 6)
		c:setFillColor(1, 1, 0)
		snapshot.canvas:insert(c)
		snapshot:invalidate("canvas")
	)");
	Frame();
	// The first stroke's object has already gone, so its red can only come from the texture kept
	// between the two draws.
	const Sample twice[] = {
		{22, 22, kRed, "the first canvas stroke kept"},
		{42, 42, kYellow, "the second canvas stroke"},
	};
	Expect(twice, "after a second canvas draw");

	// A full invalidate clears and redraws the group only.
	Run("snapshot:invalidate()");
	Frame();
	const Sample cleared[] = {
		{22, 22, kBlue, "the canvas strokes cleared"},
		{32, 32, kGreen, "the group's rectangle"},
	};
	Expect(cleared, "after a full invalidate");

	// Append: canvas objects move into the group and are drawn again by the next full render.
	Run(R"(
		snapshot.canvasMode = "append"
		local c = display.newRect(10, -10, 6, 6)
		c:setFillColor(1, 0, 1)
		snapshot.canvas:insert(c)
		snapshot:invalidate("canvas")
	)");
	Frame();
	// The count is 2 because the green rectangle was there already. The full invalidate that
	// follows clears the texture, so magenta seen afterwards must have been redrawn from the
	// group.
	Run(R"(
		assert(snapshot.group.numChildren == 2, "appended canvas child in the group")
		snapshot:invalidate()
	)");
	Frame();
	const Sample appended[] = {
		{42, 22, kMagenta, "the appended rectangle redrawn"},
		{32, 32, kGreen, "the group's rectangle"},
	};
	Expect(appended, "after an append and a full invalidate");
}

TEST_F(ObjectPixels, MeshesDrawInEveryMode)
{
	// A mesh is placed by the centre of its vertices' bounds: 0 to 20 around 16 becomes 6 to 26.
	// Indices count from 1. The fan starts with its middle point and repeats the first corner at
	// the end, which closes the square. The line meshes are 2 high, so centring them on 61.5 puts
	// their rows at 60.5 and 62.5, which are pixel centres.
	Run(R"(
		local function mesh(x, y, options, r, g, b)
			local m = display.newMesh(x, y, options)
			m:setFillColor(r, g, b)
			return m
		end
		mesh(16, 16, { mode = "triangles", vertices = { 0, 0, 20, 0, 0, 20 } }, 1, 0, 0)
		mesh(48, 16, { mode = "indexed", vertices = { 0, 0, 20, 0, 20, 20, 0, 20 }, indices = { 1, 2, 3, 1, 3, 4 } }, 0, 1, 0)
		mesh(16, 48, { mode = "strip", vertices = { 0, 0, 20, 0, 0, 20, 20, 20 } }, 0, 0, 1)
		mesh(48, 48, { mode = "fan", vertices = { 10, 10, 0, 0, 20, 0, 20, 20, 0, 20, 0, 0 } }, 1, 1, 0)
		-- One-pixel lines along pixel centres: rows 60 and 62.
		mesh(16, 61.5, { mode = "lines", vertices = { 0, 0, 20, 0, 0, 2, 20, 2 } }, 1, 0, 1)
		mesh(48, 61.5, { mode = "lineLoop", vertices = { 0, 0, 20, 0, 20, 2, 0, 2 } }, 0, 1, 0)
	)");
	Frame();
	// The triangle's long side runs from (26, 6) to (6, 26), where x + y is 32, so (12, 12) lies
	// inside it and (22, 22) beyond it. The black samples in rows 61 show that lines are drawn as
	// lines and not filled.
	const Sample samples[] = {
		{12, 12, kRed, "inside the triangle"},
		{22, 22, kBlack, "beyond the triangle's long side"},
		{52, 20, kGreen, "indexed square"},
		{42, 10, kGreen, "indexed square's other triangle"},
		{20, 52, kBlue, "strip square"},
		{52, 52, kYellow, "fan square"},
		{32, 32, kBlack, "between the meshes"},
		{16, 60, kMagenta, "the first of two lines"},
		{16, 61, kBlack, "between the lines"},
		{16, 62, kMagenta, "the second line"},
		{48, 60, kGreen, "the loop's top"},
		{48, 61, kBlack, "inside the loop"},
	};
	Expect(samples, "six meshes");
}

TEST_F(ObjectPixels, AnEmittersParticlesAreTexturedColouredQuads)
{
	lua_State* L = fGame->L();
	ASSERT_EQ(0, luaL_dostring(L, R"(
		local e = display.newEmitter({ textureFileName = "spark.png", maxParticles = 20, particleLifespan = 10,
			duration = -1, startParticleSize = 12, finishParticleSize = 12, startColorRed = 1, startColorAlpha = 1,
			finishColorRed = 1, finishColorAlpha = 1, blendFuncSource = 1, blendFuncDestination = 771 })
		e.x, e.y = 20, 20
		local turned = display.newEmitter({ textureFileName = "spark.png", maxParticles = 20, particleLifespan = 10,
			duration = -1, startParticleSize = 12, finishParticleSize = 12, startColorGreen = 1, startColorAlpha = 1,
			finishColorGreen = 1, finishColorAlpha = 1, blendFuncSource = 1, blendFuncDestination = 771,
			emitterMapping = "rescale" })
		turned.x, turned.y = 44, 44
		turned.xScale = 2
		return e, turned
	)")) << lua_tostring(L, -1);
	// The chunk returned the plain emitter first, so the rescaled one is on top at -1. The cast
	// relies on both values coming from newEmitter.
	auto* turned = static_cast<Vyr::EmitterObject*>(Vyr::LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, -1));
	auto* plain = static_cast<Vyr::EmitterObject*>(Vyr::LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, -2));
	lua_pop(L, 2);
	ASSERT_TRUE(plain && turned);
	// One transform pass places the emitters, then one step emits one particle each.
	Frame();
	// Twenty particles over a lifespan of 10 come to one every 0.5, so a step of 0.6 is long
	// enough for one particle and too short for a second.
	plain->Step(0.6f);
	turned->Step(0.6f);
	ASSERT_EQ(1, plain->GetLiveCount());
	Frame();
	// The plain particle is 12 wide around 20, from 14 to 26. The rescaled one follows its
	// emitter's xScale of 2, from 32 to 56 across, but stays 38 to 50 down.
	const Sample samples[] = {
		{20, 20, kRed, "the particle at the emitter"},
		{15, 20, kRed, "inside its 12-pixel square"},
		{28, 20, kBlack, "beside it"},
		{34, 44, kGreen, "the rescaled particle, twice as wide"},
		{44, 36, kBlack, "but not taller"},
	};
	Expect(samples, "emitters");
}

TEST_F(ObjectPixels, ASpriteShowsTheFrameOfItsStep)
{
	// The sheet is one row of four frames. A frame of 8 scaled by 4 is 32 pixels wide around 32,
	// from 16 to 48, so x = 18 is inside and x = 12 is not. The sprite is never played, so its
	// frame changes only when the script asks.
	Run(R"(
		local sheet = graphics.newImageSheet("sheet.png", { width = 8, height = 8, numFrames = 4 })
		sprite = display.newSprite(sheet, { { name = "all", start = 1, count = 4 }, { name = "back", frames = { 4, 2 } } })
		sprite.x, sprite.y = 32, 32
		sprite.xScale, sprite.yScale = 4, 4
	)");
	Frame();
	const Sample first[] = {
		{32, 32, kRed, "frame 1"},
		{18, 32, kRed, "its left edge, scaled"},
		{12, 32, kBlack, "outside"},
	};
	Expect(first, "the first frame");
	Run("sprite:setFrame(3)");
	Frame();
	const Sample third[] = {{32, 32, kBlue, "frame 3"}};
	Expect(third, "after setFrame(3)");
	// The new sequence lists sheet frames 4 and 2, so it has no third step. Changing to it must
	// start at its own first entry, which is the yellow frame, and not carry over the step set
	// before.
	Run("sprite:setSequence('back')");
	Frame();
	const Sample back[] = {{32, 32, kYellow, "the other sequence's first frame, sheet frame 4"}};
	Expect(back, "after setSequence");
}

} // namespace

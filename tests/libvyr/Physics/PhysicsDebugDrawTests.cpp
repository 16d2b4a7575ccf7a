// The physics debug drawing as the recording renderer receives it: outlines and fills by body
// state, chains, circles, joints, following the display objects on screen.

#include "../Display/DisplayFixture.h"

#include "Physics/Vyr_PhysicsWorld.h"
#include "Display/Paint/Vyr_BufferBitmap.h"
#include "Renderer/Vyr_Geometry.h"

#include <box2d/box2d.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using Vyr::Geometry;
using Vyr::RecordedCommand;

namespace
{

// One recorded draw. The vertices are copies, so a primitive stays usable after later frames have
// been rendered.
struct Primitive
{
	Geometry::_Mode mode;
	std::vector<Geometry::Vertex> vertices;
};

struct Color
{
	float r, g, b, a;

	bool Matches(const Geometry::Vertex& v) const
	{
		Geometry::Vertex expected;
		// The expected colour goes through the same conversion as the drawn one, so the stored
		// channels can be compared exactly, with no tolerance for rounding.
		Geometry::Vertex::SetColor(1, &expected, r, g, b, a);
		return v.rs == expected.rs && v.gs == expected.gs && v.bs == expected.bs && v.as == expected.as;
	}
};

// Outline colours tell the body's state. The fill is the outline colour halved at half alpha: 0.5,
// 0.9, 0.5 becomes 0.25, 0.45, 0.25.
const Color kStatic{0.5f, 0.9f, 0.5f, 1};
const Color kStaticFill{0.25f, 0.45f, 0.25f, 0.5f};
const Color kAwake{0.95f, 0.75f, 0.5f, 1};
const Color kAsleep{0.55f, 0.55f, 0.55f, 1};
const Color kJoint{0.5f, 0.8f, 0.8f, 1};
// Shared by the y axis of a body, drawn as a line, and the dots of a touch joint, drawn as loops,
// so checks must also name the mode.
const Color kGreen{0, 1, 0, 1};

// Each test gets a fresh game with physics started and debug drawing on, adds its objects by
// script, then reads the draws of a frame back as primitives.
class PhysicsDebugDrawTest : public testing::Test
{
protected:
	PhysicsDebugDrawTest() :
		game("application = { content = { width = 320, height = 480 } }")
	{
		// Run returns the error text, empty on success. The check is not fatal because
		// GoogleTest's ASSERT macros cannot be used in a constructor. The fixed time step makes
		// the result of Step depend on the count alone.
		EXPECT_EQ("", game.Run(R"(
			physics = require("physics")
			physics.start()
			physics.setTimeStep(1 / 60)
			physics.setDrawMode("debug")
		)"));
	}

	// Advances the simulation without rendering. Each pass is one fixed step of 1/60 second, so
	// 240 of them make 4 seconds.
	void Step(int count)
	{
		for (int i = 0; i < count; ++i)
		{
			game.runtime->GetPhysicsWorld().StepWorld(0.0);
		}
	}

	// The line and line-loop draws of one frame, with their vertices; the fills' vertices.
	std::vector<Primitive> Frame(std::vector<Geometry::Vertex>* fills = nullptr)
	{
		// The commands are read only after the frame has been rendered. A draw names neither its
		// geometry nor its base vertex, so the loop carries both along from the latest bind
		// commands.
		game.RenderFrame();
		std::vector<Primitive> primitives;
		const Geometry* geometry = nullptr;
		int first = 0;
		for (const RecordedCommand& command : game.renderer().Front().GetExecutedCommands())
		{
			if (command.op == RecordedCommand::kBindGeometry)
			{
				geometry = static_cast<const Geometry*>(command.object);
			}
			else if (command.op == RecordedCommand::kBindVertexFormat)
			{
				// The base vertex of the format binding; the draw's own first vertex is counted
				// from here.
				first = command.args[2];
			}
			else if (command.op == RecordedCommand::kDraw && geometry)
			{
				// For a plain draw the arguments are the first vertex, the vertex count and the
				// mode.
				Primitive p{Geometry::_Mode(command.args[2]), {}};
				for (int i = 0; i < command.args[1]; ++i)
				{
					p.vertices.push_back(geometry->GetVertexData()[first + command.args[0] + i]);
				}
				primitives.push_back(p);
			}
			else if (command.op == RecordedCommand::kDrawIndexed && geometry && fills)
			{
				// Takes all used vertices of the geometry, not just the indexed ones, and replaces
				// what an earlier indexed draw left. The caller thus sees the geometry of the last
				// indexed draw.
				fills->assign(geometry->GetVertexData(), geometry->GetVertexData() + geometry->GetVerticesUsed());
			}
		}
		return primitives;
	}

	static int Count(const std::vector<Primitive>& primitives, Geometry::_Mode mode, int vertices, const Color& color)
	{
		int count = 0;
		for (const Primitive& p : primitives)
		{
			// The size is compared before the first vertex is read, so an empty primitive is never
			// indexed as long as the wanted count is above 0. Only the first vertex's colour is
			// looked at.
			count += p.mode == mode && int(p.vertices.size()) == vertices && color.Matches(p.vertices[0]) ? 1 : 0;
		}
		return count;
	}

	// Circle outlines of the colour and diameter (content units).
	static int Circles(const std::vector<Primitive>& primitives, const Color& color, float diameter)
	{
		int count = 0;
		for (const Primitive& p : primitives)
		{
			// Vertices 0 and 8 of 16 lie opposite each other on the horizontal, so their x
			// distance is the diameter: for radius 15 around x = 100 that is 115 - 85 = 30. The
			// difference is signed, so the outline has to start at its right end.
			count += p.mode == Geometry::kLineLoop && p.vertices.size() == 16 && color.Matches(p.vertices[0]) &&
					std::fabs(p.vertices[0].x - p.vertices[8].x - diameter) < 1e-3
				? 1
				: 0;
		}
		return count;
	}

	// Returns the first match in draw order, or null. The pointer leads into the given vector,
	// which must outlive it; do not pass a temporary.
	static const Primitive* Find(const std::vector<Primitive>& primitives, Geometry::_Mode mode, int vertices,
		const Color& color)
	{
		for (const Primitive& p : primitives)
		{
			if (p.mode == mode && int(p.vertices.size()) == vertices && color.Matches(p.vertices[0]))
			{
				return &p;
			}
		}
		return nullptr;
	}

	VyrTest::DisplayGame game;
};

TEST_F(PhysicsDebugDrawTest, StaticBoxFollowsItsMovedGroup)
{
	// The group moves after the body was added, so the outline is right only if it is placed
	// through the object's current position on screen.
	ASSERT_EQ("", game.Run(R"(
		group = display.newGroup()
		box = display.newRect(group, 100, 100, 60, 30)
		physics.addBody(box, "static")
		group.x, group.y = 50, 20
	)"));
	std::vector<Geometry::Vertex> fills;
	std::vector<Primitive> primitives = Frame(&fills);
	const Primitive* outline = Find(primitives, Geometry::kLineLoop, 4, kStatic);
	ASSERT_NE(nullptr, outline);
	// Start values beyond any coordinate on screen, so the first vertex replaces them.
	float xMin = 1e9f, xMax = -1e9f, yMin = 1e9f, yMax = -1e9f;
	for (const Geometry::Vertex& v : outline->vertices)
	{
		xMin = std::fmin(xMin, v.x);
		xMax = std::fmax(xMax, v.x);
		yMin = std::fmin(yMin, v.y);
		yMax = std::fmax(yMax, v.y);
	}
	// The box's centre is 100 + 50 = 150 across and 100 + 20 = 120 down; with half sizes 30 and 15
	// the edges are 120, 180, 105 and 135.
	EXPECT_NEAR(120, xMin, 1e-3);
	EXPECT_NEAR(180, xMax, 1e-3);
	EXPECT_NEAR(105, yMin, 1e-3);
	EXPECT_NEAR(135, yMax, 1e-3);
	int filled = 0;
	for (const Geometry::Vertex& v : fills)
	{
		// Looks for the top left corner in the fill colour. Triangles may share a corner and
		// repeat it, hence at least one rather than exactly one.
		filled += kStaticFill.Matches(v) && std::fabs(v.x - 120) < 1e-3 && std::fabs(v.y - 105) < 1e-3 ? 1 : 0;
	}
	EXPECT_GE(filled, 1) << "the fill is half the colour at half alpha";
	// The body's axes: red along x, green along y, 0.4 metres long.
	const Primitive* yAxis = Find(primitives, Geometry::kLines, 2, kGreen);
	ASSERT_NE(nullptr, yAxis);
	EXPECT_NEAR(150, yAxis->vertices[0].x, 1e-3);
	// 0.4 metres are 12 pixels, so the axis runs from y = 120 to 132.
	EXPECT_NEAR(132, yAxis->vertices[1].y, 1e-3);
}

TEST_F(PhysicsDebugDrawTest, SleepingBodyTurnsGrey)
{
	// The crate's bottom, 380 + 10, already meets the ground's top, 400 - 10, so it has nothing to
	// fall and can come to rest soon.
	ASSERT_EQ("", game.Run(R"(
		ground = display.newRect(160, 400, 300, 20)
		physics.addBody(ground, "static")
		crate = display.newRect(160, 380, 20, 20)
		physics.addBody(crate, {density = 1, bounce = 0})
	)"));
	std::vector<Primitive> awake = Frame();
	// The ground is outlined in the static colour, so the crate is the only body counted here.
	EXPECT_EQ(1, Count(awake, Geometry::kLineLoop, 4, kAwake));
	EXPECT_EQ(0, Count(awake, Geometry::kLineLoop, 4, kAsleep));
	// 4 simulated seconds, well beyond the half second of rest that Box2D by default asks for
	// before sleep.
	Step(240);
	std::vector<Primitive> asleep = Frame();
	EXPECT_EQ(0, Count(asleep, Geometry::kLineLoop, 4, kAwake));
	EXPECT_EQ(1, Count(asleep, Geometry::kLineLoop, 4, kAsleep));
	// The crate touches the ground, yet no line joins the two: contacts are not drawn.
	EXPECT_EQ(0, Count(asleep, Geometry::kLines, 2, Color{0.3f, 0.9f, 0.9f, 1}));
}

TEST_F(PhysicsDebugDrawTest, CirclesShowTheirTurnAndChainsTheirVertices)
{
	ASSERT_EQ("", game.Run(R"(
		ball = display.newCircle(100, 100, 15)
		physics.addBody(ball, "static", {radius = 15})
		ball.rotation = 90
		chain = display.newRect(0, 0, 10, 10)
		physics.addBody(chain, "static", {chain = {200, 100, 260, 100, 260, 160}})
	)"));
	std::vector<Primitive> primitives = Frame();
	// The circle's outline and the line from its centre to its rim at 90 degrees.
	EXPECT_EQ(1, Circles(primitives, kStatic, 30));
	bool radius = false;
	for (const Primitive& p : primitives)
	{
		// The y axis of the screen points down, so a turn of 90 degrees takes the radius from the
		// centre at (100, 100) to (100, 115). It is searched by position because the chain's
		// segments have the same mode and colour.
		radius = radius ||
			(p.mode == Geometry::kLines && kStatic.Matches(p.vertices[0]) && std::fabs(p.vertices[0].x - 100) < 1e-3 &&
				std::fabs(p.vertices[1].x - 100) < 1e-3 && std::fabs(p.vertices[1].y - 115) < 1e-3);
	}
	EXPECT_TRUE(radius);
	// Two segments and a dot of 0.05 metres (1.5 pixels) at each of the three vertices.
	EXPECT_EQ(2 + 1, Count(primitives, Geometry::kLines, 2, kStatic));
	// The ball has the same colour but a diameter of 30, so it is not counted among the dots.
	EXPECT_EQ(3, Circles(primitives, kStatic, 3));
}

TEST_F(PhysicsDebugDrawTest, JointsAreDrawnAndBodiesWithoutObjectsAreNot)
{
	ASSERT_EQ("", game.Run(R"(
		crate = display.newRect(100, 100, 20, 20)
		physics.addBody(crate)
		touch = physics.newJoint("touch", crate, 110, 100)
		left = display.newRect(200, 100, 20, 20)
		physics.addBody(left)
		right = display.newRect(260, 100, 20, 20)
		physics.addBody(right)
		weld = physics.newJoint("weld", left, right, 230, 100)
	)"));
	std::vector<Primitive> primitives = Frame();
	// Touch: target to body point and two green dots of 3 pixels; weld: three lines.
	EXPECT_EQ(4, Count(primitives, Geometry::kLines, 2, kJoint));
	// The radius of 3 pixels is matched as a diameter of 6. The green axes of the bodies are lines
	// and do not count.
	EXPECT_EQ(2, Circles(primitives, kGreen, 6));
	// Three body outlines only: the ground body of the touch joint is not drawn.
	EXPECT_EQ(3, Count(primitives, Geometry::kLineLoop, 4, kAwake));
}

// The bounds of the one line loop of the colour with count vertices.
Vyr::Rect LoopBounds(const std::vector<Primitive>& primitives, int count, const Color& color)
{
	// Stays empty when nothing matches, which the callers check first. Several matching loops
	// would be merged into one rectangle, so a scene should have just one of the colour and size.
	Vyr::Rect bounds;
	for (const Primitive& p : primitives)
	{
		if (p.mode == Geometry::kLineLoop && int(p.vertices.size()) == count && color.Matches(p.vertices[0]))
		{
			for (const Geometry::Vertex& v : p.vertices)
			{
				bounds.Union(v.x, v.y);
			}
		}
	}
	return bounds;
}

// An outline is traced in the image's own pixels: for an image-sheet frame those of the frame
// in the texture, whatever size the object is shown at. A group of trimmed frames has its body
// around the centre of its bounds.
TEST_F(PhysicsDebugDrawTest, OutlinesOfSheetFramesAndTrimCorrectedGroups)
{
	// Stands in for image loading and ignores the path. The 64 by 16 bitmap holds four frames of
	// 16 pixels, as the sheet in the script declares.
	game.platform->makeBitmap = [](const char*, bool) -> Vyr::PlatformBitmap*
	{
		auto* bitmap = new Vyr::BufferBitmap(nullptr, 64, 16, Vyr::PlatformBitmap::kRGBA);
		std::memset(bitmap->WriteAccess(), 0xFF, 64 * 16 * 4);
		return bitmap;
	};
	// The text is never decoded, since the loader above ignores it. The temporary stream closes at
	// the end of the statement, so the file is complete before the script runs.
	std::ofstream(game.PathFor("strip.png")) << "image";
	ASSERT_EQ("", game.Run(R"(
		local sheet = graphics.newImageSheet("strip.png", {width = 16, height = 16, numFrames = 4})
		local frame = display.newImageRect(sheet, 2, 32, 32)
		frame.x, frame.y = 160, 100
		physics.addBody(frame, "static", {outline = {0, 0, 16, 0, 16, 16, 0, 16}})
		display.setDefault("isImageSheetFrameTrimCorrected", true)
		local group = display.newGroup()
		local piece = display.newRect(group, 100, 300, 20, 20)
		physics.addBody(group, "kinematic")
	)"));
	std::vector<Primitive> primitives = Frame();
	Vyr::Rect outline = LoopBounds(primitives, 4, kStatic);
	ASSERT_TRUE(outline.NotEmpty());
	// The 16 pixel frame is shown at 32, so the outline doubles too: 160 - 16 = 144 to 160 + 16 =
	// 176, and 84 to 116 down. The second frame starts at x = 16 in the texture, and that offset
	// must not show.
	EXPECT_NEAR(144, outline.xMin, 1e-3);
	EXPECT_NEAR(176, outline.xMax, 1e-3);
	EXPECT_NEAR(84, outline.yMin, 1e-3);
	EXPECT_NEAR(116, outline.yMax, 1e-3);
	// The colour of a kinematic body, which only the group is.
	Vyr::Rect group = LoopBounds(primitives, 4, Color{0.5f, 0.5f, 0.9f, 1});
	ASSERT_TRUE(group.NotEmpty());
	// The piece covers 90 to 110 across and 290 to 310 down, and the group's body has to match it
	// although the group's own origin is at 0, 0.
	EXPECT_NEAR(90, group.xMin, 1e-3);
	EXPECT_NEAR(310, group.yMax, 1e-3);
}

TEST_F(PhysicsDebugDrawTest, NormalModeDrawsNoneOfIt)
{
	// The crate is filled with the colour of an awake body on purpose: its own drawing must not be
	// mistaken for an outline, so the checks depend on mode and vertex count as well.
	ASSERT_EQ("", game.Run(R"(
		physics.setDrawMode("normal")
		crate = display.newRect(100, 100, 20, 20)
		crate:setFillColor(0.95, 0.75, 0.5)
		physics.addBody(crate)
	)"));
	std::vector<Primitive> primitives = Frame();
	EXPECT_EQ(0, Count(primitives, Geometry::kLineLoop, 4, kAwake));
	EXPECT_EQ(0, Count(primitives, Geometry::kLines, 2, kGreen));
	// The same scene in hybrid mode brings the outline back, which shows that the zeros above came
	// from the mode and not from a missing body.
	ASSERT_EQ("", game.Run("physics.setDrawMode('hybrid')"));
	EXPECT_EQ(1, Count(Frame(), Geometry::kLineLoop, 4, kAwake));
}

} // namespace

namespace
{

TEST_F(PhysicsDebugDrawTest, ParticlesAreDotsWhereTheirSystemIs)
{
	game.platform->makeBitmap = [](const char*, bool) -> Vyr::PlatformBitmap*
	{
		auto* bitmap = new Vyr::BufferBitmap(nullptr, 4, 4, Vyr::PlatformBitmap::kRGBA);
		std::memset(bitmap->WriteAccess(), 0xFF, 4 * 4 * 4);
		return bitmap;
	};
	std::ofstream(game.PathFor("dot.png")) << "image";
	ASSERT_EQ("", game.Run(R"(
		group = display.newGroup()
		water = physics.newParticleSystem({ filename = "dot.png", radius = 3 })
		group:insert(water)
		for i = 1, 3 do water:createParticle({ x = 50 * i, y = 100 }) end
	)"));
	const Color white{1, 1, 1, 1};
	EXPECT_EQ(3, Circles(Frame(), white, 6.0f)) << "one dot of the particles' diameter each";
	ASSERT_EQ("", game.Run("group.x = 40"));
	// Kept in a variable because Find returns a pointer into it.
	const std::vector<Primitive> moved = Frame();
	const Primitive* first = Find(moved, Geometry::kLineLoop, 16, white);
	ASSERT_NE(nullptr, first);
	// Vertex 0 is the right end of the first dot: particle at 50, group moved by 40, radius 3, so
	// 93.
	EXPECT_NEAR(50 + 40 + 3, first->vertices[0].x, 1e-2) << "the dots follow the moved group";
	// Clearing the global and collecting garbage drops the script's last reference to the system.
	ASSERT_EQ("", game.Run("water:removeSelf() water = nil collectgarbage()"));
	// One frame passes before the count, so the check is made on the second frame after the
	// removal.
	Frame();
	EXPECT_EQ(0, Circles(Frame(), white, 6.0f));
}

} // namespace

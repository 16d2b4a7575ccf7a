// Containers: one side resized at a time, hits on the box edge, and a box without width.

#include "DisplayFixture.h"

#include "Display/Objects/Vyr_ContainerObject.h"
#include "ShapeFixture.h"
#include "Renderer/Vyr_Uniform.h"

namespace
{

using Vyr::ContainerObject;
using Vyr::DisplayObject;
using Vyr::RecordedCommand;
using Vyr::ShapeObject;

// Builds containers in a 320 x 480 content area and inspects the commands recorded for a frame
// instead of pixels.
class ContainerEdgeTest : public ::testing::Test
{
protected:
	ContainerEdgeTest() :
		game("application = { content = { width = 320, height = 480 } }")
	{
	}

	ContainerObject* AddContainer(float width, float height)
	{
		auto* container = new ContainerObject(game.allocator(), nullptr, width, height);
		container->Initialize(game.display());
		game.stage().Insert(-1, container, false);
		// The child is larger than the boxes used here, so the visible area is set by the
		// container and not by its content.
		container->Insert(-1, new VyrTest::FilledRect(game.allocator(), 300, 300), false);
		// Moves the centre of the box to (160, 240), so a 100 x 80 box covers 110 to 210 across
		// and 200 to 280 down.
		container->Translate(160, 240);
		return container;
	}

	// Counts plain and indexed draws alike, so the result does not depend on how the shape's
	// geometry is submitted.
	int DrawsOfLastFrame()
	{
		int count = 0;
		for (const RecordedCommand& command : game.renderer().Front().GetExecutedCommands())
		{
			count += (command.op == RecordedCommand::kDraw || command.op == RecordedCommand::kDrawIndexed) ? 1 : 0;
		}
		return count;
	}

	VyrTest::DisplayGame game;
};

TEST_F(ContainerEdgeTest, SettingOneSideKeepsTheOtherAndMovesTheClip)
{
	ContainerObject* container = AddContainer(100, 80);
	game.RenderFrame();

	// Only the height is given; a width scaled in proportion would drop from 100 to 62.5.
	container->SetGeometricProperty(DisplayObject::kHeight, 50);
	EXPECT_FLOAT_EQ(100, container->GetWidth());
	EXPECT_FLOAT_EQ(50, container->GetHeight());
	EXPECT_TRUE(container->IsDirty(DisplayObject::kStageMatrixFlag));
	EXPECT_TRUE(container->IsDirty(DisplayObject::kContainerFlag));
	EXPECT_FLOAT_EQ(1, container->GetGeometricProperty(DisplayObject::kScaleY)) << "the box is resized, not scaled";
	game.RenderFrame();

	// The centre stays put: 240 - 25 = 215 and 240 + 25 = 265.
	Vyr::Rect bounds = container->StageBounds();
	EXPECT_FLOAT_EQ(110, bounds.xMin);
	EXPECT_FLOAT_EQ(215, bounds.yMin);
	EXPECT_FLOAT_EQ(210, bounds.xMax);
	EXPECT_FLOAT_EQ(265, bounds.yMax);
	// The clip follows the new box: its corners land on 0.25 and 0.75 of the mask texture.
	const float* m = container->GetClipUniform()->GetData();
	const float content[2][2] = {{110, 215}, {210, 265}};
	const float expected[2] = {0.25f, 0.75f};
	for (int i = 0; i < 2; ++i)
	{
		// The matrix is stored by columns, so x uses elements 0, 3 and 6. The box fills the middle
		// half of the mask, which makes the x scale 0.5 / 100 = 0.005 and the y scale 0.5 / 50 =
		// 0.01.
		EXPECT_NEAR(expected[i], m[0] * content[i][0] + m[3] * content[i][1] + m[6], 1e-5) << i;
		EXPECT_NEAR(expected[i], m[1] * content[i][0] + m[4] * content[i][1] + m[7], 1e-5) << i;
	}

	// A side of -1 means it keeps its current length, here 50.
	container->SetSelfBounds(60, -1);
	EXPECT_FLOAT_EQ(60, container->GetWidth());
	EXPECT_FLOAT_EQ(50, container->GetHeight());
}

TEST_F(ContainerEdgeTest, APointOnTheBoxEdgeHits)
{
	ContainerObject* container = AddContainer(100, 50);
	game.RenderFrame();
	const struct
	{
		// The box covers 110 to 210 by 215 to 265 with all its edges included; a tenth of a unit
		// outside already misses.
		float x, y;
		bool hits;
	} upright[] = {
		{110, 215, true},
		{210, 265, true},
		{110, 240, true},
		{160, 265, true},
		{160, 240, true},
		{109.9f, 240, false},
		{210.1f, 240, false},
		{160, 214.9f, false},
		{160, 265.1f, false},
	};
	for (const auto& c : upright)
	{
		EXPECT_EQ(c.hits, container->HitTest(c.x, c.y)) << c.x << ", " << c.y;
	}

	// A quarter turn is exact: the box stands 50 wide and 100 tall.
	container->Rotate(90);
	game.RenderFrame();
	const struct
	{
		// The turned box covers 135 to 185 by 190 to 290, so (110, 240), a hit on the edge before,
		// now misses.
		float x, y;
		bool hits;
	} turned[] = {
		{135, 190, true},
		{185, 290, true},
		{110, 240, false},
		{185.1f, 240, false},
		{160, 290.1f, false},
	};
	for (const auto& c : turned)
	{
		EXPECT_EQ(c.hits, container->HitTest(c.x, c.y)) << c.x << ", " << c.y;
	}
}

TEST_F(ContainerEdgeTest, AContainerWithoutWidthDrawsNothingUntilItGetsOne)
{
	ContainerObject* container = AddContainer(0, 50);
	// The frame itself is still rendered; it just contains no draw commands.
	ASSERT_GT(game.RenderFrame(), 0);
	EXPECT_EQ(0, DrawsOfLastFrame()) << "children included";

	container->SetSelfBounds(100, -1);
	ASSERT_GT(game.RenderFrame(), 0);
	// The single draw is the child, which was skipped while its container had no width.
	EXPECT_EQ(1, DrawsOfLastFrame());
}

} // namespace

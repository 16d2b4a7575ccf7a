// The mask's own position, scales and rotation as display-object properties.

#include "DisplayFixture.h"

#include "Display/Paint/Vyr_BitmapMask.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "ShapeFixture.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Renderer/Vyr_TextureBitmap.h"
#include "Renderer/Vyr_Uniform.h"

namespace
{

using Vyr::DisplayObject;
using Vyr::GroupObject;
using Vyr::ShapeObject;

// Puts one 40 x 40 rectangle at (100, 100) inside a group, so a test can see whether a change to
// the mask marks the rectangle and also reaches its ancestor. The mask itself is added by the
// tests that need one.
class MaskPropertyTest : public ::testing::Test
{
protected:
	MaskPropertyTest() :
		game("application = { content = { width = 320, height = 480 } }")
	{
		group = new GroupObject(game.allocator(), nullptr);
		game.stage().Insert(-1, group, false);
		rect = new VyrTest::FilledRect(game.allocator(), 40, 40);
		group->Insert(-1, rect, false);
		rect->Translate(100, 100);
	}

	void AddMask()
	{
		// Uses the factory's container mask texture, so no image file is needed; the size of 20 x
		// 20 is passed separately.
		rect->SetMask(game.allocator(),
			new Vyr::BitmapMask(game.display().GetTextureFactory().GetContainerMaskTexture(), nullptr, 20, 20));
	}

	// Renders, then brings the bounds up to date, so that every bit left is the test's own.
	void Settle()
	{
		// Order matters: rendering comes first, and the bounds queries then clear the flags that
		// it leaves on the group and the rectangle.
		game.RenderFrame();
		group->StageBounds();
		rect->StageBounds();
	}

	VyrTest::DisplayGame game;
	GroupObject* group;
	ShapeObject* rect;
};

const int kKinds[] = {DisplayObject::kMaskOriginX, DisplayObject::kMaskOriginY, DisplayObject::kMaskScaleX,
	DisplayObject::kMaskScaleY, DisplayObject::kMaskRotation};

TEST_F(MaskPropertyTest, WithoutAMaskReadsGiveZeroAndWritesDoNothing)
{
	// Starts from clean flags, so the checks after the loop can show that the ignored writes
	// marked nothing.
	Settle();
	ASSERT_EQ(0, rect->GetDirtyFlags());
	for (int kind : kKinds)
	{
		EXPECT_EQ(0, rect->GetMaskGeometricProperty(kind)) << kind;
		rect->SetMaskGeometricProperty(kind, 3);
		EXPECT_EQ(0, rect->GetMaskGeometricProperty(kind)) << kind;
	}
	EXPECT_EQ(0, rect->GetDirtyFlags());
	EXPECT_FALSE(group->IsDirty(DisplayObject::kStageBoundsFlag));
	EXPECT_TRUE(game.display().GetScene().IsValid()) << "no re-render";
}

TEST_F(MaskPropertyTest, EachKindIsStoredInTheMaskTransformAndInvalidatesMaskAndBounds)
{
	AddMask();
	// The initial values are those of an untouched transform, scale 1 and the rest 0. The new
	// values all differ from them, so each write counts as a change.
	const struct
	{
		int kind;
		float initial;
		float value;
	} cases[] = {
		{DisplayObject::kMaskOriginX, 0, 12},
		{DisplayObject::kMaskOriginY, 0, -7},
		{DisplayObject::kMaskScaleX, 1, 2},
		{DisplayObject::kMaskScaleY, 1, 0.5f},
		{DisplayObject::kMaskRotation, 0, 90},
	};
	for (const auto& c : cases)
	{
		// The write at the end of the previous round leaves flags set and the scene invalid, so
		// each round has to settle again.
		Settle();
		ASSERT_EQ(0, rect->GetDirtyFlags()) << c.kind;
		ASSERT_EQ(0, group->GetDirtyFlags()) << c.kind;
		EXPECT_EQ(c.initial, rect->GetMaskGeometricProperty(c.kind)) << c.kind;

		rect->SetMaskGeometricProperty(c.kind, c.initial);
		EXPECT_EQ(0, rect->GetDirtyFlags()) << "an equal value is ignored: " << c.kind;
		EXPECT_TRUE(game.display().GetScene().IsValid()) << c.kind;

		rect->SetMaskGeometricProperty(c.kind, c.value);
		EXPECT_EQ(c.value, rect->GetMaskGeometricProperty(c.kind)) << c.kind;
		EXPECT_EQ(c.value, rect->GetMask()->GetTransform().GetProperty(c.kind)) << c.kind;
		// Compared for equality, so a write that marked more than the mask and the bounds would
		// fail too.
		EXPECT_EQ(DisplayObject::kMaskFlag | DisplayObject::kStageBoundsFlag, rect->GetDirtyFlags()) << c.kind;
		EXPECT_TRUE(group->IsDirty(DisplayObject::kStageBoundsFlag)) << "bounds reach the ancestors: " << c.kind;
		EXPECT_FALSE(game.display().GetScene().IsValid()) << c.kind;
	}
	EXPECT_EQ(0, rect->GetMaskGeometricProperty(5)) << "not a mask kind";
}

TEST_F(MaskPropertyTest, TheNextFrameMapsTheMovedMaskOntoTheUnitSquare)
{
	AddMask();
	// Draws one frame with the mask unmoved, so the second frame has to update values already
	// computed.
	game.RenderFrame();
	rect->SetMaskGeometricProperty(DisplayObject::kMaskOriginX, 10);
	rect->SetMaskGeometricProperty(DisplayObject::kMaskOriginY, -4);
	rect->SetMaskGeometricProperty(DisplayObject::kMaskScaleX, 2);
	game.RenderFrame();

	// The mask is 20 x 20 scaled to 40 x 20, centred at (110, 96) in content coordinates.
	const float* m = rect->GetMaskUniform()->GetData();
	// The points are the centre and two opposite corners. Half of 40 x 20 is 20 and 10, so the
	// corners are (110 - 20, 96 - 10) = (90, 86) and (130, 106). The scale widens the mask around
	// its centre and does not multiply the origin offset of 10.
	const float content[3][2] = {{110, 96}, {90, 86}, {130, 106}};
	const float expected[3][2] = {{0.5f, 0.5f}, {0, 0}, {1, 1}};
	for (int i = 0; i < 3; ++i)
	{
		// The matrix is stored by columns, with the translation in m[6] and m[7]. With a width of
		// 40, x = 90 gives (90 - 110) / 40 + 0.5 = 0.
		float u = m[0] * content[i][0] + m[3] * content[i][1] + m[6];
		float v = m[1] * content[i][0] + m[4] * content[i][1] + m[7];
		EXPECT_NEAR(expected[i][0], u, 1e-5) << i;
		EXPECT_NEAR(expected[i][1], v, 1e-5) << i;
	}
}

} // namespace

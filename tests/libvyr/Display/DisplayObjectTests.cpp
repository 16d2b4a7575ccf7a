// Dirty bits, their propagation to ancestors, alpha, anchors and cached bounds.

#include "DisplayFixture.h"

#include "Display/Objects/Vyr_GroupObject.h"
#include "ShapeFixture.h"

namespace
{

using Vyr::DisplayObject;
using Vyr::GroupObject;
using Vyr::ShapeObject;

// Each test starts a game with 320 x 480 content, hangs objects under its stage with Add, and
// calls Settle so that a rendered frame takes up the work of the setup. It then makes one change
// and reads which dirty bits came back, or whether the display's scene is still valid. A valid
// scene means that the next frame need not be drawn. Bits left over from the setup would hide the
// effect under test, so Settle comes before the change.
class DisplayObjectTest : public ::testing::Test
{
protected:
	DisplayObjectTest() :
		game("application = { content = { width = 320, height = 480 } }")
	{
	}

	// The arguments are deduced and copied, so callers write 10.0f for a float, and a plain
	// nullptr still converts to the pointer that a group's constructor takes. The result is for
	// use while the object is in the tree. A test deletes an object itself only after removing it
	// from its parent, as the move test does with outer.
	template <typename T, typename... Args>
	T* Add(GroupObject& parent, Args... args)
	{
		T* object = new T(game.allocator(), args...);
		parent.Insert(-1, object, false);
		return object;
	}

	// Renders and clears what the frame leaves behind, so that later bits are the test's own.
	void Settle()
	{
		game.RenderFrame();
	}

	VyrTest::DisplayGame game;
};

TEST_F(DisplayObjectTest, SettingAPropertyToItsOwnValueDoesNoWork)
{
	ShapeObject* rect = Add<VyrTest::FilledRect>(game.stage(), 10.0f, 10.0f);
	rect->SetGeometricProperty(DisplayObject::kOriginX, 5);
	// The first change of x to 5 leaves work behind, so it has to be rendered away before the same
	// value is set again.
	Settle();
	ASSERT_FALSE(rect->HasPendingWork());
	ASSERT_TRUE(game.display().GetScene().IsValid());

	rect->SetGeometricProperty(DisplayObject::kOriginX, 5);
	// With false the factor is relative, so 1 leaves the scale as it was.
	rect->Scale(1, 1, false);
	// The tiny values test a tolerance, not plain equality: rotation and y start at 0, where a
	// float holds 1e-9 exactly, so an exact comparison would see a change.
	rect->Rotate(1e-9f);
	rect->Translate(1e-9f, -1e-9f);
	// A new shape is anchored at its centre, so 0.5 is already its value.
	rect->SetAnchorX(0.5f);
	EXPECT_FALSE(rect->HasPendingWork());
	EXPECT_TRUE(game.display().GetScene().IsValid()) << "no re-render";
	EXPECT_EQ(0, game.RenderFrame());

	// The scale is 1 here too, but the absolute form does not compare it with the old value and
	// marks the matrix anyway.
	rect->Scale(1, 1, true);
	EXPECT_TRUE(rect->IsDirty(DisplayObject::kStageMatrixFlag)) << "an absolute scale always invalidates";
	EXPECT_FALSE(game.display().GetScene().IsValid());
}

TEST_F(DisplayObjectTest, MaskBitIsDroppedForAnUnmaskedObject)
{
	ShapeObject* rect = Add<VyrTest::FilledRect>(game.stage(), 10.0f, 10.0f);
	Settle();
	// The object has no mask that an update could work on, so Invalidate leaves the bit out
	// instead of keeping it pending.
	rect->Invalidate(DisplayObject::kMaskFlag);
	EXPECT_FALSE(rect->IsDirty(DisplayObject::kMaskFlag));
}

TEST_F(DisplayObjectTest, BoundsInvalidationStopsAtAMarkedAncestorAndAfterAnOffscreenRoot)
{
	// The chain is stage, outer, inner, rect, which leaves two ancestors for the walk from rect to
	// climb.
	GroupObject* outer = Add<GroupObject>(game.stage(), nullptr);
	GroupObject* inner = Add<GroupObject>(*outer, nullptr);
	ShapeObject* rect = Add<VyrTest::FilledRect>(*inner, 10.0f, 10.0f);
	// Puts the three objects into the same start state before each case. The bounds bit is cleared
	// by hand after the frame, because a bit left on inner would stop the walk and make outer look
	// untouched.
	auto clean = [&]
	{
		Settle();
		// The casts give the braced list a single element type, without which the loop does not
		// compile.
		for (DisplayObject* object : {static_cast<DisplayObject*>(outer), static_cast<DisplayObject*>(inner),
				 static_cast<DisplayObject*>(rect)})
		{
			object->ClearDirty(DisplayObject::kStageBoundsFlag);
		}
	};

	clean();
	rect->Translate(1, 0);
	EXPECT_TRUE(inner->IsDirty(DisplayObject::kStageBoundsFlag));
	EXPECT_TRUE(outer->IsDirty(DisplayObject::kStageBoundsFlag));

	clean();
	// SetDirty marks inner alone and does not climb, so outer is still clean when rect moves.
	inner->SetDirty(DisplayObject::kStageBoundsFlag);
	rect->Translate(1, 0);
	EXPECT_FALSE(outer->IsDirty(DisplayObject::kStageBoundsFlag)) << "the walk stops at a marked ancestor";

	clean();
	// This case stands last because the property is never taken back, and it would cut off the
	// walk in any case after it.
	inner->SetProperty(DisplayObject::kIsRenderedOffscreen, true);
	rect->Translate(1, 0);
	EXPECT_TRUE(inner->IsDirty(DisplayObject::kStageBoundsFlag)) << "the offscreen root itself is marked";
	EXPECT_FALSE(outer->IsDirty(DisplayObject::kStageBoundsFlag));
}

TEST_F(DisplayObjectTest, CumulativeAlphaDividesBy256)
{
	// The product is divided by 256 and truncated: 128 x 255 = 32640 gives 127, and 128 x 128 =
	// 16384 gives 64. Two opaque values are the exception, since 255 x 255 / 256 would give 254,
	// yet the result has to stay 255.
	const struct
	{
		uint8_t parent, child, expected;
	} cases[] = {{255, 255, 255}, {128, 255, 127}, {128, 128, 64}, {255, 0, 0}};
	for (const auto& c : cases)
	{
		GroupObject* group = Add<GroupObject>(game.stage(), nullptr);
		ShapeObject* rect = Add<VyrTest::FilledRect>(*group, 10.0f, 10.0f);
		group->SetAlpha(c.parent);
		rect->SetAlpha(c.child);
		Settle();
		EXPECT_EQ(c.expected, rect->GetCumulativeAlpha()) << int(c.parent) << " x " << int(c.child);
	}
}

TEST_F(DisplayObjectTest, InvisibleObjectsUpdateOnlyWhenHitTestable)
{
	ShapeObject* hidden = Add<VyrTest::FilledRect>(game.stage(), 10.0f, 10.0f);
	ShapeObject* testable = Add<VyrTest::FilledRect>(game.stage(), 10.0f, 10.0f);
	ShapeObject* transparent = Add<VyrTest::FilledRect>(game.stage(), 10.0f, 10.0f);
	hidden->SetVisible(false);
	testable->SetVisible(false);
	testable->SetHitTestable(true);
	transparent->SetAlpha(0);
	// The three get the same move, so a difference after the frame comes from their visibility
	// settings alone.
	for (ShapeObject* rect : {hidden, testable, transparent})
	{
		rect->Translate(40, 0);
	}
	Settle();
	// A matrix bit that survives the frame shows that the update passed the object over.
	EXPECT_TRUE(hidden->IsDirty(DisplayObject::kStageMatrixFlag));
	EXPECT_TRUE(transparent->IsDirty(DisplayObject::kStageMatrixFlag));
	EXPECT_FALSE(testable->IsDirty(DisplayObject::kStageMatrixFlag));
	// The new position proves that the matrix was computed, not merely that its bit was dropped.
	EXPECT_FLOAT_EQ(40, testable->GetStageMatrix().tx);
}

TEST_F(DisplayObjectTest, RaisingAlphaFromZeroMarksTheBoundsOfItsAncestors)
{
	GroupObject* group = Add<GroupObject>(game.stage(), nullptr);
	ShapeObject* rect = Add<VyrTest::FilledRect>(*group, 10.0f, 10.0f);
	rect->SetAlpha(0);
	Settle();
	// Both bits are cleared by hand, so that the ones seen next come from the change of alpha from
	// 0 to 10.
	group->ClearDirty(DisplayObject::kStageBoundsFlag);
	rect->ClearDirty(DisplayObject::kStageBoundsFlag);
	rect->SetAlpha(10);
	EXPECT_TRUE(rect->IsDirty(DisplayObject::kStageBoundsFlag));
	EXPECT_TRUE(group->IsDirty(DisplayObject::kStageBoundsFlag));
	group->ClearDirty(DisplayObject::kStageBoundsFlag);
	rect->SetAlpha(20);
	EXPECT_FALSE(group->IsDirty(DisplayObject::kStageBoundsFlag)) << "no crossing of zero, no bounds change";
}

TEST_F(DisplayObjectTest, ReferencePointsAndAnchorOffsets)
{
	ShapeObject* rect = Add<VyrTest::FilledRect>(game.stage(), 20.0f, 10.0f);
	rect->SetReferencePoint(1);
	EXPECT_FLOAT_EQ(0, rect->GetAnchorX());
	EXPECT_FLOAT_EQ(0, rect->GetAnchorY());
	// With the anchor at 0 the offset is half the size: 20 x 0.5 = 10 across and 10 x 0.5 = 5
	// down.
	EXPECT_FLOAT_EQ(10, rect->GetAnchorOffset().x);
	EXPECT_FLOAT_EQ(5, rect->GetAnchorOffset().y);
	rect->SetReferencePoint(9);
	EXPECT_FLOAT_EQ(0.5f, rect->GetAnchorX()) << "an unknown index is the centre";
	EXPECT_TRUE(rect->IsProperty(DisplayObject::kIsUsingReferencePoint));
	rect->ResetReferencePoint();
	EXPECT_FALSE(rect->IsProperty(DisplayObject::kIsUsingReferencePoint));

	// Whether scripts' x and y are offset is kept beside them, for legacy objects with a
	// reference point only, whatever transform the object is given.
	struct Case
	{
		bool legacy;
		bool referencePoint;
	};
	// Of the four combinations, only the legacy object with a reference point has the offset.
	for (Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}})
	{
		ShapeObject* shape = Add<VyrTest::FilledRect>(game.stage(), 20.0f, 10.0f);
		shape->SetV1Compatibility(c.legacy);
		if (c.referencePoint)
		{
			shape->SetReferencePoint(1);
		}
		const bool offset = c.legacy && c.referencePoint;
		EXPECT_EQ(offset, shape->HasScriptOffset()) << c.legacy << c.referencePoint;
		Vyr::Transform other;
		// The other transform carries the opposite flag, so a plain copy of it would flip the
		// object's flag and fail the check.
		other.SetScriptOffset(!offset);
		shape->SetTransform(other);
		EXPECT_EQ(offset, shape->HasScriptOffset()) << "a copied transform keeps the object's";
		shape->ResetReferencePoint();
		EXPECT_FALSE(shape->HasScriptOffset());
		// The reference point is set again so that a legacy shape has its offset back before it
		// leaves legacy mode. Otherwise the last check would pass without testing anything.
		shape->SetReferencePoint(2);
		shape->SetV1Compatibility(false);
		EXPECT_FALSE(shape->HasScriptOffset()) << "leaving legacy mode drops it";
	}

	GroupObject* empty = Add<GroupObject>(game.stage(), nullptr);
	// An empty group has no size, so even an anchor at the edge gives an offset of 0.
	empty->SetAnchorX(0);
	EXPECT_FLOAT_EQ(0, empty->GetAnchorOffset().x);
	EXPECT_FLOAT_EQ(0, empty->GetAnchorOffset().y);
}

TEST_F(DisplayObjectTest, AMoveMarksTheStageOfAStagesChildAndTheOldStageOfARemovedSubtree)
{
	GroupObject* group = Add<GroupObject>(game.stage(), nullptr);
	ShapeObject* rect = Add<VyrTest::FilledRect>(game.stage(), 10.0f, 10.0f);
	GroupObject* outer = Add<GroupObject>(game.stage(), nullptr);
	GroupObject* inner = Add<GroupObject>(*outer, nullptr);
	for (DisplayObject* object : {static_cast<DisplayObject*>(group), static_cast<DisplayObject*>(rect)})
	{
		// The frame makes the scene valid again in each round, so it is this object's move that
		// invalidates it.
		Settle();
		ASSERT_TRUE(game.display().GetScene().IsValid());
		object->Translate(5, 0);
		EXPECT_TRUE(object->IsDirty(DisplayObject::kGeometryFlag | DisplayObject::kStageMatrixFlag));
		EXPECT_TRUE(object->IsDirty(DisplayObject::kStageBoundsFlag));
		EXPECT_FALSE(object->GetTransform().IsValid());
		EXPECT_FALSE(game.display().GetScene().IsValid()) << "the frame is drawn again";
	}

	// A group anchored on its children is placed again when its bounds change.
	group->SetAnchorChildren(true);
	Add<VyrTest::FilledRect>(*group, 10.0f, 10.0f);
	// The new child changes the group's bounds, which can mark its matrix again, so two frames are
	// rendered. The assertion confirms that the bit is gone.
	Settle();
	Settle();
	ASSERT_FALSE(group->IsDirty(DisplayObject::kStageMatrixFlag));
	group->Invalidate(DisplayObject::kStageBoundsFlag);
	EXPECT_TRUE(group->IsDirty(DisplayObject::kStageMatrixFlag));
	group->SetAnchorChildren(false);
	Settle();
	group->Invalidate(DisplayObject::kStageBoundsFlag);
	EXPECT_FALSE(group->IsDirty(DisplayObject::kStageMatrixFlag)) << "unless it is anchored so";

	// A group inside a removed one still names the stage it was on.
	game.stage().Remove(game.stage().Find(outer));
	// The removal itself may call for a redraw. Rendering that first leaves the move of inner as
	// the cause of the invalid scene.
	Settle();
	ASSERT_TRUE(game.display().GetScene().IsValid());
	inner->Translate(1, 0);
	EXPECT_FALSE(game.display().GetScene().IsValid());
	delete outer;
}

TEST_F(DisplayObjectTest, StageBoundsFollowAParentMovedSinceTheLastFrame)
{
	GroupObject* group = Add<GroupObject>(game.stage(), nullptr);
	ShapeObject* rect = Add<VyrTest::FilledRect>(*group, 10.0f, 20.0f);
	rect->Translate(100, 100);
	Settle();
	// The rect is centred on its position, so its left edge is at 100 - 10 / 2 = 95.
	EXPECT_FLOAT_EQ(95, rect->StageBounds().xMin);

	// No frame is rendered after these two calls, so StageBounds has to take the parent's new
	// transform into account by itself.
	group->Translate(50, 0);
	group->Rotate(90);
	const Vyr::Rect& bounds = rect->StageBounds();
	// (100, 100) turned a quarter about the group's origin lands at (-100, 100), then moves by 50.
	EXPECT_FLOAT_EQ(-50 - 10, bounds.xMin);
	EXPECT_FLOAT_EQ(-50 + 10, bounds.xMax);
	EXPECT_FLOAT_EQ(100 - 5, bounds.yMin);
	EXPECT_FLOAT_EQ(100 + 5, bounds.yMax);
	// The object's own width stays 10, while the content width is its extent on the stage: from
	// -60 to -40 after the quarter turn, which is 20.
	EXPECT_FLOAT_EQ(10, rect->GetGeometricProperty(DisplayObject::kWidth));
	EXPECT_FLOAT_EQ(20, rect->GetGeometricProperty(DisplayObject::kContentWidth));
}

TEST_F(DisplayObjectTest, LocalAndContentCoordinatesRoundTrip)
{
	GroupObject* group = Add<GroupObject>(game.stage(), nullptr);
	ShapeObject* rect = Add<VyrTest::FilledRect>(*group, 10.0f, 10.0f);
	group->Translate(30, 40);
	group->Scale(2, 2, true);
	rect->Translate(5, 0);
	Vyr::Vertex2 point = {1, 1};
	// The point is converted in place. The local 1 is first moved by the rect's 5 to 6, then
	// doubled and moved by the group, so x is 30 + 12 = 42. No frame has been rendered, so the
	// conversion works from the current transforms.
	rect->LocalToContent(point);
	EXPECT_FLOAT_EQ(30 + 2 * 6, point.x);
	EXPECT_FLOAT_EQ(40 + 2 * 1, point.y);
	rect->ContentToLocal(point);
	// The way back goes through an inverse, which can round, so the comparison allows a small
	// error.
	EXPECT_NEAR(1, point.x, 1e-5);
	EXPECT_NEAR(1, point.y, 1e-5);
}

} // namespace

// Group insertion and reordering, removal, bounds, culling and the stage's touch focus.

#include "DisplayFixture.h"

#include "Display/Objects/Vyr_GroupObject.h"
#include "ShapeFixture.h"

#include <map>
#include <string>

namespace
{

using Vyr::DisplayObject;
using Vyr::GroupObject;
using Vyr::ShapeObject;

// Counts the culling notices it gets.
class CountingShape : public VyrTest::FilledRect
{
public:
	CountingShape(Vyr_Allocator* allocator, float width, float height) :
		VyrTest::FilledRect(allocator, width, height)
	{
	}
	void OnBecameOffscreen() override { ++offscreen; }
	void OnBecomingOnscreen() override { ++onscreen; }
	// The count is taken first and the call is then passed on, so the shape is still prepared as
	// usual and the frame draws normally.
	void Prepare(const Vyr::Display& display) override
	{
		++prepared;
		VyrTest::FilledRect::Prepare(display);
	}

	int offscreen = 0;
	int onscreen = 0;
	int prepared = 0;
};

class GroupTest : public ::testing::Test
{
protected:
	GroupTest() :
		game("application = { content = { width = 320, height = 480 } }")
	{
	}

	// The caller owns the new group until an Insert succeeds; from then on the parent deletes it.
	GroupObject* NewGroup() { return new GroupObject(game.allocator(), nullptr); }

	// Names the children of a group by their tags.
	std::string Order(const GroupObject& group) const
	{
		std::string text;
		for (int i = 0; i < group.NumChildren(); ++i)
		{
			// The look-up with at() throws for a child without a tag, so an unexpected child fails
			// the test instead of vanishing from the text.
			text += names.at(&group.ChildAt(i));
		}
		return text;
	}

	VyrTest::DisplayGame game;
	std::map<const DisplayObject*, std::string> names;
};

TEST_F(GroupTest, InsertAppendsMovesAndReorders)
{
	// The index counts places as they are before the move. Moving A to 2 in ABC puts it in front
	// of C and gives BAC; counting after A was taken out would give BCA. Any negative index, or
	// one past the end, means the last place.
	const struct
	{
		int index;
		const char* moved;
		const char* expected;
	} cases[] = {
		{2, "A", "BAC"},
		{-1, "A", "BCA"},
		{100, "A", "BCA"},
		{-5, "B", "ACB"},
		{0, "C", "CAB"},
		{0, "A", "ABC"},
		{1, "B", "ABC"},
		{3, "B", "ACB"},
	};
	for (const auto& c : cases)
	{
		GroupObject* group = NewGroup();
		game.stage().Insert(-1, group, false);
		DisplayObject* children[3];
		for (int i = 0; i < 3; ++i)
		{
			children[i] = new VyrTest::FilledRect(game.allocator(), 1, 1);
			names[children[i]] = std::string(1, char('A' + i));
			group->Insert(-1, children[i], false);
		}
		// The offset gives the reset flag of the later Insert something to destroy, if it were
		// wrongly obeyed within the same group.
		children[c.moved[0] - 'A']->Translate(5, 0);
		// Drawing a frame leaves the scene valid, and the dirty flag is then cleared by hand.
		// Whatever is found changed afterwards was caused by the Insert under test.
		game.RenderFrame();
		group->ClearDirty(DisplayObject::kStageBoundsFlag);
		// Only the rows that put A at 0 and B at 1 leave the order alone, and only then may the
		// scene stay valid.
		bool same = std::string(c.expected) == "ABC";
		group->Insert(c.index, children[c.moved[0] - 'A'], true);
		EXPECT_EQ(c.expected, Order(*group)) << c.moved << " at " << c.index;
		EXPECT_FLOAT_EQ(5, children[c.moved[0] - 'A']->GetTransform().GetX()) << "reordering keeps the transform";
		EXPECT_FALSE(group->IsDirty(DisplayObject::kStageBoundsFlag)) << "reordering changes no bounds";
		EXPECT_EQ(same, game.display().GetScene().IsValid()) << c.moved << " at " << c.index;
	}
}

TEST_F(GroupTest, MovingBetweenGroupsResetsTheTransformWhenAsked)
{
	GroupObject* first = NewGroup();
	GroupObject* second = NewGroup();
	game.stage().Insert(-1, first, false);
	game.stage().Insert(-1, second, false);
	ShapeObject* rect = new VyrTest::FilledRect(game.allocator(), 1, 1);
	first->Insert(-1, rect, false);
	rect->Translate(7, 0);
	// Insert takes the rectangle out of its old group by itself. Because the parent really
	// changes, the flag resets the offset of 7 to 0, unlike a reordering within one group.
	second->Insert(0, rect, true);
	EXPECT_EQ(0, first->NumChildren());
	EXPECT_EQ(second, rect->GetParent());
	EXPECT_FLOAT_EQ(0, rect->GetTransform().GetX());
	EXPECT_EQ(&game.stage(), rect->GetStage());
}

TEST_F(GroupTest, RefusedInsertions)
{
	GroupObject* group = NewGroup();
	game.stage().Insert(-1, group, false);
	GroupObject* inner = NewGroup();
	group->Insert(-1, inner, false);

	// Each refused call returns false and must leave both groups untouched, which the child count
	// and the parent of the inner group confirm below.
	EXPECT_FALSE(group->Insert(-1, nullptr, false));
	EXPECT_FALSE(group->Insert(-1, &game.display().GetOverlay(), false)) << "a stage goes into no group";
	EXPECT_FALSE(inner->Insert(-1, group, false)) << "a group cannot go inside its own descendant";
	EXPECT_FALSE(group->Insert(-1, group, false));
	EXPECT_EQ(1, group->NumChildren());
	EXPECT_EQ(group, inner->GetParent());
	// With one child, index 1 is just past the end. Remove does not clamp as Insert does but
	// answers null.
	EXPECT_EQ(nullptr, group->Remove(1));
	EXPECT_EQ(nullptr, group->Remove(-1));

	// Remove hands the object back to the caller, detached from parent and stage, so the test has
	// to delete it.
	DisplayObject* removed = group->Remove(0);
	ASSERT_EQ(inner, removed);
	EXPECT_EQ(nullptr, removed->GetParent());
	EXPECT_EQ(nullptr, removed->GetStage());
	delete removed;
}

TEST_F(GroupTest, GroupBoundsIncludeAMovedEmptyGroup)
{
	GroupObject* group = NewGroup();
	game.stage().Insert(-1, group, false);
	ShapeObject* rect = new VyrTest::FilledRect(game.allocator(), 10, 10);
	group->Insert(-1, rect, false);
	GroupObject* empty = NewGroup();
	group->Insert(-1, empty, false);
	empty->Translate(100, 50);
	Vyr::Rect bounds;
	// The rectangle spans -5 to 5. The empty group has no area, yet its origin at (100, 50) counts
	// as a point and stretches the maximum to there, while the minimum stays at -5.
	group->GetSelfBounds(bounds);
	EXPECT_FLOAT_EQ(-5, bounds.xMin);
	EXPECT_FLOAT_EQ(-5, bounds.yMin);
	EXPECT_FLOAT_EQ(100, bounds.xMax);
	EXPECT_FLOAT_EQ(50, bounds.yMax);
}

TEST_F(GroupTest, CullingSkipsOffscreenChildrenUntilTheyReturn)
{
	CountingShape* culled = new CountingShape(game.allocator(), 10, 10);
	CountingShape* kept = new CountingShape(game.allocator(), 10, 10);
	kept->SetProperty(DisplayObject::kSkipsCulling, true);
	game.stage().Insert(-1, culled, false);
	game.stage().Insert(-1, kept, false);
	// An x of 1000 is far outside the content, which is 320 wide.
	culled->Translate(1000, 100);
	kept->Translate(1000, 100);
	game.RenderFrame();
	EXPECT_TRUE(culled->IsOffscreen());
	EXPECT_FALSE(kept->IsOffscreen());
	EXPECT_EQ(1, culled->offscreen);
	EXPECT_EQ(0, culled->prepared);
	EXPECT_EQ(1, kept->prepared);

	// The shape moves but stays outside. The notice marks a change of state, not each frame spent
	// offscreen, so the count remains 1.
	culled->Translate(0, 1);
	game.RenderFrame();
	EXPECT_EQ(1, culled->offscreen) << "told once";
	EXPECT_EQ(0, culled->prepared);

	// This brings x back to 100, inside the content, so one onscreen notice and the first Prepare
	// follow.
	culled->Translate(-900, 0);
	game.RenderFrame();
	EXPECT_FALSE(culled->IsOffscreen());
	EXPECT_EQ(1, culled->onscreen);
	EXPECT_EQ(1, culled->prepared);
	EXPECT_EQ(0, kept->offscreen);
}

TEST_F(GroupTest, PerTouchFocus)
{
	Vyr::StageObject& stage = game.stage();
	ShapeObject* a = new VyrTest::FilledRect(game.allocator(), 1, 1);
	ShapeObject* b = new VyrTest::FilledRect(game.allocator(), 1, 1);
	stage.Insert(-1, a, false);
	stage.Insert(-1, b, false);
	// Any two distinct non-null pointers will do as touch ids here; nothing lies at these
	// addresses.
	const void* seven = reinterpret_cast<const void*>(7);
	const void* eight = reinterpret_cast<const void*>(8);

	// Clearing a focus has to undo both directions, the stage's look-up by id and the id kept by
	// the object.
	stage.SetFocus(a, seven);
	stage.SetFocus(nullptr, seven);
	EXPECT_EQ(nullptr, stage.GetFocus(seven));
	EXPECT_EQ(nullptr, a->GetFocusId());

	stage.SetFocus(a, seven);
	stage.SetFocus(a, seven);
	// An object holds one touch id at a time, so taking eight gives up seven. Setting the same
	// pair twice before that does no harm.
	stage.SetFocus(a, eight);
	EXPECT_EQ(nullptr, stage.GetFocus(seven));
	EXPECT_EQ(a, stage.GetFocus(eight));
	EXPECT_EQ(nullptr, stage.GetFocus(nullptr));

	stage.SetFocus(b, eight);
	EXPECT_EQ(a, stage.GetFocus(eight)) << "the first object given the id keeps it";

	stage.SetFocus(b, seven);
	// Now a holds eight, while b holds seven and also the stage-wide focus that has no id. The
	// deletions below must therefore clear three entries.
	stage.SetFocus(b);
	// Deleting the objects leaves neither focus pointing at them.
	stage.ReleaseChild(stage.Find(a));
	stage.ReleaseChild(stage.Find(b));
	EXPECT_EQ(nullptr, stage.GetFocus(eight));
	EXPECT_EQ(nullptr, stage.GetFocus(seven));
	EXPECT_EQ(nullptr, stage.GetFocus());
}

TEST_F(GroupTest, AnOffscreenRootInsertedTwiceIsOnlyMoved)
{
	Vyr::StageObject& stage = game.stage();
	Vyr::GroupObject* root = new Vyr::GroupObject(game.allocator(), nullptr);
	root->SetProperty(Vyr::DisplayObject::kIsRenderedOffscreen, true);
	ShapeObject* other = new VyrTest::FilledRect(game.allocator(), 1, 1);
	ASSERT_TRUE(stage.Insert(-1, root, false));
	ASSERT_TRUE(stage.Insert(-1, other, false));
	// The second Insert at -1 moves the root behind the other shape, so the order changes from
	// root, other to other, root.
	ASSERT_TRUE(stage.Insert(-1, root, false));
	ASSERT_EQ(2, stage.NumChildren()) << "one entry, else the stage would delete it twice";
	EXPECT_EQ(root, &stage.ChildAt(1));
}

} // namespace

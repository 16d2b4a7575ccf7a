// Touch, tap and mouse delivery: hit testing front to back, the stop on a true answer,
// listener masks, stage and per-touch focus, and objects removed while they receive.

#include "DisplayFixture.h"

#include "Display/Paint/Vyr_BitmapMask.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Lua/Vyr_LuaProxy.h"
#include "Display/Paint/Vyr_PlatformBitmap.h"
#include "ShapeFixture.h"
#include "Display/Scene/Vyr_HitEvent.h"

#include <string>

namespace
{

using Vyr::DisplayObject;
using Vyr::GroupObject;
using Vyr::ShapeObject;
using Vyr::TouchEvent;

// Reports its own deletion through a flag that belongs to the test, so the flag has to outlive the
// shape.
class WatchedShape : public VyrTest::FilledRect
{
public:
	WatchedShape(Vyr_Allocator* allocator, float size, bool& deleted) :
		VyrTest::FilledRect(allocator, size, size),
		fDeleted(deleted)
	{
	}
	~WatchedShape() override { fDeleted = true; }

private:
	bool& fDeleted;
};

// A 2 x 2 mask whose only opaque pixel is the top-left one.
class CornerMask : public Vyr::PlatformBitmap
{
public:
	const void* GetBits() const override { return fBits; }
	void FreeBits() const override {}
	uint32_t Width() const override { return 2; }
	uint32_t Height() const override { return 2; }
	Format GetFormat() const override { return kMask; }

private:
	// One byte per pixel, row by row, with 255 opaque and 0 clear. The array is part of the
	// object, which is why FreeBits has nothing to release.
	unsigned char fBits[4] = {255, 0, 0, 0};
};

// Content 320 x 480 letterboxed onto 640 x 960 pixels: screen points are twice content units.
class HitTest : public ::testing::Test
{
protected:
	HitTest() :
		game("application = { content = { width = 320, height = 480, scale = 'letterbox' } }", Phone())
	{
		// Each listener writes down its tag and the event name first, then calls onDeliver if a
		// test has set it, and answers last. The two Runtime listeners show whether an event got
		// past all objects.
		Run("order = {}\n"
			"function listener(tag, answer)\n"
			"  return function(self, event)\n"
			"    order[#order + 1] = tag .. ':' .. event.name\n"
			"    if onDeliver then onDeliver(tag) end\n"
			"    return answer\n"
			"  end\n"
			"end\n"
			"Runtime:addEventListener('touch', function(e) order[#order + 1] = 'Runtime:' .. e.name end)\n"
			"Runtime:addEventListener('tap', function(e) order[#order + 1] = 'Runtime:' .. e.name end)\n");
		group = new GroupObject(game.allocator(), nullptr);
		game.stage().Insert(-1, group, false);
		// The stage and the group register no listener bits. They still receive events, because a
		// hit on a child brings its ancestors along.
		Listen(game.stage(), "stage", 0, "nil");
		Listen(*group, "group", 0, "nil");
	}

	static VyrTest::Screen Phone()
	{
		VyrTest::Screen screen;
		screen.width = 640;
		screen.height = 960;
		return screen;
	}

	void Run(const std::string& code)
	{
		ASSERT_EQ(0, luaL_dostring(game.L(), code.c_str())) << lua_tostring(game.L(), -1);
	}

	// Gives the object a proxy whose listener records its tag and answers as told.
	void Listen(DisplayObject& object, const char* tag, uint8_t mask, const char* answer)
	{
		lua_State* L = game.L();
		// Tests call Listen again on the same object to change its answer, so this runs more than
		// once for one object.
		object.InitProxy(L);
		object.SetHasListener(mask, true);
		object.GetProxy()->PushTable(L);
		// The chunk leaves the new function on top of the object's table, hence the index -2
		// below. The assignment takes the function off and the pop removes the table.
		ASSERT_EQ(0, luaL_dostring(L, ("return listener('" + std::string(tag) + "', " + answer + ")").c_str()));
		// Stored on the object's own table, this replaces the usual dispatch, so a delivery calls
		// the recording function directly with the object and the event.
		lua_setfield(L, -2, "dispatchEvent");
		lua_pop(L, 1);
	}

	// The group stays at the origin, so x and y are also content coordinates. At the default size
	// the rectangle reaches 20 units to each side of them.
	ShapeObject* Rect(float x, float y, float size = 40)
	{
		auto* rect = new VyrTest::FilledRect(game.allocator(), size, size);
		group->Insert(-1, rect, false);
		rect->Translate(x, y);
		return rect;
	}

	// The recorded deliveries, comma separated.
	std::string Order()
	{
		lua_State* L = game.L();
		// Reading also empties the list, so each check sees only what was delivered since the
		// previous one.
		Run("local parts = {}; for i, v in ipairs(order) do parts[i] = v end; orderText = table.concat(parts, ','); order = {}");
		lua_getglobal(L, "orderText");
		std::string text = lua_tostring(L, -1);
		lua_pop(L, 1);
		return text;
	}

	void Touch(float contentX, float contentY, unsigned phase = TouchEvent::kBegan)
	{
		// Events carry screen points, so content (105, 105) is sent as (210, 210).
		game.runtime->DispatchEvent(TouchEvent(phase, contentX * 2, contentY * 2, contentX * 2, contentY * 2, -1));
	}

	int CountMarked(const GroupObject& root) const
	{
		// A group counts itself here and the loop only recurses into child groups, so no object is
		// counted twice.
		int count = root.IsProperty(DisplayObject::kIsInHitList) ? 1 : 0;
		for (int i = 0; i < root.NumChildren(); ++i)
		{
			const DisplayObject& child = root.ChildAt(i);
			count += child.AsGroupObject() ? CountMarked(*child.AsGroupObject())
										   : (child.IsProperty(DisplayObject::kIsInHitList) ? 1 : 0);
		}
		return count;
	}

	VyrTest::DisplayGame game;
	GroupObject* group = nullptr;
};

TEST_F(HitTest, FrontMostFirstAndATrueAnswerStops)
{
	const struct
	{
		const char* frontAnswer;
		const char* expected;
	} cases[] = {
		{"true", "front:touch"},
		{"false", "front:touch,back:touch,group:touch,stage:touch,Runtime:touch"},
		{"nil", "front:touch,back:touch,group:touch,stage:touch,Runtime:touch"},
	};
	// The back one covers 80 to 120 and the front one 90 to 130 on both axes. Point 105 therefore
	// lies in both and 85 in the back one only. The later insertion is in front.
	ShapeObject* back = Rect(100, 100);
	ShapeObject* front = Rect(110, 110);
	Listen(*back, "back", DisplayObject::kTouchListener, "nil");
	for (const auto& c : cases)
	{
		Listen(*front, "front", DisplayObject::kTouchListener, c.frontAnswer);
		Touch(105, 105);
		EXPECT_EQ(c.expected, Order()) << c.frontAnswer;
	}
	Touch(85, 85);
	EXPECT_EQ("back:touch,group:touch,stage:touch,Runtime:touch", Order()) << "only the back one is under the point";
	Touch(300, 20);
	EXPECT_EQ("stage:touch,Runtime:touch", Order()) << "a group never counts by its area alone";
	EXPECT_EQ(0, CountMarked(game.stage())) << "no object keeps the hit-list flag";
}

TEST_F(HitTest, ListenerMasksDecideWhichLeavesReceive)
{
	ShapeObject* rect = Rect(100, 100);
	Listen(*rect, "rect", DisplayObject::kTouchListener, "true");
	// Screen (200, 200) is content (100, 100), the centre of the rectangle.
	game.runtime->DispatchEvent(Vyr::TapEvent(1, 200, 200));
	EXPECT_EQ("group:tap,stage:tap,Runtime:tap", Order())
		<< "a tap skips an object that listens to touches but still reaches its group";
	Listen(*rect, "rect", DisplayObject::kTapListener, "true");
	game.runtime->DispatchEvent(Vyr::TapEvent(2, 200, 200));
	EXPECT_EQ("rect:tap", Order());
}

// The rows show that the hit-testable setting outweighs both hiding and an alpha of 0. Without it,
// either one is enough to miss. On a miss the group is left out as well, since none of its
// children was hit.
TEST_F(HitTest, VisibilityAlphaAndCullingDecideWhoIsHit)
{
	const struct
	{
		bool visible, hitTestable;
		uint8_t alpha;
		float x;
		bool receives;
	} cases[] = {
		{false, true, 255, 100, true},
		{false, false, 255, 100, false},
		{true, false, 0, 100, false},
		{true, true, 0, 100, true},
		{true, false, 255, 100, true},
	};
	for (const auto& c : cases)
	{
		ShapeObject* rect = Rect(c.x, 100);
		Listen(*rect, "rect", DisplayObject::kTouchListener, "true");
		rect->SetVisible(c.visible);
		rect->SetHitTestable(c.hitTestable);
		rect->SetAlpha(c.alpha);
		Touch(100, 100);
		EXPECT_EQ(c.receives ? "rect:touch" : "stage:touch,Runtime:touch", Order())
			<< c.visible << c.hitTestable << int(c.alpha);
		// The rectangle is deleted before the next row, so that exactly one lies under the point
		// each time.
		group->ReleaseChild(group->Find(rect));
	}

	ShapeObject* offscreen = Rect(1000, 100);
	Listen(*offscreen, "offscreen", DisplayObject::kTouchListener, "true");
	offscreen->SetHitTestable(true);
	// Culling happens while a frame is drawn, so without this the shape would not yet count as
	// offscreen. Being hit-testable does not help it then, though the touch lands on its centre.
	game.RenderFrame();
	ASSERT_TRUE(offscreen->IsOffscreen());
	game.runtime->DispatchEvent(TouchEvent(0, 2000, 200, 2000, 200, -1));
	EXPECT_EQ("stage:touch,Runtime:touch", Order());
}

TEST_F(HitTest, BitmapMaskLimitsHitsToItsOpaquePixels)
{
	CornerMask bitmap;
	ShapeObject* rect = Rect(100, 100);
	rect->SetMask(game.allocator(), new Vyr::BitmapMask(nullptr, &bitmap, 40, 40));
	// Each of the two pixels per side now covers 20 units, so the mask spans the whole rectangle.
	// The opaque pixel lies over 80 to 100, which contains 95, while 105 falls on a clear one.
	rect->GetMask()->GetTransform().SetScale(true, 20, 20);
	Listen(*rect, "rect", DisplayObject::kTouchListener, "true");
	Touch(95, 95);
	EXPECT_EQ("rect:touch", Order());
	Touch(105, 105);
	EXPECT_EQ("stage:touch,Runtime:touch", Order());
	rect->SetHitTestMasked(false);
	Touch(105, 105);
	EXPECT_EQ("rect:touch", Order());
}

TEST_F(HitTest, StageFocusTakesEveryTouch)
{
	ShapeObject* focused = Rect(100, 100);
	ShapeObject* other = Rect(250, 400);
	Listen(*focused, "focused", DisplayObject::kTouchListener, "false");
	Listen(*other, "other", DisplayObject::kTouchListener, "true");
	game.stage().SetFocus(focused);
	// The touch lands on the other shape, whose true answer would end the delivery if it were
	// hit-tested. With the focus set, it never hears of it.
	Touch(250, 400);
	EXPECT_EQ("focused:touch,Runtime:touch", Order())
		<< "the chain's ancestors listen to nothing, so only Runtime hears it after";
	Listen(*focused, "focused", DisplayObject::kTouchListener, "true");
	Touch(250, 400);
	EXPECT_EQ("focused:touch", Order());
}

TEST_F(HitTest, PerTouchFocusHoldsUntilTheTouchEnds)
{
	ShapeObject* held = Rect(100, 100);
	Listen(*held, "held", DisplayObject::kTouchListener, "true");
	// Any unique address serves as the id of a touch.
	const void* finger = &game;
	game.stage().SetFocus(held, finger);

	// The first touch is at content (300, 450), far from the held shape, and gets there only
	// through its id. The second is at (100, 100), right on the shape, but carries no such id.
	TouchEvent moved[2] = {TouchEvent(TouchEvent::kMoved, 600, 900, 0, 0, -1), TouchEvent(TouchEvent::kMoved, 200, 200, 0, 0, -1)};
	moved[0].SetId(finger);
	game.runtime->DispatchEvent(Vyr::MultitouchEvent(moved, 2));
	EXPECT_EQ("held:touch,stage:touch,Runtime:touch", Order())
		<< "the focused touch goes to its holder; the other one is hit-tested and misses the held object";
	EXPECT_EQ(held, game.stage().GetFocus(finger));

	// The ending touch is still delivered to its holder, and the focus is dropped only afterwards,
	// on the stage as well as on the object.
	TouchEvent ended[1] = {TouchEvent(TouchEvent::kEnded, 600, 900, 0, 0, -1)};
	ended[0].SetId(finger);
	game.runtime->DispatchEvent(Vyr::MultitouchEvent(ended, 1));
	EXPECT_EQ("held:touch", Order());
	EXPECT_EQ(nullptr, game.stage().GetFocus(finger));
	EXPECT_EQ(nullptr, held->GetFocusId());
}

// The listener of the front object removes it as a script would.
Vyr::Display* gDisplay = nullptr;
// The hook is a plain C function that can capture nothing, so the object to remove and the result
// travel through globals.
DisplayObject* gRemoved = nullptr;
bool gParkedDuringDelivery = false;

int RemoveFront(lua_State* L)
{
	// The hook runs for each delivery, the one to "back" included, so the tag check keeps the
	// removal to a single time.
	if (std::string(lua_tostring(L, 1)) == "front")
	{
		gDisplay->Orphan(L, *gRemoved);
		// The parent is read right after the removal, still inside the delivery, to show that the
		// object was moved aside and not deleted.
		gParkedDuringDelivery = gRemoved->GetParent() == &gDisplay->GetReserveStage();
	}
	return 0;
}

TEST_F(HitTest, AnObjectRemovedDuringDeliveryIsFreedOnlyAfterIt)
{
	bool deleted = false;
	auto* front = new WatchedShape(game.allocator(), 40, deleted);
	ShapeObject* back = Rect(100, 100);
	group->Insert(-1, front, false);
	front->Translate(100, 100);
	// Answering false lets the event go on to the back shape after the front one has been removed,
	// so the delivery must survive the change to the group.
	Listen(*front, "front", DisplayObject::kTouchListener, "false");
	Listen(*back, "back", DisplayObject::kTouchListener, "true");
	gDisplay = &game.display();
	gRemoved = front;
	lua_pushcfunction(game.L(), RemoveFront);
	lua_setglobal(game.L(), "onDeliver");

	Touch(100, 100);
	EXPECT_EQ("front:touch,back:touch", Order());
	EXPECT_TRUE(gParkedDuringDelivery) << "kept in the reserve stage while the event was being delivered";
	EXPECT_TRUE(deleted) << "freed by the orphan collection after the delivery";
	EXPECT_EQ(0, game.display().GetReserveStage().NumChildren());
	// Only the back shape is left in the group.
	EXPECT_EQ(1, group->NumChildren());
	// The hook is taken out again so that it cannot run for later deliveries.
	Run("onDeliver = nil");
}

} // namespace

// A display object's physics record and the moves and turns it hands to the body.

#include "DisplayFixture.h"

#include "Display/Objects/Vyr_GroupObject.h"
#include "ShapeFixture.h"
#include "Physics/Vyr_PhysicsBody.h"
#include "Physics/Vyr_PhysicsWorld.h"
#include "Display/Objects/Vyr_DisplayObjectExtensions.h"

#include <cmath>

namespace
{

using Vyr::DisplayObject;
using Vyr::GroupObject;
using Vyr::ShapeObject;

// Moves and turns of a display object are followed to the attached physics body: each arrives as
// one wake and one placement in metres and radians, unless the world must stay unchanged.
// BodyOnStage puts a rectangle on the stage, and Attach makes its record before handing it the one
// shared body, whose counters the tests read. The last tests follow the link the other way, from
// the record's release to the body's ClearDisplayObject call.
class FakeBody : public Vyr::MPhysicsBody
{
public:
	float GetAngle() const override { return angle; }
	void Wake() override { ++wakes; }
	void SetTransform(float px, float py, float a) override
	{
		++placements;
		x = px;
		y = py;
		angle = a;
	}
	void ClearDisplayObject() override { hasObject = false; }

	float x = 0;
	float y = 0;
	// Starts off zero so that a move which reset the angle would be noticed.
	float angle = 0.25f;
	int wakes = 0;
	int placements = 0;
	bool hasObject = true;
};

class PhysicsBodyTest : public ::testing::Test
{
protected:
	PhysicsBodyTest() :
		body(),
		game("application = { content = { width = 320, height = 480 } }")
	{
	}

	ShapeObject* BodyOnStage()
	{
		auto* rect = new VyrTest::FilledRect(game.allocator(), 10.0f, 10.0f);
		game.stage().Insert(-1, rect, false);
		Attach(*rect);
		return rect;
	}

	// InitExtensions must come first, since GetExtensions gives null for an object without a
	// record.
	void Attach(DisplayObject& object)
	{
		ASSERT_TRUE(object.InitExtensions());
		object.GetExtensions()->SetBody(&body);
	}

	Vyr::PhysicsWorld& world() { return game.runtime->GetPhysicsWorld(); }

	// Outlives the display list, as the world's bodies do.
	FakeBody body;
	VyrTest::DisplayGame game;
};

TEST_F(PhysicsBodyTest, MovesGoToTheBodyInMetresAndTurnsInRadians)
{
	ShapeObject* rect = BodyOnStage();
	// At the world's default scale of 30 pixels per metre, (60, 30) arrives as (2, 1).
	rect->Translate(60, 30);
	EXPECT_EQ(1, body.wakes);
	EXPECT_FLOAT_EQ(2.0f, body.x);
	EXPECT_FLOAT_EQ(1.0f, body.y);
	EXPECT_EQ(0.25f, body.angle) << "a move keeps the body's angle";

	// The turn sends the position again, now in the new scale: 60 / 60 = 1 and 30 / 60 = 0.5.
	world().SetPixelsPerMeter(60);
	rect->Rotate(89.9f);
	EXPECT_EQ(2, body.wakes);
	EXPECT_FLOAT_EQ(1.0f, body.x);
	EXPECT_FLOAT_EQ(0.5f, body.y);
	float inDouble = float(double(89.9f) * M_PI / 180.0);
	ASSERT_NE(inDouble, 89.9f * float(M_PI) / 180.0f) << "the value tells the two precisions apart";
	EXPECT_EQ(inDouble, body.angle);
	EXPECT_TRUE(rect->IsDirty(DisplayObject::kStageMatrixFlag));
}

TEST_F(PhysicsBodyTest, TheBodyStaysPutWhenTheWorldMustNotBeChanged)
{
	struct Case
	{
		const char* name;
		std::function<void(ShapeObject&)> arrange;
		std::function<void(ShapeObject&)> undo;
	};
	// Has no stage above it; the test deletes it by hand since it never joins the display list.
	GroupObject* detached = new GroupObject(game.allocator(), nullptr);
	const Case cases[] = {
		{"updating from physics", [](ShapeObject& o)
			{ o.SetUpdatingFromPhysics(true); },
			[](ShapeObject& o)
			{ o.SetUpdatingFromPhysics(false); }},
		{"world locked", [this](ShapeObject&)
			{ world().SetLocked(true); },
			[this](ShapeObject&)
			{ world().SetLocked(false); }},
		{"under no stage", [detached](ShapeObject& o)
			{ detached->Insert(-1, &o, false); },
			[this](ShapeObject& o)
			{ game.stage().Insert(-1, &o, false); }},
	};
	ShapeObject* rect = BodyOnStage();
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		c.arrange(*rect);
		// Read afresh for each case, because the moves of earlier cases add up on the same object.
		float x = rect->GetTransform().GetX();
		rect->Translate(30, 30);
		rect->Rotate(45);
		EXPECT_EQ(0, body.placements);
		EXPECT_EQ(0, body.wakes);
		EXPECT_EQ(x + 30, rect->GetTransform().GetX()) << "the object itself still moves";
		c.undo(*rect);
	}
	rect->Rotate(1e-9f);
	rect->Translate(1e-9f, 0);
	EXPECT_EQ(0, body.placements) << "changes below the float epsilon are dropped first";
	rect->Rotate(1);
	EXPECT_EQ(1, body.placements) << "and the same object moves its body again";
	// Empty by now: the last undo moved the rectangle back to the stage, so it isn't deleted here.
	delete detached;
}

TEST_F(PhysicsBodyTest, TheRecordIsMadeOnceAndLettingGoOfItFreesTheBody)
{
	ShapeObject* rect = BodyOnStage();
	Vyr::DisplayObjectExtensions* record = rect->GetExtensions();
	EXPECT_TRUE(rect->InitExtensions());
	EXPECT_EQ(record, rect->GetExtensions());
	EXPECT_EQ(rect, &record->GetOwner());

	rect->ReleaseExtensions();
	EXPECT_EQ(nullptr, rect->GetExtensions());
	EXPECT_FALSE(body.hasObject);
	rect->Translate(10, 0);
	EXPECT_EQ(0, body.placements);

	// FakeBody doesn't set this back itself, so each further check starts by restoring it.
	body.hasObject = true;
	Attach(*rect);
	game.display().Orphan(game.L(), *rect);
	EXPECT_EQ(nullptr, rect->GetExtensions()) << "a removed object drops its body";
	EXPECT_FALSE(body.hasObject);

	body.hasObject = true;
	// The object now sits in the orphanage without a record, so it gets a new one for the deletion
	// to release.
	Attach(*rect);
	game.display().CollectOrphans(game.L());
	EXPECT_FALSE(body.hasObject) << "and so does a deleted one";
}

TEST_F(PhysicsBodyTest, AStageKeepsItsBodysLink)
{
	Attach(game.stage());
	game.stage().ReleaseExtensions();
	EXPECT_TRUE(body.hasObject);
}

} // namespace

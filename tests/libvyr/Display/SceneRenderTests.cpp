// The scene's render pass into the recording renderer, the collection cadence of
// released resources and orphans, containers' clips, and finalizing orphans.

#include "DisplayFixture.h"

#include "Display/Paint/Vyr_BitmapMask.h"
#include "Display/Objects/Vyr_ContainerObject.h"
#include "Display/Objects/Vyr_DisplayObject.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Geometry/Vyr_ShapePath.h"
#include "Lua/Vyr_LuaProxy.h"
#include "ShapeFixture.h"
#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderFactory.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Renderer/Vyr_ShaderResource.h"
#include "Renderer/Vyr_TextureBitmap.h"
#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_Uniform.h"

#include <cstring>
#include <functional>
#include <string>

namespace
{

using Vyr::DisplayObject;
using Vyr::RecordedCommand;
using Vyr::ShapeObject;

// A null object matches on the operation alone; otherwise the command must also name that very
// object, compared by address.
int CountOps(const Vyr::Array<RecordedCommand>& commands, RecordedCommand::Op op, const void* object = nullptr)
{
	int count = 0;
	for (const RecordedCommand& command : commands)
	{
		count += (command.op == op && (!object || command.object == object)) ? 1 : 0;
	}
	return count;
}

// A resource whose deletion the test can see.
class WatchedResource : public Vyr::Uniform
{
public:
	// The flag is held by reference and written in the destructor, so the caller's bool must
	// outlive the resource.
	WatchedResource(Vyr_Allocator* allocator, bool& deleted) :
		Uniform(allocator, kScalar),
		fDeleted(deleted)
	{
	}
	~WatchedResource() override { fDeleted = true; }

private:
	bool& fDeleted;
};

// The same watch for a display object: a filled 10 by 10 rectangle that sets the caller's flag
// when it is deleted.
class WatchedShape : public VyrTest::FilledRect
{
public:
	WatchedShape(Vyr_Allocator* allocator, bool& deleted) :
		VyrTest::FilledRect(allocator, 10, 10),
		fDeleted(deleted)
	{
	}
	~WatchedShape() override { fDeleted = true; }

private:
	bool& fDeleted;
};

class SceneTest : public ::testing::Test
{
protected:
	SceneTest() :
		game("application = { content = { width = 320, height = 480 } }")
	{
	}

	// Runs Collect until its counter reaches the value.
	void CollectTo(int counter)
	{
		// The test is for equality and the counter wraps from 255 to 0, so a target below the
		// current value is reached by going round, while one above 255 would loop for ever. If the
		// counter is already there, Collect does not run at all.
		while (game.display().GetScene().GetFrameCounter() != counter)
		{
			game.display().GetScene().Collect(game.L());
		}
	}

	VyrTest::DisplayGame game;
};

TEST_F(SceneTest, AnUnchangedFrameIssuesNoRendererCommands)
{
	ASSERT_EQ(0, game.loadResult);
	ShapeObject* rect = new VyrTest::FilledRect(game.allocator(), 100, 50);
	game.stage().Insert(-1, rect, false);
	rect->Translate(160, 240);

	ASSERT_GT(game.RenderFrame(), 0);
	// Once a frame has been swapped, its commands are in the front buffer; the back buffer belongs
	// to the next frame.
	const auto& first = game.renderer().Front().GetExecutedCommands();
	EXPECT_EQ(1, CountOps(first, RecordedCommand::kClear));
	EXPECT_EQ(1, CountOps(first, RecordedCommand::kDrawIndexed));
	const Vyr::Program* colorEffect = game.display().GetShaderFactory()->GetColorShader()->GetResource()->GetProgram(0);
	EXPECT_EQ(1, CountOps(first, RecordedCommand::kBindProgram, colorEffect)) << "a plain colour draws with the colour effect";
	EXPECT_EQ(1, game.platform->surface->flushes);

	EXPECT_EQ(0, game.RenderFrame()) << "nothing changed: no swap, no commands";
	// The back buffer is checked here because an idle frame does not swap, so the front one still
	// holds the first frame's commands.
	EXPECT_EQ(0, game.renderer().Back().GetCommands().Length());
	EXPECT_EQ(1, game.platform->surface->flushes);

	rect->SetFillColor(0xFF0000FF);
	EXPECT_GT(game.RenderFrame(), 0);

	// From here on frames are drawn without any change to the scene, which is why two in a row
	// must both report work.
	game.display().SetDrawMode(Vyr::Display::kForceRenderDrawMode);
	EXPECT_GT(game.RenderFrame(), 0);
	EXPECT_GT(game.RenderFrame(), 0) << "forceRender draws every frame";
}

TEST_F(SceneTest, TheRectangleLandsWhereItsTransformsPutIt)
{
	Vyr::GroupObject* group = new Vyr::GroupObject(game.allocator(), nullptr);
	game.stage().Insert(-1, group, false);
	ShapeObject* rect = new VyrTest::FilledRect(game.allocator(), 20, 10);
	group->Insert(-1, rect, false);
	group->Translate(100, 100);
	group->Rotate(90);
	// The rectangle is centred on its origin, so this shift puts it at x 0 to 20 and y -5 to 5.
	// The group's quarter turn maps (x, y) to (-y, x), giving x -5 to 5 and y 0 to 20, and its
	// shift by 100 gives the bounds expected below.
	rect->Translate(10, 0);
	game.RenderFrame();
	// After the frame the fill geometry holds vertices with the group's and the shape's transforms
	// already applied, so they can be compared with stage positions directly.
	const Vyr::Geometry::Vertex* vertices = rect->GetPath().GetFillGeometry()->GetVertexData();
	Vyr::Rect drawn;
	for (int i = 0; i < 4; ++i)
	{
		// Merging the corners into a box keeps the check independent of the order in which the
		// vertices are stored.
		drawn.Union(vertices[i].x, vertices[i].y);
	}
	EXPECT_FLOAT_EQ(95, drawn.xMin);
	EXPECT_FLOAT_EQ(105, drawn.xMax);
	EXPECT_FLOAT_EQ(100, drawn.yMin);
	EXPECT_FLOAT_EQ(120, drawn.yMax);
}

TEST_F(SceneTest, ReleasedResourcesAreDeletedOnTheFourFrameCadence)
{
	const struct
	{
		// A resource outlives the first multiple of four after it is queued and goes at the
		// second. Queued after 7 it passes 8 and goes at 12; queued after 8 it passes 12 and goes
		// at 16; queued after 254 it passes the wrap to 0 and goes at 4.
		int queuedAfter, aliveThrough, deletedAt;
	} cases[] = {{7, 11, 12}, {8, 15, 16}, {254, 3, 4}};
	for (const auto& c : cases)
	{
		// The counter runs on between cases: the second one starts at 12 and has to go through the
		// wrap to reach 8.
		CollectTo(c.queuedAfter);
		bool deleted = false;
		// The queue takes over the resource; the test keeps no pointer and learns of the deletion
		// only through the flag.
		game.display().GetScene().QueueRelease(new WatchedResource(game.allocator(), deleted));
		CollectTo(c.aliveThrough);
		EXPECT_FALSE(deleted) << "queued after " << c.queuedAfter;
		CollectTo(c.deletedAt);
		EXPECT_TRUE(deleted) << "queued after " << c.queuedAfter;
	}
}

TEST_F(SceneTest, OrphansAreReleasedEveryThirtySecondCollectIncludingTheWrap)
{
	// From 0 the orphan must live through 31 and go at 32. From 224 it lives through 255 and goes
	// at 256 % 256 = 0, so the wrap must count as a release step too.
	for (int start : {0, 224})
	{
		CollectTo(start);
		bool deleted = false;
		game.display().GetOrphanage().Insert(-1, new WatchedShape(game.allocator(), deleted), false);
		CollectTo((start + 31) % 256);
		EXPECT_FALSE(deleted);
		CollectTo((start + 32) % 256);
		EXPECT_TRUE(deleted) << "from " << start;
	}
}

TEST_F(SceneTest, ADeletedObjectHandsItsMaskUniformToTheReleaseQueue)
{
	ShapeObject* rect = new VyrTest::FilledRect(game.allocator(), 10, 10);
	game.stage().Insert(-1, rect, false);
	rect->SetMask(game.allocator(),
		new Vyr::BitmapMask(game.display().GetTextureFactory().GetContainerMaskTexture(), nullptr, 8, 8));
	// The uniform has to exist before the child is released, or the deletion would have nothing to
	// hand on.
	ASSERT_NE(nullptr, rect->GetMaskUniform());
	game.RenderFrame();
	game.stage().ReleaseChild(0);
	game.RenderFrame();
	for (int i = 0; i < 8; ++i)
	{
		game.RenderFrame();
	}
	EXPECT_EQ(0, game.stage().NumChildren());
}

TEST_F(SceneTest, DrawObjectOfAnObjectOffTheCurrentStageProducesNothing)
{
	ShapeObject* outside = new VyrTest::FilledRect(game.allocator(), 10, 10);
	// The overlay is a different root from the current stage, so the object has a parent but is
	// not on the stage being drawn.
	game.display().GetOverlay().Insert(-1, outside, false);
	Vyr::Renderer& renderer = game.renderer();
	renderer.BeginFrame(0, 0, nullptr, 1, 1, true);
	// The length is taken after BeginFrame, so commands that opening the frame may record are not
	// blamed on DrawObject.
	int before = game.renderer().Back().GetCommands().Length();
	game.display().GetScene().DrawObject(renderer, game.display().GetSurface(), *outside);
	EXPECT_EQ(before, game.renderer().Back().GetCommands().Length());
	EXPECT_EQ(0, game.platform->surface->flushes);
	renderer.EndFrame();
}

TEST_F(SceneTest, ContainerClipsWithTheMaskTextureAndMapsItsBoxOntoTheOpaqueCentre)
{
	auto* container = new Vyr::ContainerObject(game.allocator(), nullptr, 100, 50);
	container->Initialize(game.display());
	game.stage().Insert(-1, container, false);
	// The child is far larger than the 100 by 50 box, so its own outline would reach past the clip
	// on all sides.
	container->Insert(-1, new VyrTest::FilledRect(game.allocator(), 300, 300), false);
	container->Translate(160, 240);
	container->Rotate(30);
	ASSERT_GT(game.RenderFrame(), 0);
	const auto& commands = game.renderer().Front().GetExecutedCommands();
	Vyr::Texture* mask = game.display().GetTextureFactory().GetContainerMaskTexture();
	// The container clips by binding the shared mask texture, once for its single child's draw.
	EXPECT_EQ(1, CountOps(commands, RecordedCommand::kBindTexture, mask));
	EXPECT_EQ(1, CountOps(commands, RecordedCommand::kDrawIndexed));

	// The box's corners, in content coordinates, land on 0.25 and 0.75 of the texture.
	const float* m = container->GetClipUniform()->GetData();
	const float local[4][2] = {{-50, -25}, {50, -25}, {-50, 25}, {50, 25}};
	// The box covers the middle half of the texture, so the whole texture spans twice the box, 200
	// by 100 units. The outer quarter on each side is what falls outside the clip.
	const float expected[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
	for (int i = 0; i < 4; ++i)
	{
		Vyr::Vertex2 point = {local[i][0], local[i][1]};
		// The clip matrix starts from stage coordinates, so the corner first goes through the
		// container's own shift and 30 degree turn.
		container->GetStageMatrix().Apply(point);
		// The nine floats are stored column by column: 0, 3 and 6 make the row for u, and 1, 4 and
		// 7 the row for v.
		float u = m[0] * point.x + m[3] * point.y + m[6];
		float v = m[1] * point.x + m[4] * point.y + m[7];
		EXPECT_NEAR(expected[i][0], u, 1e-5) << i;
		EXPECT_NEAR(expected[i][1], v, 1e-5) << i;
	}

	container->SetSelfBounds(0, -1);
	EXPECT_FLOAT_EQ(50, container->GetHeight()) << "-1 keeps a side";
	// The change of size still makes the frame render; only the draws inside it are missing, which
	// is why both kinds of draw command are added up below.
	EXPECT_GT(game.RenderFrame(), 0);
	EXPECT_EQ(0, CountOps(game.renderer().Front().GetExecutedCommands(), RecordedCommand::kDraw) + CountOps(game.renderer().Front().GetExecutedCommands(), RecordedCommand::kDrawIndexed))
		<< "a container of width 0 draws nothing";
}

// The finalize listener tries to put the object back on the stage while it is deleted.
int Reinsert(lua_State* L)
{
	// The upvalues are plain pointers pushed as light userdata. They keep nothing alive, and each
	// must be cast back to the type it was pushed with, because a void pointer does not remember
	// it.
	auto* stage = static_cast<Vyr::StageObject*>(lua_touserdata(L, lua_upvalueindex(1)));
	auto* object = static_cast<DisplayObject*>(lua_touserdata(L, lua_upvalueindex(2)));
	// The outcome goes into a global, since the test has no access to what the listener returns.
	// Each later call overwrites it.
	lua_pushboolean(L, stage->Insert(-1, object, false) ? 1 : 0);
	lua_setglobal(L, "reinserted");
	return 0;
}

TEST_F(SceneTest, AFinalizeListenerCannotPutBackAnObjectBeingReleased)
{
	lua_State* L = game.L();
	bool deleted = false;
	auto* group = new Vyr::GroupObject(game.allocator(), nullptr);
	auto* child = new WatchedShape(game.allocator(), deleted);
	group->Insert(-1, child, false);
	game.display().GetOrphanage().Insert(-1, group, false);
	// The casts give both elements one type, which the braced list needs, and make sure the
	// pointer pushed below is a DisplayObject pointer, as the listener expects.
	for (DisplayObject* object : {static_cast<DisplayObject*>(group), static_cast<DisplayObject*>(child)})
	{
		// The proxy must exist before GetProxy is used, and the listener flag marks the object as
		// having a finalize listener to be told.
		object->InitProxy(L);
		object->SetHasListener(DisplayObject::kFinalizeListener, true);
		object->GetProxy()->PushTable(L);
		lua_pushlightuserdata(L, &game.stage());
		lua_pushlightuserdata(L, object);
		// The closure takes the two pointers off the stack as its upvalues. That leaves the
		// proxy's table just below it, at -2, where the next line stores it as the object's own
		// dispatchEvent.
		lua_pushcclosure(L, Reinsert, 2);
		lua_setfield(L, -2, "dispatchEvent");
		lua_pop(L, 1);
	}
	// Collecting directly avoids running through the 32 frame cadence.
	game.display().CollectOrphans(L);
	EXPECT_TRUE(deleted);
	EXPECT_EQ(0, game.display().GetOrphanage().NumChildren());
	EXPECT_EQ(0, game.stage().NumChildren());
	lua_getglobal(L, "reinserted");
	EXPECT_FALSE(lua_toboolean(L, -1));
	lua_pop(L, 1);
	// One refusal for the group and one for its child. The count also shows that both listeners
	// ran, since the global would read as false even if it had never been set.
	EXPECT_EQ(2, game.CountLogLines("cannot be inserted while it is being finalized"));
	game.RenderFrame();
}

// The finalize listener removes its own object, as a script's removeSelf would.
int RemoveSelf(lua_State* L)
{
	auto* display = static_cast<Vyr::Display*>(lua_touserdata(L, lua_upvalueindex(1)));
	auto* object = static_cast<DisplayObject*>(lua_touserdata(L, lua_upvalueindex(2)));
	// Orphan moves the object to the orphanage while the orphanage is being emptied, so the list
	// changes under the running release.
	display->Orphan(L, *object);
	return 0;
}

TEST_F(SceneTest, AnObjectRemovingItselfWhileBeingReleasedIsStillDeleted)
{
	lua_State* L = game.L();
	bool groupChildDeleted = false;
	bool topDeleted = false;
	auto* group = new Vyr::GroupObject(game.allocator(), nullptr);
	auto* child = new WatchedShape(game.allocator(), groupChildDeleted);
	auto* top = new WatchedShape(game.allocator(), topDeleted);
	group->Insert(-1, child, false);
	game.display().GetOrphanage().Insert(-1, group, false);
	game.display().GetOrphanage().Insert(-1, top, false);
	// Two positions are covered: a child inside an orphaned group and an object lying directly in
	// the orphanage. The group itself has no listener.
	for (DisplayObject* object : {static_cast<DisplayObject*>(child), static_cast<DisplayObject*>(top)})
	{
		object->InitProxy(L);
		object->SetHasListener(DisplayObject::kFinalizeListener, true);
		object->GetProxy()->PushTable(L);
		lua_pushlightuserdata(L, &game.display());
		lua_pushlightuserdata(L, object);
		lua_pushcclosure(L, RemoveSelf, 2);
		lua_setfield(L, -2, "dispatchEvent");
		lua_pop(L, 1);
	}
	// One pass must delete everything, including what the listeners put back into the orphanage
	// while it runs.
	game.display().CollectOrphans(L);
	EXPECT_TRUE(groupChildDeleted) << "a child that left its group during the release is not lost";
	EXPECT_TRUE(topDeleted);
	EXPECT_EQ(0, game.display().GetOrphanage().NumChildren());
	game.RenderFrame();
}

// A group whose children are prepared by the separate pass, as before the update learnt
// to prepare them on its way.
class SeparatelyPreparedGroup : public Vyr::GroupObject
{
public:
	explicit SeparatelyPreparedGroup(Vyr_Allocator* allocator) :
		GroupObject(allocator, nullptr)
	{
	}
	// Answering false keeps the update from preparing the children on its way, so this group
	// supplies the reference result.
	bool CanPrepareWithTransform() const override { return false; }
};

// One copy of a small tree: groups in groups, shapes, a container and a far shape.
struct PreparedTree
{
	// The groups own the objects once they are inserted; the struct only keeps pointers so that
	// the steps can reach them.
	PreparedTree(Vyr_Allocator* allocator, Vyr::GroupObject& root)
	{
		outer = new Vyr::GroupObject(allocator, nullptr);
		root.Insert(-1, outer, false);
		outer->Translate(50, 60);
		a = new VyrTest::FilledRect(allocator, 20, 10, 0xFF8040C0);
		outer->Insert(-1, a, false);
		a->Translate(10, 0);
		inner = new Vyr::GroupObject(allocator, nullptr);
		outer->Insert(-1, inner, false);
		inner->Rotate(30);
		b = new ShapeObject(allocator, Vyr::ShapePath::NewCircle(allocator, 6));
		b->SetFill(VyrTest::ColorPaint(0xFF00FF00));
		inner->Insert(-1, b, false);
		container = new Vyr::ContainerObject(allocator, nullptr, 40, 40);
		outer->Insert(-1, container, false);
		c = new VyrTest::FilledRect(allocator, 30, 30, 0x80FFFFFF);
		container->Insert(-1, c, false);
		// This shape hangs from the root and not from the outer group, so it can leave the screen
		// without the others.
		far = new VyrTest::FilledRect(allocator, 8, 8);
		root.Insert(-1, far, false);
		far->Translate(100, 100);
	}

	Vyr::GroupObject* outer;
	Vyr::GroupObject* inner;
	Vyr::ContainerObject* container;
	ShapeObject* a;
	ShapeObject* b;
	ShapeObject* c;
	ShapeObject* far;
};

void ExpectSameGeometry(const ShapeObject& fused, const ShapeObject& separate, const char* step, const char* name)
{
	SCOPED_TRACE(std::string(step) + ": " + name);
	// Besides the vertices, the flags must agree: a leftover dirty flag or a wrong offscreen state
	// would only show in a later frame.
	EXPECT_EQ(separate.GetDirtyFlags(), fused.GetDirtyFlags());
	EXPECT_EQ(separate.IsOffscreen(), fused.IsOffscreen());
	const Vyr::Geometry* x = fused.GetPath().GetFillGeometry();
	const Vyr::Geometry* y = separate.GetPath().GetFillGeometry();
	// The counts are compared first because the byte comparison reads the same length from both
	// buffers, and the check for more than zero keeps it from passing on empty geometry.
	ASSERT_EQ(y->GetVerticesUsed(), x->GetVerticesUsed());
	ASSERT_GT(x->GetVerticesUsed(), 0u);
	// The comparison is exact, without a tolerance, so both ways must do the same float arithmetic
	// in the same order.
	EXPECT_EQ(0, memcmp(x->GetVertexData(), y->GetVertexData(), x->GetVerticesUsed() * sizeof(Vyr::Geometry::Vertex)));
}

TEST_F(SceneTest, PreparingDuringTheUpdateGivesWhatTheSeparatePassGives)
{
	ASSERT_EQ(0, game.loadResult);
	auto* plain = new Vyr::GroupObject(game.allocator(), nullptr);
	auto* separate = new SeparatelyPreparedGroup(game.allocator());
	// Both trees hang from one stage and are rendered in the same frame, so they differ only in
	// how their children are prepared.
	game.stage().Insert(-1, plain, false);
	game.stage().Insert(-1, separate, false);
	PreparedTree x(game.allocator(), *plain);
	PreparedTree y(game.allocator(), *separate);

	struct Step
	{
		const char* name;
		std::function<void(PreparedTree&)> change;
	};
	// The steps build on each other and nothing is reset between them. The far shape goes from x
	// 100 to -4900, off the 320 wide content, and the next step's 5000 brings it back.
	const Step steps[] = {
		{"first frame", [](PreparedTree&) {}},
		{"outer group moves", [](PreparedTree& t)
			{ t.outer->Translate(7.25f, -3.5f); }},
		{"inner group fades", [](PreparedTree& t)
			{ t.inner->SetAlpha(100); }},
		{"outer group fades and turns", [](PreparedTree& t)
			{ t.outer->SetAlpha(200); t.outer->Rotate(12); }},
		{"a shape's colour", [](PreparedTree& t)
			{ t.b->SetFillColor(0xFF123456); }},
		{"a shape leaves the screen", [](PreparedTree& t)
			{ t.far->Translate(-5000, 0); t.outer->Translate(1, 1); }},
		{"it comes back", [](PreparedTree& t)
			{ t.far->Translate(5000, 0); }},
		{"the container moves", [](PreparedTree& t)
			{ t.container->Translate(-4, 9); t.c->Scale(1.5f, 0.5f, false); }},
		{"the outer group hides and moves", [](PreparedTree& t)
			{ t.outer->SetVisible(false); t.outer->Translate(3, 3); }},
		{"it shows again", [](PreparedTree& t)
			{ t.outer->SetVisible(true); }},
	};
	for (const Step& step : steps)
	{
		step.change(x);
		step.change(y);
		game.RenderFrame();
		ExpectSameGeometry(*x.a, *y.a, step.name, "a");
		ExpectSameGeometry(*x.b, *y.b, step.name, "b");
		ExpectSameGeometry(*x.c, *y.c, step.name, "c");
		ExpectSameGeometry(*x.far, *y.far, step.name, "far");
	}
}

} // namespace

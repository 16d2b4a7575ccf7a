// Extension display objects made by the C test plug-in: the pusher, the order of the
// callbacks around the engine's operations, their answers and handles, property
// callbacks, messages, and the kinds' own differences.

#include "ExtensionObjectsFixture.h"

#include "Display/Lua/Vyr_ShapeObjectLua.h"
#include "Display/Objects/Vyr_EmitterObject.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Objects/Vyr_ObjectsProxy.h"
#include "Display/Objects/Vyr_ShapeObject.h"
#include "Display/Objects/Vyr_SnapshotObject.h"
#include "Display/Paint/Vyr_BufferBitmap.h"
#include "Display/Scene/Vyr_Display.h"

#include <cstring>
#include <fstream>

namespace
{

using VyrTest::MethodList;
using VyrTest::ObjectsGame;

// Plain shapes read their keys through the shape table itself.
bool IsExtension(const Vyr::DisplayObject* object)
{
	// The test compares the address of the proxy table and nothing else, so the answer means
	// something for shapes alone: an object of another kind need not use the shape table either.
	return &object->GetProxyVTable() != &Vyr::LuaShapeObjectProxyVTable::Constant();
}

// The list names Translate before Create, yet the trace follows the engine's own order: creation,
// insertion into the group, and then the move to (10, 20), which the extension hears as a
// translation.
TEST(ExtensionObjects, ACircleIsMadeByTheDisplayConstructorAndLeftAloneOnTheStack)
{
	ObjectsGame game;
	MethodList list{kOrvaneObjectsMethodTranslate, kOrvaneObjectsMethodCreate, kOrvaneObjectsMethodAddedToParent};
	game.Use(list);
	EXPECT_EQ("", game.Run("group = display.newGroup()\n"
						   "display.newRect(group, 0, 0, 4, 4)\n"
						   "circle = pushCircle(group, 10, 20, 5)\n"
						   "assert(circle.x == 10 and circle.y == 20 and circle.path.radius == 5)\n"
						   "assert(circle.parent == group and group.numChildren == 2)"));
	// One value was pushed and it is the whole stack: whatever the pusher needed on the way, the
	// constructor table included, has to be gone by now.
	EXPECT_EQ(1, game.lastResult);
	EXPECT_EQ(1, game.lastTop);
	EXPECT_EQ("Create Added< Added> Translate< Translate> ", game.Trace());
	// The parent handle walked: two children, the last of them this circle.
	EXPECT_EQ(2, gObjectsParentChildren);
	// The flag is 1 when the child at index 1, the last of the two, could be fetched and the
	// parent handle passed to the callback counts as many children as the one reached by walking.
	EXPECT_EQ(1, gObjectsFirstChildIsSelf);
	EXPECT_EQ(game.userData, gObjectsLastUserData);

	// Reading the trace empties it, so the next one starts here. The plain circle moves as well
	// but adds nothing: the single pair expected below belongs to the pushed circle.
	EXPECT_EQ("", game.Run("circle:translate(1, 2)\n"
						   "plain = display.newCircle(0, 0, 3)\n"
						   "plain:translate(1, 1)"));
	EXPECT_EQ("Translate< Translate> ", game.Trace());
	// A script's write of x or y is a move the extension hears of; writing the same value is none.
	EXPECT_EQ("", game.Run("circle.x = 30 circle.y = 40 circle.x = 30\n"
						   "assert(circle.x == 30 and circle.y == 40)"));
	// Three writes give two pairs. After the translation the circle is at (11, 22), so x to 30 and
	// y to 40 are moves, while the second x = 30 changes nothing.
	EXPECT_EQ("Translate< Translate> Translate< Translate> ", game.Trace());
	// The pusher hands its data to the constructor through pending state. Anything left there
	// would be picked up by the next object made, even one from a plain constructor.
	EXPECT_FALSE(Vyr::ObjectsProxyFields::IsPending());
	EXPECT_EQ(nullptr, game.game.display().TakePendingObjectFactory());
}

TEST(ExtensionObjects, AFailedPushAnswersZeroWithAnEmptyStack)
{
	ObjectsGame game;
	// The valid ids run from 1 to 23, so this list is refused before a constructor is called, and
	// the script gets no value at all rather than a nil.
	MethodList list{24};
	game.Use(list);
	EXPECT_EQ("", game.Run("assert(select('#', pushCircle(1, 2, 3)) == 0)"));
	EXPECT_EQ(0, game.lastResult);
	EXPECT_EQ(0, game.lastTop);
	// A constructor that makes nothing: an image that cannot be loaded.
	MethodList creation{kOrvaneObjectsMethodCreate};
	game.Use(creation);
	EXPECT_EQ("", game.Run("assert(pushImage('missing.png') == nil)"));
	EXPECT_EQ(0, game.lastTop);
	// Create is in the list but did not run: the constructor gave up on the missing file before
	// there was an object to tell the plug-in about.
	EXPECT_EQ("", game.Trace());
	EXPECT_FALSE(Vyr::ObjectsProxyFields::IsPending());
}

TEST(ExtensionObjects, AnErrorBeforeTheFactoryIsTakenLeavesNothingPending)
{
	ObjectsGame game;
	lua_State* L = game.L();
	// The constructor the pusher calls fails before it reaches the factory.
	ASSERT_TRUE(game.game.display().PushConstructors(L));
	// The constructor table stays on the stack until the pop further down, so that the real
	// newCircle, saved here in a global, can be put back into the same table.
	lua_getfield(L, -1, "newCircle");
	lua_setglobal(L, "realNewCircle");
	// The chunk returns a function, which lands above the constructor table. That is why the table
	// is at -2 when the field is replaced.
	ASSERT_EQ(0, luaL_dostring(L, "return function() error('fails before its factory') end"));
	lua_setfield(L, -2, "newCircle");
	MethodList list{kOrvaneObjectsMethodCreate, kOrvaneObjectsMethodTranslate};
	game.Use(list);
	// Run hands back the error text, so the failing constructor is recognised by its own message
	// and not just by the fact that something went wrong.
	const std::string error = game.Run("pushCircle(1, 2, 3)");
	EXPECT_NE(std::string::npos, error.find("fails before its factory")) << error;
	EXPECT_FALSE(Vyr::ObjectsProxyFields::IsPending());
	EXPECT_EQ(nullptr, game.game.display().TakePendingObjectFactory());

	lua_getglobal(L, "realNewCircle");
	lua_setfield(L, -2, "newCircle");
	lua_pop(L, 1);
	// The method list is still the one in use, so a factory left over from the failed push would
	// show here: this circle would be an extension and its move would be traced.
	EXPECT_EQ("", game.Run("plain = display.newCircle(0, 0, 3)\nplain:translate(1, 1)"));
	EXPECT_EQ("", game.Trace());
	EXPECT_FALSE(IsExtension(game.Object("plain")));
	// An argument error raised by the constructor itself clears them as well.
	EXPECT_NE("", game.Run("pushCircle(1, 2, 'three')"));
	EXPECT_FALSE(Vyr::ObjectsProxyFields::IsPending());
}

// The before callback's answer is compared with earlyReturnValue. A match ends the call with that
// answer; otherwise the engine runs, unless skipped, and then the after callback. With {1, 0, 0}
// the 0 does not match 1, so the engine's true replaces it. With {1, 0, 1} the engine is left out
// and the 0 stands as false.
TEST(ExtensionObjects, AnswerRecordsReturnEarlyOnlyWhenTheBeforeAnswerMatches)
{
	struct Case
	{
		uint32_t earlyReturnValue;
		int answer;
		uint32_t skip;
		bool result;
		const char* trace;
	};
	// The engine's answer for a circle is true.
	const Case cases[] = {
		{0, 0, 0, false, "CanCull< "},
		{1, 0, 0, true, "CanCull< CanCull> "},
		{1, 1, 0, true, "CanCull< "},
		{0, 1, 0, true, "CanCull< CanCull> "},
		{1, 0, 1, false, "CanCull< CanCull> "},
	};
	for (const Case& c : cases)
	{
		ObjectsGame game;
		MethodList list{kOrvaneObjectsMethodCanCull};
		list[kOrvaneObjectsMethodCanCull].answer.earlyReturnValue = c.earlyReturnValue;
		list[kOrvaneObjectsMethodCanCull].answer.skipEngineOperation = c.skip;
		game.Use(list);
		ASSERT_EQ("", game.Run("circle = pushCircle(0, 0, 5)"));
		gObjectsAnswer = c.answer;
		// Drops whatever the creation traced, so that the comparison below covers the one direct
		// call to CanCull.
		game.Trace();
		EXPECT_EQ(c.result, game.Object("circle")->CanCull()) << c.trace;
		EXPECT_EQ(c.trace, game.Trace());
	}
	ObjectsGame game;
	// With the before callback removed nobody writes an answer: the plug-in's after callback
	// leaves the result alone and the engine is skipped. The false comes from the value the call
	// starts with.
	MethodList list{kOrvaneObjectsMethodCanHitTest};
	list[kOrvaneObjectsMethodCanHitTest].answer.before = nullptr;
	list[kOrvaneObjectsMethodCanHitTest].answer.skipEngineOperation = 1;
	game.Use(list);
	ASSERT_EQ("", game.Run("circle = pushCircle(0, 0, 5)"));
	EXPECT_FALSE(game.Object("circle")->CanHitTest()); // skipped, and nobody answered
}

// With a shared scope the before callback's handle still decodes while the after callback runs.
// With scopePerCall the first scope has ended by then and the same handle is dead.
TEST(ExtensionObjects, HandlesAreSharedByOneCallUnlessEachCallbackGetsItsOwnScope)
{
	for (uint32_t perCall : {0u, 1u})
	{
		ObjectsGame game;
		MethodList list{kOrvaneObjectsMethodTranslate};
		list[kOrvaneObjectsMethodTranslate].plain.scopePerCall = perCall;
		game.Use(list);
		ASSERT_EQ("", game.Run("circle = pushCircle(0, 0, 5)"));
		game.Trace();
		// Without this the before callback would probe a handle from some earlier call. Zero makes
		// it skip the probe, and the after callback then tests the handle of this translation's
		// before callback.
		gObjectsLastHandle = 0;
		ASSERT_EQ("", game.Run("circle:translate(1, 1)"));
		EXPECT_EQ("Translate< Translate> ", game.Trace());
		EXPECT_EQ(perCall ? 0 : 1, gObjectsEarlierHandleDecodes) << perCall;
		// Kept past the call, a handle decodes to nothing.
		EXPECT_EQ(0, OrvaneObjectInvalidate(gObjectsLastHandle));
		// No scope is open outside a callback, so there is no slot to reserve and the answer is 0.
		EXPECT_EQ(0, OrvaneObjectGetAvailableSlot());
	}
}

TEST(ExtensionObjects, SkippedPreparationStillRunsTheCallbacksEachFrame)
{
	ObjectsGame game;
	MethodList list{kOrvaneObjectsMethodPrepare, kOrvaneObjectsMethodDraw};
	// The flag drops the engine's own step and nothing else: both Prepare callbacks run, and the
	// frame goes on to draw the object, as the trace shows.
	list[kOrvaneObjectsMethodPrepare].plain.skipEngineOperation = 1;
	game.Use(list);
	ASSERT_EQ("", game.Run("circle = pushCircle(100, 100, 20)"));
	game.game.RenderFrame();
	EXPECT_EQ("Prepare< Prepare> Draw< Draw> ", game.Trace());
	// The cast is sound because a pushed circle is a ShapeObject with other callbacks around it,
	// not a class unrelated to the engine's shapes.
	auto* circle = static_cast<Vyr::ShapeObject*>(game.Object("circle"));
	// Never built: the engine's preparation did not run.
	EXPECT_TRUE(circle->IsDirty(Vyr::DisplayObject::kGeometryFlag));
}

TEST(ExtensionObjects, ParentMatrixChangesStayWithTheCallbacksObjectMatrixChangesAreKept)
{
	ObjectsGame game;
	MethodList list{kOrvaneObjectsMethodUpdateTransform, kOrvaneObjectsMethodDidUpdateTransform};
	// The callback answers gObjectsAnswer, which is 0 here. If earlyReturnValue stayed 0 as well,
	// the two would match and the call would end before the engine computed a matrix.
	list[kOrvaneObjectsMethodUpdateTransform].answer.earlyReturnValue = 1; // R 0: the engine runs
	game.Use(list);
	gObjectsMatrixShift = 7;
	ASSERT_EQ("", game.Run("circle = pushCircle(100, 50, 5)"));
	game.game.RenderFrame();
	const Vyr::Matrix& stage = game.Object("circle")->GetStageMatrix();
	// The circle is at x 100 and DidUpdateTransform adds 7 to the object's matrix, giving 107. The
	// 1000 that UpdateTransform adds to the parent's matrix must not arrive, or this would be
	// 1107.
	EXPECT_FLOAT_EQ(107, stage.tx);
	EXPECT_FLOAT_EQ(50, stage.ty);
	// DidUpdateTransform is nested inside UpdateTransform. The copy-kept tag means that the after
	// callback got the same changed copy as the before callback, although the engine worked
	// without it.
	EXPECT_NE(std::string::npos, game.Trace().find("UpdateTransform< DidUpdateTransform< DidUpdateTransform> UpdateTransform>copy-kept"));
}

TEST(ExtensionObjects, PropertyCallbacksAndTheirFlags)
{
	struct Case
	{
		uint32_t noEarlyReturn, earlyReturnOnEmpty, skip;
		const char* script;
		const char* trace;
		float x = 10;
	};
	// The before callback pushes a value for pluginValue alone. A pushed value ends the read
	// unless noEarlyReturn is set; an empty answer goes on to the engine unless earlyReturnOnEmpty
	// or skip is set. So x reads 10 with no flags, and nil with either of these two; with skip the
	// after callback still runs, with earlyReturnOnEmpty it does not.
	const Case reads[] = {
		{0, 0, 0, "assert(circle.pluginValue == 42)", "Get< "},
		{1, 0, 0, "assert(circle.pluginValue == 42)", "Get< Get> "},
		{0, 0, 0, "assert(circle.x == 10)", "Get< Get> "},
		{0, 1, 0, "assert(circle.x == nil)", "Get< "},
		{0, 0, 1, "assert(circle.x == nil)", "Get< Get> "},
		// Keys that are not strings reach the callbacks as null.
		{0, 0, 0, "assert(circle[1] == nil and circle[true] == nil)", "Get<null-key Get> Get<null-key Get> "},
	};
	for (const Case& c : reads)
	{
		ObjectsGame game;
		MethodList list{kOrvaneObjectsMethodValueForKey};
		auto& record = list[kOrvaneObjectsMethodValueForKey].property;
		record.noEarlyReturn = c.noEarlyReturn;
		record.earlyReturnOnEmpty = c.earlyReturnOnEmpty;
		record.skipEngineOperation = c.skip;
		game.Use(list);
		// The callback pushes this number as pluginValue, which is where the 42 in the scripts
		// comes from.
		gObjectsAnswer = 42;
		ASSERT_EQ("", game.Run("circle = pushCircle(10, 20, 5)"));
		game.Trace();
		EXPECT_EQ("", game.Run(c.script)) << c.script;
		EXPECT_EQ(c.trace, game.Trace()) << c.script;
	}
	// A write that the before callback reports as handled stops there, without the after callback.
	// Each other write goes on to the engine, or past it when skipped, and is then followed by the
	// after callback.
	const Case writes[] = {
		{0, 0, 0, "circle.pluginValue = 5", "Set< "},
		{0, 0, 0, "circle.x = 30 assert(circle.x == 30)", "Set< Set> ", 30},
		// Nobody handles it: the table keeps the value, the object does not move.
		{0, 0, 1, "circle.x = 30 assert(rawget(circle, 'x') == 30)", "Set< Set> "},
		// A number key comes as its string (the engine drops it, as for any display object),
		// others as null (nobody handles them: the table keeps the value).
		{0, 0, 0, "circle[true] = 1 circle[2] = 2 assert(rawget(circle, true) == 1 and rawget(circle, 2) == nil)",
			"Set<null-key Set> Set< Set> "},
	};
	for (const Case& c : writes)
	{
		ObjectsGame game;
		MethodList list{kOrvaneObjectsMethodSetValueForKey};
		list[kOrvaneObjectsMethodSetValueForKey].property.skipEngineOperation = c.skip;
		game.Use(list);
		// The trace is not emptied after this line, so the exact match below also shows that
		// creating the circle sets no property through the callbacks.
		ASSERT_EQ("", game.Run("circle = pushCircle(10, 20, 5)"));
		EXPECT_EQ("", game.Run(c.script)) << c.script;
		EXPECT_EQ(c.trace, game.Trace()) << c.script;
		// The origin is read from the object and not from its Lua table. It is 30 for the handled
		// write of x and must still be the initial 10 in the other cases, even where the table
		// holds 30.
		EXPECT_FLOAT_EQ(c.x, game.Object("circle")->GetGeometricProperty(Vyr::DisplayObject::kOriginX)) << c.script;
	}
}

TEST(ExtensionObjects, TheCreationCallbackCanReplaceTheUserData)
{
	ObjectsGame game;
	int replacement = 0;
	gObjectsReplacementUserData = &replacement;
	MethodList list{kOrvaneObjectsMethodCreate, kOrvaneObjectsMethodTranslate};
	game.Use(list);
	ASSERT_EQ("", game.Run("circle = pushCircle(0, 0, 5)\ncircle:translate(1, 1)"));
	// Create itself was still given the game's user data. The pointer seen last comes from the
	// translation, so it proves that the replacement was stored for later callbacks.
	EXPECT_EQ(&replacement, gObjectsLastUserData);
}

TEST(ExtensionObjects, ASharedStreamOutlivesThePluginsReferenceAnOwnedOneGoesAtFinalize)
{
	ObjectsGame game;
	lua_State* L = game.L();
	MethodList list{kOrvaneObjectsMethodTranslate, kOrvaneObjectsMethodFinalize};
	// The plug-in builds the stream once and gets a registry reference to it, which is its own to
	// release. Both circles below are made from this one reference.
	const int reference = OrvaneObjectsBuildMethodStream(L, list.List());
	ASSERT_GE(reference, 0);
	game.UseReference(reference);
	ASSERT_EQ("", game.Run("a = pushCircle(0, 0, 5)\nb = pushCircle(0, 0, 6)"));
	// Once the reference is dropped and a full collection has run, the stream is alive only if the
	// two circles hold on to it themselves. Their moves would otherwise lose their callbacks.
	luaL_unref(L, LUA_REGISTRYINDEX, reference);
	lua_gc(L, LUA_GCCOLLECT, 0);
	game.Trace();
	ASSERT_EQ("", game.Run("a:translate(1, 1)\nb:translate(1, 1)"));
	EXPECT_EQ("Translate< Translate> Translate< Translate> ", game.Trace());

	// A finalize listener that moves the object still finds the object's own stream.
	game.Use(list);
	ASSERT_EQ("", game.Run("owned = pushCircle(0, 0, 5)\n"
						   "owned:addEventListener('finalize', function(event) event.target:translate(1, 1) end)\n"
						   "owned:removeSelf()\nowned = nil"));
	game.Trace();
	// Removing the object only orphans it; this is the step that finalizes it. The plug-in's
	// Finalize comes first, then the script's listener, whose translation still reaches the
	// callbacks.
	game.game.display().CollectOrphans(L);
	EXPECT_EQ("Finalize Translate< Translate> ", game.Trace());
	// The finalized object has let go of its stream, so this collection may free it while the game
	// is still running.
	lua_gc(L, LUA_GCCOLLECT, 0);
}

TEST(ExtensionObjects, MessagesReachExtensionObjectsAndAreIgnoredByEngineObjects)
{
	ObjectsGame game;
	MethodList list{kOrvaneObjectsMethodSendMessage};
	game.Use(list);
	ASSERT_EQ("", game.Run("circle = pushCircle(0, 0, 5)"));
	Vyr::DisplayObject* circle = game.Object("circle");
	// The plug-in uses the message's name as its trace tag, so "ping" in the trace is the text
	// that arrived.
	circle->SendMessage("ping", "abc", 3);
	EXPECT_EQ("ping ", game.Trace());
	EXPECT_EQ(3u, gObjectsMessageSize);

	// Sent through a handle from inside a callback: to itself, and to its plain parent.
	Vyr::HandleScope scope;
	auto self = Vyr::ObjectsProxyFields::ToHandle(scope.Encode(circle, Vyr::GetDisplayObjectHandleKind()));
	auto parent = Vyr::ObjectsProxyFields::ToHandle(scope.Encode(circle->GetParent(), Vyr::GetDisplayObjectHandleKind()));
	EXPECT_EQ(1, OrvaneObjectSendMessage(self, "hello", nullptr, 0));
	EXPECT_EQ("hello ", game.Trace());
	// The result tells whether the handle could be decoded, not whether anyone listened: the
	// engine's parent has no callback, yet the answer is 1 and the trace stays empty.
	EXPECT_EQ(1, OrvaneObjectSendMessage(parent, "hello", nullptr, 0));
	EXPECT_EQ("", game.Trace());
	EXPECT_EQ(0, OrvaneObjectSendMessage(self + 4, "hello", nullptr, 0)); // not a slot
	scope.End();
	// The same handle worked a moment ago. Ending its scope is what makes it decode to nothing.
	EXPECT_EQ(0, OrvaneObjectSendMessage(self, "hello", nullptr, 0));

	// The caller's scope: the handle is made there, and not at all when it is full.
	MethodList caller{kOrvaneObjectsMethodSendMessage};
	caller[kOrvaneObjectsMethodSendMessage].message.useCallerScope = 1;
	game.Use(caller);
	ASSERT_EQ("", game.Run("other = pushCircle(0, 0, 5)"));
	Vyr::DisplayObject* other = game.Object("other");
	Vyr::HandleScope outer;
	// A scope has eight slots, so seven reservations leave one. The first message uses it for its
	// handle; the second finds none and its callback is not called.
	for (int i = 0; i < 7; ++i)
	{
		outer.ReserveSlot();
	}
	other->SendMessage("first", nullptr, 0);
	other->SendMessage("second", nullptr, 0);
	EXPECT_EQ("first ", game.Trace());
}

TEST(ExtensionObjects, HandleOperationsRefuseWhatIsNoSlotOrNoChild)
{
	ObjectsGame game;
	ASSERT_EQ("", game.Run("group = display.newGroup()\ndisplay.newRect(group, 0, 0, 4, 4)"));
	Vyr::DisplayObject* group = game.Object("group");
	// The open scope is what gives the calls below their slots. The group's handle takes the first
	// of the eight and the reserved slot the second.
	Vyr::HandleScope scope;
	auto handle = Vyr::ObjectsProxyFields::ToHandle(scope.Encode(group, Vyr::GetDisplayObjectHandleKind()));
	OrvaneObjectHandle slot = OrvaneObjectGetAvailableSlot();
	EXPECT_EQ(1, OrvaneGroupObjectGetNumChildren(handle));
	// The group has one child, so 0 is the one valid index, and both neighbours of that range, -1
	// and 1, are refused.
	EXPECT_EQ(0, OrvaneGroupObjectGetChild(handle, -1, slot));
	EXPECT_EQ(0, OrvaneGroupObjectGetChild(handle, 1, slot));
	EXPECT_EQ(0, OrvaneGroupObjectGetChild(handle, 0, handle)); // not a reserved slot
	EXPECT_EQ(0, OrvaneObjectGetParent(handle, 0));
	EXPECT_EQ(1, OrvaneGroupObjectGetChild(handle, 0, slot));
	EXPECT_EQ(0, OrvaneGroupObjectGetNumChildren(slot)); // a rectangle is no group
	EXPECT_EQ(1, OrvaneObjectInvalidate(slot));
	// Source and destination are the same slot: the rectangle has to be decoded before its place
	// is overwritten with the parent. The count of 1 that follows shows that the slot now names
	// the group.
	EXPECT_EQ(1, OrvaneObjectGetParent(slot, slot));
	EXPECT_EQ(1, OrvaneGroupObjectGetNumChildren(slot));
	// Two slots are taken already, so these six fill the scope to its limit of eight.
	for (int i = 0; i < 6; ++i)
	{
		EXPECT_NE(0u, OrvaneObjectGetAvailableSlot());
	}
	EXPECT_EQ(0u, OrvaneObjectGetAvailableSlot()); // the ninth
}

TEST(ExtensionObjects, AContainerNeverRunsInsertionCallbacksAGroupAlwaysDoes)
{
	for (const char* kind : {"pushContainer(100, 100)", "pushGroup()"})
	{
		ObjectsGame game;
		MethodList list{kOrvaneObjectsMethodDidInsert, kOrvaneObjectsMethodDidRemove, kOrvaneObjectsMethodAddedToParent};
		game.Use(list);
		ASSERT_EQ("", game.Run(std::string("parent = ") + kind));
		EXPECT_EQ("Added< Added> ", game.Trace());
		// The value -1 cannot be a child count, so if it is still there at the end, no insertion
		// callback has run.
		gObjectsParentChildren = -1;
		// The rectangle enters the parent through its constructor, which is a new child; inserting
		// it again is a move of the same child; then it is removed. That makes one callback of
		// each sort for a group.
		ASSERT_EQ("", game.Run("local r = display.newRect(parent, 0, 0, 4, 4)\n"
							   "parent:insert(r)\n"
							   "r:removeSelf()"));
		const bool isGroup = std::string(kind) == "pushGroup()";
		// DidInsert has just a before callback in the plug-in, so each insertion leaves one tag,
		// while the removal leaves a pair.
		EXPECT_EQ(isGroup ? "DidInsert<new DidInsert<moved DidRemove< DidRemove> " : "", game.Trace()) << kind;
		// Its own handle is a group's: the insertion callbacks counted the child.
		EXPECT_EQ(isGroup ? 1 : -1, gObjectsParentChildren) << kind;
	}
}

TEST(ExtensionObjects, KindsDifferWhereTheirEngineClassesDo)
{
	ObjectsGame game;
	MethodList list{kOrvaneObjectsMethodCreate, kOrvaneObjectsMethodAddedToParent, kOrvaneObjectsMethodGetSelfBounds,
		kOrvaneObjectsMethodTranslate, kOrvaneObjectsMethodFinalize};
	game.Use(list);
	// Text: created, placed, measured twice, moved.
	ASSERT_EQ("", game.Run("text = pushText('hello', 50, 60, native.systemFont, 12)"));
	EXPECT_EQ("Create Added< Added> Bounds< Bounds> Bounds< Bounds> Translate< Translate> ", game.Trace());

	// An emitter that cannot be configured is never placed nor finalized.
	const std::string error = game.Run("pushEmitter({ maxParticles = 5 })");
	EXPECT_NE(std::string::npos, error.find("ERROR: invalid EmitterObject")) << error;
	// An emitter that had become an orphan would be finalized here. The trace holds Create alone,
	// so the failed one was not left for this step.
	game.game.display().CollectOrphans(game.L());
	EXPECT_EQ("Create ", game.Trace());

	// A line is hit only when a callback says so.
	MethodList hits{kOrvaneObjectsMethodHitTest};
	// An answer of 1 is returned as a hit at once. An answer of 0 does not match and goes on to
	// the engine's own test, which says no for a line.
	hits[kOrvaneObjectsMethodHitTest].answer.earlyReturnValue = 1;
	game.Use(hits);
	ASSERT_EQ("", game.Run("line = pushLine(0, 0, 100, 100)"));
	Vyr::DisplayObject* line = game.Object("line");
	gObjectsAnswer = 0;
	EXPECT_FALSE(line->HitTest(50, 50));
	gObjectsAnswer = 1;
	EXPECT_TRUE(line->HitTest(50, 50));

	// Offset corners make a rectangle projective; the proxy is a plain shape.
	game.Use(list);
	ASSERT_EQ("", game.Run("rect = pushRect(50, 50, 20, 20)\nrect.path.x1 = 5\n"
						   "plain = display.newRect(50, 50, 20, 20)\nplain.path.x1 = 5"));
	EXPECT_FALSE(static_cast<Vyr::ShapeObject*>(game.Object("rect"))->IsProjective());
	EXPECT_TRUE(static_cast<Vyr::ShapeObject*>(game.Object("plain"))->IsProjective());
	// The bounds callback widens what anchoring uses.
	Vyr::Rect bounds;
	// The list names GetSelfBounds and not the anchor's own method, so the widening gets here
	// through the former: a centred rectangle 20 wide ends at 10, and the callback adds 10.
	game.Object("rect")->GetSelfBoundsForAnchor(bounds);
	EXPECT_FLOAT_EQ(20, bounds.xMax);

	// A snapshot keeps its own keys and methods under the shape's.
	ASSERT_EQ("", game.Run("snapshot = pushSnapshot(40, 40)\n"
						   "assert(type(snapshot.invalidate) == 'function' and snapshot.group.numChildren == 0)\n"
						   "snapshot.group:insert(display.newRect(0, 0, 10, 10))\n"
						   "assert(snapshot.group.numChildren == 1)\n"
						   "snapshot.textureFilter = 'nearest'\n"
						   "assert(snapshot.textureFilter == 'nearest' and rawget(snapshot, 'textureFilter') == nil)\n"
						   "assert(snapshot.width == 50)")); // widened by the bounds callback
	auto* snapshot = static_cast<Vyr::SnapshotObject*>(game.Object("snapshot"));
	game.game.RenderFrame();
	// Nothing may be pending before the script invalidates the snapshot, or the check after it
	// would pass without invalidate having done anything.
	ASSERT_EQ(0, snapshot->GetPending());
	ASSERT_EQ("", game.Run("snapshot:invalidate()"));
	EXPECT_NE(0, snapshot->GetPending());
}

TEST(ExtensionObjects, SpriteAndEmitterMethodsReachTheEngine)
{
	ObjectsGame game;
	// Every image file is a white 4 x 4 square.
	game.game.platform->makeBitmap = [](const char*, bool) -> Vyr::PlatformBitmap*
	{
		auto* bitmap = new Vyr::BufferBitmap(nullptr, 4, 4, Vyr::PlatformBitmap::kRGBA);
		// Four bytes for each of 16 pixels, all at their maximum, give opaque white.
		std::memset(bitmap->WriteAccess(), 0xFF, 4 * 4 * 4);
		return bitmap;
	};
	// The file has to exist, but its content does not matter because the bitmap function above
	// ignores the path. The temporary stream closes at the end of this statement, so the file is
	// complete before the script runs.
	std::ofstream(game.game.PathFor("white.png")) << "image";
	MethodList list{kOrvaneObjectsMethodCreate, kOrvaneObjectsMethodAddedToParent};
	game.Use(list);
	// Frames of 2 x 2 divide the 4 x 4 image into exactly the four that the sheet and the sequence
	// ask for.
	EXPECT_EQ("", game.Run("local sheet = graphics.newImageSheet('white.png', { width = 2, height = 2, numFrames = 4 })\n"
						   "sprite = pushSprite(sheet, { name = 'all', start = 1, count = 4, time = 400 })\n"
						   "sprite:play()\n"
						   "assert(sprite.isPlaying and sprite.numFrames == 4)"));
	EXPECT_EQ("Create Added< Added> ", game.Trace());
	EXPECT_EQ("", game.Run("emitter = pushEmitter({ textureFileName = 'white.png', maxParticles = 5, "
						   "particleLifespan = 1, duration = -1 })\n"
						   "emitter:stop()"));
	EXPECT_EQ("Create Added< Added> ", game.Trace());
	EXPECT_EQ(Vyr::EmitterObject::kStopped, static_cast<Vyr::EmitterObject*>(game.Object("emitter"))->GetState());
	// A failed sprite leaves no factory behind.
	EXPECT_EQ("", game.Run("assert(pushSprite(graphics.newImageSheet('white.png', { width = 2, height = 2, numFrames = 1 }), 5) == nil)\n"
						   "plain = display.newRect(0, 0, 4, 4)"));
	// The rectangle is the first object made after the failed push, so it would be the one to pick
	// up a factory left behind.
	EXPECT_FALSE(IsExtension(game.Object("plain")));
}

TEST(ExtensionObjects, ImagesFromAFileAreNamedAsTheEnginesAre)
{
	ObjectsGame game;
	game.game.platform->makeBitmap = [](const char*, bool) -> Vyr::PlatformBitmap*
	{ return new Vyr::BufferBitmap(nullptr, 4, 4, Vyr::PlatformBitmap::kRGBA); };
	std::ofstream(game.game.PathFor("white.png")) << "image";
	MethodList list{kOrvaneObjectsMethodCreate};
	game.Use(list);
	EXPECT_EQ("", game.Run("assert(pushImage('white.png', 10, 10)._type == 'ImageObject')\n"
						   "assert(display.newImage('white.png')._type == 'ImageObject')\n"
						   "local sheet = graphics.newImageSheet('white.png', { width = 2, height = 2, numFrames = 4 })\n"
						   "assert(pushImage(sheet, 1)._type == display.newImage(sheet, 1)._type)\n"
						   "assert(pushImageRect('white.png', 8, 8)._type == display.newImageRect('white.png', 8, 8)._type)"));
	// Three pushes succeeded, two of images and one of an image rectangle. The engine's own
	// constructors called beside them add no entry.
	EXPECT_EQ("Create Create Create ", game.Trace());
}

} // namespace

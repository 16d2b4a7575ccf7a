// Object handles: valid only while their scope is active, only for their kind, and
// never for a later scope that reuses the same stack slots.

#include "ShapeFixture.h"
#include "DisplayFixture.h"

#include "Display/Objects/Vyr_DisplayObjectHandleKinds.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Objects/Vyr_ShapeObject.h"

#include <memory>

namespace
{

using Vyr::GetDisplayObjectHandleKind;
using Vyr::GetGroupObjectHandleKind;
using Vyr::HandleKind;
using Vyr::HandleScope;

// Two unrelated kinds, handed over by address, are enough to show that a handle decodes only for
// the kind it was encoded with.
const HandleKind kThing("Thing");
const HandleKind kOther("Other");

// Only the addresses matter and the values are never read. Nine is one more than the eight slots
// of a scope.
int gObjects[9];

TEST(HandleScope, TheNinthEncodeFailsAndLeavesTheEightSlots)
{
	HandleScope scope;
	void* handles[8];
	for (int i = 0; i < 8; ++i)
	{
		handles[i] = scope.Encode(&gObjects[i], &kThing);
		ASSERT_NE(handles[i], nullptr);
	}
	EXPECT_EQ(scope.Encode(&gObjects[8], &kThing), nullptr);
	// Reserved slots come out of the same eight, so a full scope cannot reserve one either.
	EXPECT_EQ(scope.ReserveSlot(), nullptr);
	for (int i = 0; i < 8; ++i)
	{
		EXPECT_EQ(HandleScope::Decode(handles[i], &kThing), &gObjects[i]);
	}
}

TEST(HandleScope, AHandleIsNeitherTheSlotsAddressNorAcceptedForAnotherKind)
{
	HandleScope scope;
	void* handle = scope.Encode(&gObjects[0], &kThing);
	EXPECT_EQ(HandleScope::Decode(handle, &kOther), nullptr);
	EXPECT_EQ(HandleScope::Decode(nullptr, &kThing), nullptr);
	// Encoding the same object again gives a second, different handle, and both decode to that
	// object.
	void* again = scope.Encode(&gObjects[0], &kThing);
	EXPECT_NE(again, handle); // each encoding takes a slot of its own
	EXPECT_EQ(HandleScope::Decode(again, &kThing), &gObjects[0]);
}

// Each call uses a scope at the same stack depth, as successive calls into a plug-in do.
void* EncodeInAFreshScope(int* object, void** keptHandle, void** decodedKept)
{
	HandleScope scope;
	// The new object is encoded before the kept handle is decoded. By then it occupies the slot
	// the old handle refers to, which is the case the caller wants to see refused.
	void* handle = scope.Encode(object, &kThing);
	*decodedKept = *keptHandle ? HandleScope::Decode(*keptHandle, &kThing) : nullptr;
	*keptHandle = handle;
	// The result is worked out before the scope is destroyed, so the fresh handle is still valid
	// at this point.
	return HandleScope::Decode(handle, &kThing);
}

TEST(HandleScope, AHandleKeptPastItsScopeNeverDecodes)
{
	void* kept = nullptr;
	void* decodedKept = nullptr;
	EXPECT_EQ(EncodeInAFreshScope(&gObjects[0], &kept, &decodedKept), &gObjects[0]);
	// The next call overwrites the kept handle, so the first one is saved to be checked while no
	// scope is active.
	void* first = kept;
	EXPECT_EQ(HandleScope::Decode(first, &kThing), nullptr);
	EXPECT_EQ(EncodeInAFreshScope(&gObjects[1], &kept, &decodedKept), &gObjects[1]);
	EXPECT_EQ(decodedKept, nullptr); // not the object now in the same slot

	HandleScope scope;
	void* before = scope.Encode(&gObjects[2], &kThing);
	// End closes the scope ahead of its destructor, and a later Encode makes it active again.
	// Handles from before the End stay dead even so.
	scope.End();
	EXPECT_EQ(HandleScope::Decode(before, &kThing), nullptr);
	void* after = scope.Encode(&gObjects[3], &kThing); // the same variable, active again
	EXPECT_EQ(HandleScope::Decode(before, &kThing), nullptr);
	EXPECT_EQ(HandleScope::Decode(after, &kThing), &gObjects[3]);
}

TEST(HandleScope, OuterHandlesDecodeWhileANestedScopeIsActive)
{
	HandleScope outer;
	void* outerHandle = outer.Encode(&gObjects[0], &kThing);
	{
		HandleScope inner;
		void* innerHandle = inner.Encode(&gObjects[1], &kThing);
		// Decode is static and is not told which scope to search, so it has to find the outer
		// scope by itself while the inner one is active.
		EXPECT_EQ(HandleScope::Decode(outerHandle, &kThing), &gObjects[0]);
		EXPECT_EQ(HandleScope::Decode(innerHandle, &kThing), &gObjects[1]);
	}
	EXPECT_EQ(HandleScope::Decode(outerHandle, &kThing), &gObjects[0]);
}

TEST(HandleScope, ReservedSlotsDecodeToNullUntilFilledAndKeepTheLastFill)
{
	HandleScope scope;
	void* reserved = scope.ReserveSlot();
	void* plain = scope.Encode(&gObjects[0], &kThing);
	ASSERT_NE(reserved, nullptr);
	// The handle itself is not null, but its slot is still empty. Filling it twice then replaces
	// the object: after objects 1 and 2 it decodes to object 2.
	EXPECT_EQ(HandleScope::Decode(reserved, &kThing), nullptr);
	EXPECT_TRUE(scope.FillReservedSlot(reserved, &gObjects[1], &kThing));
	EXPECT_TRUE(scope.FillReservedSlot(reserved, &gObjects[2], &kThing));
	EXPECT_EQ(HandleScope::Decode(reserved, &kThing), &gObjects[2]);

	// Only a slot obtained from ReserveSlot can be filled. One taken by Encode refuses and keeps
	// its first object.
	EXPECT_FALSE(scope.FillReservedSlot(plain, &gObjects[3], &kThing));
	EXPECT_EQ(HandleScope::Decode(plain, &kThing), &gObjects[0]);
	EXPECT_FALSE(scope.FillReservedSlot(nullptr, &gObjects[3], &kThing));
}

TEST(HandleScope, AnOuterReservedSlotCannotBeFilledThroughTheInnerScope)
{
	HandleScope outer;
	void* reserved = outer.ReserveSlot();
	HandleScope inner;
	inner.Encode(&gObjects[0], &kThing);
	// A fill works only through the scope that reserved the slot. The refusal leaves the slot
	// empty, and the outer scope can still fill it while the inner one is active.
	EXPECT_FALSE(inner.FillReservedSlot(reserved, &gObjects[1], &kThing));
	EXPECT_EQ(HandleScope::Decode(reserved, &kThing), nullptr);
	EXPECT_TRUE(outer.FillReservedSlot(reserved, &gObjects[1], &kThing));
	EXPECT_EQ(HandleScope::Decode(reserved, &kThing), &gObjects[1]);
}

// A value between two slots, or on a slot not in use, names no slot: forged or damaged
// handles decode to nothing and fill nothing.
TEST(HandleScope, HandlesOffASlotOrOnASlotNotInUseAreRefused)
{
	// Turning over one bit moves the address by that many bytes, up or down depending on whether
	// the bit was set.
	auto flipped = [](void* handle, uintptr_t bits)
	{ return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(handle) ^ bits); };
	{
		HandleScope scope;
		void* first = scope.Encode(&gObjects[0], &kThing);
		void* reserved = scope.ReserveSlot();
		// Slots are 16 bytes: each of these lands inside a slot, off its start.
		for (uintptr_t bits : {uintptr_t(2), uintptr_t(4), uintptr_t(8)})
		{
			EXPECT_EQ(HandleScope::Decode(flipped(first, bits), &kThing), nullptr) << bits;
			EXPECT_FALSE(scope.FillReservedSlot(flipped(reserved, bits), &gObjects[1], &kThing)) << bits;
		}
		EXPECT_EQ(HandleScope::Decode(first, &kThing), &gObjects[0]);
	}
	// The block above has closed its scope, so this one starts afresh with a single slot in use.
	HandleScope scope;
	void* only = scope.Encode(&gObjects[0], &kThing);
	// One slot up or down: the second slot is not in use, below the first is no slot.
	EXPECT_EQ(HandleScope::Decode(flipped(only, 16), &kThing), nullptr);
}

TEST(HandleScope, EndingTwiceOrEndingAnUnusedScopeKeepsTheInnermostScope)
{
	HandleScope outer;
	void* handle = outer.Encode(&gObjects[0], &kThing);
	{
		// This scope never encodes anything, so ending it must not close the outer scope in its
		// place.
		HandleScope unused;
		HandleScope twice;
		twice.Encode(&gObjects[1], &kThing);
		twice.End();
		// The second End finds the scope already closed. If it closed the innermost one
		// regardless, the outer handle checked below would stop decoding.
		twice.End();
		unused.End();
		EXPECT_EQ(HandleScope::Decode(handle, &kThing), &gObjects[0]);
		HandleScope next;
		void* nextHandle = next.Encode(&gObjects[2], &kThing);
		EXPECT_EQ(HandleScope::Decode(nextHandle, &kThing), &gObjects[2]);
	}
	// By now the destructors of all three inner scopes have run too, and these must not end the
	// outer scope either.
	EXPECT_EQ(HandleScope::Decode(handle, &kThing), &gObjects[0]);
}

class DisplayObjectHandles : public ::testing::Test
{
protected:
	DisplayObjectHandles() :
		game("application = { content = { width = 320, height = 480 } }")
	{
	}
	VyrTest::DisplayGame game;
};

TEST_F(DisplayObjectHandles, AGroupEncodedAsADisplayObjectIsAGroupAndAShapeIsNot)
{
	std::unique_ptr<Vyr::GroupObject> group(new Vyr::GroupObject(game.allocator(), nullptr));
	std::unique_ptr<Vyr::DisplayObject> shape(new VyrTest::FilledRect(game.allocator(), 10, 10));
	// Declared after the two objects, the scope ends before they are deleted.
	HandleScope scope;
	void* groupHandle = scope.Encode(group.get(), GetDisplayObjectHandleKind());
	void* shapeHandle = scope.Encode(shape.get(), GetDisplayObjectHandleKind());
	// Both objects were encoded as display objects, so the answer for the group kind depends on
	// what the object really is: the group decodes, the shape gives null.
	EXPECT_EQ(HandleScope::Decode(groupHandle, GetGroupObjectHandleKind()), group.get());
	EXPECT_EQ(HandleScope::Decode(groupHandle, GetDisplayObjectHandleKind()), group.get());
	EXPECT_EQ(HandleScope::Decode(shapeHandle, GetDisplayObjectHandleKind()), shape.get());
	EXPECT_EQ(HandleScope::Decode(shapeHandle, GetGroupObjectHandleKind()), nullptr);

	void* reserved = scope.ReserveSlot();
	EXPECT_TRUE(scope.FillReservedSlot(reserved, group.get(), GetDisplayObjectHandleKind()));
	EXPECT_EQ(HandleScope::Decode(reserved, GetGroupObjectHandleKind()), group.get());
	// Filling with null counts as a success and empties the slot again.
	EXPECT_TRUE(scope.FillReservedSlot(reserved, nullptr, GetDisplayObjectHandleKind()));
	EXPECT_EQ(HandleScope::Decode(reserved, GetGroupObjectHandleKind()), nullptr);
}

} // namespace

// Named resources the runtime finds by name and keeps in one list.

#include "GameFixture.h"

#include "Runtime/Vyr_RuntimeCachedResource.h"

using VyrTest::Game;

TEST(RuntimeCachedResource, NamedResourceIsFoundUntilItsLastRelease)
{
	Game game({});
	ASSERT_EQ(0, game.Load());
	Vyr::Runtime& runtime = *game.runtime;
	// A named resource enters the runtime's list by itself: it is found below without a call to
	// AttachCachedResource.
	auto* resource = new Vyr::CachedResource(runtime, "sheet");
	resource->Retain();
	resource->Retain();
	EXPECT_EQ(resource, runtime.GetCachedResource("sheet"));
	EXPECT_EQ(nullptr, runtime.GetCachedResource("other"));
	EXPECT_EQ(nullptr, runtime.GetCachedResource(nullptr));

	auto* unnamed = new Vyr::CachedResource(runtime, nullptr);
	// The list is a ring, so a resource that is its own successor is in no list. Attaching it by
	// hand links it to the others, even without a name.
	EXPECT_EQ(unnamed, unnamed->GetNext()) << "an unnamed resource stays alone";
	runtime.AttachCachedResource(unnamed);
	EXPECT_NE(unnamed, unnamed->GetNext());

	resource->Release();
	// Two Retain calls need two Release calls: the name is still found after the first and gone
	// after the second.
	EXPECT_EQ(resource, runtime.GetCachedResource("sheet"));
	resource->Release();
	EXPECT_EQ(nullptr, runtime.GetCachedResource("sheet"));
	unnamed->Release();
	EXPECT_EQ(0, lua_gettop(game.L()));
}

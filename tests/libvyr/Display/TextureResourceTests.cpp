// Texture resources: texture-memory accounting, the delayed release of their texture and
// Lua object, size queries, the texture object and "releaseSelf", and format conversion.
#include "DisplayFixture.h"

#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResource.h"
#include "Display/Lua/Vyr_TextureResourceAdapter.h"
#include "Core/Vyr_SharedPtr.h"
#include "Renderer/Vyr_TextureBitmap.h"

namespace
{

using Vyr::TextureResource;

// Counts its destruction, so that tests see when the scene lets go of it.
class CountedTexture : public Vyr::TextureBitmap
{
public:
	CountedTexture(unsigned width, unsigned height, int* deaths) :
		TextureBitmap(nullptr, width, height, Vyr::kTextureFormatRGBA, Vyr::kTextureFilterLinear),
		fDeaths(deaths)
	{
	}
	~CountedTexture() override { ++*fDeaths; }

private:
	// Borrowed, not owned. The counter has to outlive the texture, which can be deleted long after
	// the resource that carried it.
	int* fDeaths;
};

// A bitmap with a size and a format but no pixels: GetBits() answers null. It serves tests that
// ask about dimensions or ownership and would not do where texels are read.
class SizedBitmap : public Vyr::PlatformBitmap
{
public:
	SizedBitmap(uint32_t width, uint32_t height) :
		fWidth(width),
		fHeight(height)
	{
	}
	const void* GetBits() const override { return nullptr; }
	void FreeBits() const override {}
	uint32_t Width() const override { return fWidth; }
	uint32_t Height() const override { return fHeight; }
	Format GetFormat() const override { return kRGBA; }

private:
	uint32_t fWidth;
	uint32_t fHeight;
};

// A kind of resource that keeps the base behaviour of every operation but the adapter's.
class PlainResource : public TextureResource
{
public:
	PlainResource(Vyr::TextureFactory& factory, Vyr::Texture* texture, Vyr::PlatformBitmap* bitmap,
		_Type type = kTextureResourceBitmap, int* deaths = nullptr) :
		TextureResource(factory, texture, bitmap, type),
		fDeaths(deaths)
	{
	}
	~PlainResource() override
	{
		// The counter is optional, so a resource made without one dies uncounted.
		if (fDeaths)
		{
			++*fDeaths;
		}
	}
	const Vyr::MLuaUserdataAdapter& GetAdapter() const override { return Vyr::TextureResourceAdapter::Constant(); }

private:
	int* fDeaths;
};

class TextureResourceTest : public ::testing::Test
{
protected:
	Vyr::TextureFactory& factory() const { return game->display().GetTextureFactory(); }
	Vyr::Scene& scene() const { return game->display().GetScene(); }
	lua_State* L() const { return game->L(); }
	// The accounting test flips this runtime property between making and destroying a resource.
	void SetMainLoaded(bool on) { game->runtime->SetProperty(Vyr::Runtime::kMainLoadedProperty, on); }

	// Runs the scene's collection until its frame counter is a multiple of period.
	void CollectUntilMultipleOf(int period)
	{
		// The body runs before the test, so a call made when the counter already stands on a
		// multiple still collects and goes on to a later multiple. Two calls in a row therefore
		// pass two separate multiples, which the release tests rely on.
		do
		{
			scene().Collect(L());
		} while (scene().GetFrameCounter() % period != 0);
	}

	// Runs Lua code with the texture object as the global "tex"; answers the error, empty when none.
	std::string RunWithTexture(TextureResource& resource, const char* code)
	{
		// PushProxy leaves the object on the stack and lua_setglobal takes it off, so the chunk
		// starts with the stack as the caller left it.
		resource.PushProxy(L());
		lua_setglobal(L(), "tex");
		std::string error;
		if (luaL_dostring(L(), code) != 0)
		{
			// The message is copied into the string before the pop, because Lua may free its own
			// copy once the value has left the stack.
			error = lua_tostring(L(), -1);
			lua_pop(L(), 1);
		}
		return error;
	}

	// Textures die in the scene's release lists, after the test body: the counts outlive the game.
	int deaths = 0;
	int textureDeaths = 0;
	int cachedDeaths = 0;
	// Has to stay declared after the counters: members are destroyed in reverse order, so the game
	// goes first and the textures it still holds can write to live counters.
	std::unique_ptr<VyrTest::DisplayGame> game = std::make_unique<VyrTest::DisplayGame>("");
};

// The main-loaded property is looked at separately when a resource is made and when it is
// destroyed. A texture made while it is off and destroyed while it is on therefore takes off 32
// bytes that were not added, and the opposite order leaves 32 bytes counted.
TEST_F(TextureResourceTest, TextureMemoryCountsOnlyTexturesMadeOrDestroyedWhileMainIsLoaded)
{
	struct Case
	{
		bool texture;
		bool loadedWhenMade;
		bool loadedWhenDestroyed;
		int32_t afterMaking;
		int32_t afterDestroying;
	};
	// A 4 x 2 RGBA texture holds 32 bytes.
	const Case cases[] = {
		{true, true, true, 32, 0},
		{true, false, false, 0, 0},
		{true, false, true, 0, -32},
		{true, true, false, 32, 32},
		{false, true, true, 0, 0},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(::testing::Message() << "texture " << c.texture << ", loaded " << c.loadedWhenMade << "/"
										  << c.loadedWhenDestroyed);
		// Taken afresh for each row, since the factory is shared and rows three and four leave its
		// total 32 bytes lower and higher than they found it.
		int32_t start = factory().GetTextureMemoryUsed();
		SetMainLoaded(c.loadedWhenMade);
		Vyr::Texture* texture = c.texture ? new CountedTexture(4, 2, &deaths) : nullptr;
		Vyr::PlatformBitmap* bitmap = c.texture ? nullptr : new SizedBitmap(4, 2);
		auto* resource = new PlainResource(factory(), texture, bitmap);
		EXPECT_EQ(factory().GetTextureMemoryUsed() - start, c.afterMaking);
		SetMainLoaded(c.loadedWhenDestroyed);
		delete resource;
		// The total is expected to change as soon as the resource is deleted, although the texture
		// itself waits in the scene's release lists.
		EXPECT_EQ(factory().GetTextureMemoryUsed() - start, c.afterDestroying);
	}
}

TEST_F(TextureResourceTest, TextureIsDeletedAtTheSecondSwapOfTheReleaseListsAfterTheResourceGoes)
{
	CollectUntilMultipleOf(4);
	// Steps off the multiple of four, so the release below falls between two swaps and both of
	// them are still to come.
	scene().Collect(L());
	// The resource dies here at once. Its texture is handed to the scene, so the count is still
	// zero on the next line.
	delete new PlainResource(factory(), new CountedTexture(2, 2, &deaths), nullptr);
	EXPECT_EQ(deaths, 0);
	CollectUntilMultipleOf(4);
	EXPECT_EQ(deaths, 0) << "the first swap only moves it to the older list";
	CollectUntilMultipleOf(4);
	EXPECT_EQ(deaths, 1);
}

TEST_F(TextureResourceTest, SizeIsTheBitmapsWhenThereIsOneElseTheTextures)
{
	// The two sizes differ in both dimensions, so an answer taken from the wrong source cannot
	// pass.
	PlainResource both(factory(), new CountedTexture(16, 8, &deaths), new SizedBitmap(64, 32));
	EXPECT_EQ(both.GetWidth(), 64u);
	EXPECT_EQ(both.GetHeight(), 32u);
	PlainResource textureOnly(factory(), new CountedTexture(16, 8, &deaths), nullptr);
	EXPECT_EQ(textureOnly.GetWidth(), 16u);
	EXPECT_EQ(textureOnly.GetHeight(), 8u);
}

TEST_F(TextureResourceTest, BaseOperationsChangeNothing)
{
	auto* texture = new CountedTexture(2, 2, &deaths);
	auto* bitmap = new SizedBitmap(2, 2);
	PlainResource resource(factory(), texture, bitmap, TextureResource::kTextureResourceCapture);
	resource.SetName("capture 1");
	// Creates the texture object before the operations below, so that they run on a resource that
	// has one to lose.
	resource.PushProxy(L());
	lua_pop(L(), 1);
	resource.Render(game->renderer());
	resource.Teardown();
	resource.ReleaseLuaReferences(L());
	EXPECT_EQ(resource.GetTexture(), texture);
	EXPECT_EQ(resource.GetBitmap(), bitmap);
	EXPECT_EQ(resource.GetType(), TextureResource::kTextureResourceCapture);
	EXPECT_EQ(resource.GetName(), "capture 1");
	EXPECT_EQ(resource.GetFactory(), &factory());
	EXPECT_EQ(RunWithTexture(resource, "assert(tex.filename == 'capture 1' and tex.type == 'capture')"), "");
	EXPECT_EQ(deaths, 0);
}

TEST_F(TextureResourceTest, TextureObjectReportsItsKindByName)
{
	// The values 4 and -1 have no name of their own and take the fallback, which is why the table
	// holds plain integers that are cast to the type.
	const std::pair<int, const char*> cases[] = {
		{0, "image"}, {1, "canvas"}, {2, "capture"}, {3, "external"}, {4, "unknown"}, {-1, "unknown"}};
	for (const auto& [type, name] : cases)
	{
		PlainResource resource(factory(), nullptr, new SizedBitmap(1, 1), TextureResource::_Type(type));
		// The second argument of assert is the kind actually reported, so a mismatch shows up in
		// the error text that is compared with the empty string.
		std::string check = std::string("assert(tex.type == '") + name + "', tex.type)";
		EXPECT_EQ(RunWithTexture(resource, check.c_str()), "") << type;
	}
}

TEST_F(TextureResourceTest, TheSameTextureObjectIsPushedUntilItIsReleased)
{
	PlainResource resource(factory(), new CountedTexture(2, 2, &deaths), nullptr);
	int top = lua_gettop(L());
	resource.PushProxy(L());
	resource.PushProxy(L());
	EXPECT_TRUE(lua_isuserdata(L(), -1));
	// Raw equality compares identity without metamethods, so two different objects for the same
	// resource would fail here.
	EXPECT_TRUE(lua_rawequal(L(), -1, -2));
	resource.ReleaseSelf();
	resource.PushProxy(L());
	EXPECT_TRUE(lua_isuserdata(L(), -1));
	// The stack now holds the old object twice with the new one on top, so index -2 is the
	// released object, here and in the field lookup below.
	EXPECT_FALSE(lua_rawequal(L(), -1, -2));
	// The released object refers to nothing any more.
	lua_getfield(L(), -2, "type");
	EXPECT_TRUE(lua_isnil(L(), -1));
	lua_settop(L(), top);
}

TEST_F(TextureResourceTest, ReleasedTextureObjectStaysAnchoredUntilTheScenesProxyCollection)
{
	PlainResource resource(factory(), new CountedTexture(2, 2, &deaths), nullptr);
	// A weak table sees when Lua is free to collect the object.
	ASSERT_EQ(RunWithTexture(resource, "watch = setmetatable({tex}, {__mode = 'v'}); tex = nil"), "");
	// Lines the counter up with a multiple of 32, so the single collection after the release is
	// not yet the one that drops the anchor.
	CollectUntilMultipleOf(32);
	resource.ReleaseSelf();
	scene().Collect(L());
	// A full cycle clears weak entries whose object has no strong reference. The entry survives,
	// and the global is already nil, so the scene must still be holding the object.
	lua_gc(L(), LUA_GCCOLLECT, 0);
	ASSERT_EQ(luaL_dostring(L(), "assert(watch[1] ~= nil, 'still anchored')"), 0) << lua_tostring(L(), -1);
	CollectUntilMultipleOf(32);
	lua_gc(L(), LUA_GCCOLLECT, 0);
	ASSERT_EQ(luaL_dostring(L(), "assert(watch[1] == nil, 'collected')"), 0) << lua_tostring(L(), -1);
}

TEST_F(TextureResourceTest, ReleaseSelfTakesTheResourceOutOfTheCacheAndASecondCallIsHarmless)
{
	// Two counters tell the resource's death from its texture's, because releasing the object ends
	// the first at once and only queues the second.
	Vyr::SharedPtr<TextureResource> cached(new PlainResource(
		factory(), new CountedTexture(2, 2, &textureDeaths), nullptr, TextureResource::kTextureResourceCanvas, &deaths));
	cached->SetName("canvas 1");
	factory().AddToCache(cached);
	// A plain reference that owns nothing. Once the shared pointer is emptied on the next line,
	// the cache alone keeps the resource alive.
	TextureResource& resource = *cached;
	cached = Vyr::SharedPtr<TextureResource>();
	ASSERT_EQ(deaths, 0) << "the cache holds it";

	// The method is saved in a global first, because the object stops answering it after the
	// release. The resource is destroyed during this call, so the reference must not be used
	// afterwards.
	EXPECT_EQ(RunWithTexture(resource, "release = tex.releaseSelf; assert(tex.filename == 'canvas 1'); release(tex)"), "");
	EXPECT_EQ(deaths, 1);
	// Zero shows that releaseSelf has already taken the entry out under that name.
	EXPECT_EQ(factory().RemoveFromCache("canvas 1"), 0);
	EXPECT_EQ(luaL_dostring(L(), "release(tex); assert(tex.filename == nil)"), 0) << lua_tostring(L(), -1);
	// The object no longer answers the method: calling it through the object is a script error.
	EXPECT_NE(luaL_dostring(L(), "tex:releaseSelf()"), 0);
	lua_pop(L(), 1);
	// The texture still waits in the scene's release queue.
	EXPECT_EQ(textureDeaths, 0);
}

TEST_F(TextureResourceTest, ReleaseSelfOfAnUncachedResourceOnlyLetsGoOfTheTextureObject)
{
	// Lives on the test's stack with no shared pointer, so releasing it must not try to delete it.
	// The death count stays at zero to show that.
	PlainResource resource(factory(), nullptr, new SizedBitmap(2, 2), TextureResource::kTextureResourceBitmap, &deaths);
	resource.SetName("not cached");
	EXPECT_EQ(RunWithTexture(resource, "tex:releaseSelf(); assert(tex.filename == nil)"), "");
	// By now the texture object is gone, so this covers a release with nothing left to let go of.
	resource.ReleaseSelf();
	EXPECT_EQ(deaths, 0);
	EXPECT_EQ(resource.GetName(), "not cached");
}

TEST_F(TextureResourceTest, ReleaseSelfRefusesAnyValueButItsOwnTextureObject)
{
	PlainResource first(factory(), nullptr, new SizedBitmap(2, 2));
	PlainResource second(factory(), nullptr, new SizedBitmap(2, 2));
	second.PushProxy(L());
	lua_setglobal(L(), "other");
	// No argument, a number, another resource's texture object and a plain table. The third shows
	// that being a texture object is not enough: it must be the one the method was read from.
	const char* calls[] = {"tex.releaseSelf()", "tex.releaseSelf(42)", "tex.releaseSelf(other)", "tex.releaseSelf({})"};
	for (const char* call : calls)
	{
		std::string error = RunWithTexture(first, call);
		EXPECT_NE(error.find("releaseSelf: expected the texture object"), std::string::npos) << call << ": " << error;
	}
	// The object of the second resource still reports its type, so the refused call did not
	// release the object passed to it.
	EXPECT_EQ(RunWithTexture(first, "assert(tex.type == 'image' and other.type == 'image')"), "");
}

TEST_F(TextureResourceTest, ConvertFormatGivesThePlatformBitmapFormatThatHoldsTheTexels)
{
	// Each pair is a texture format and the expected bitmap format. 2, 4 and 6 keep their number,
	// and the other values listed, including the out-of-range -1 and 99, give 3.
	const std::pair<int, int> cases[] = {{0, 3}, {1, 3}, {2, 2}, {3, 3}, {4, 4}, {5, 3}, {6, 6}, {7, 3}, {-1, 3}, {99, 3}};
	for (const auto& [format, expected] : cases)
	{
		EXPECT_EQ(TextureResource::ConvertFormat(Vyr::TextureFormat(format)), expected) << format;
	}
}

TEST_F(TextureResourceTest, ResourcesThatOutliveTheFactoryLetGoOfTheirTextureAndObjectThemselves)
{
	Vyr::SharedPtr<TextureResource> held(new PlainResource(factory(), new CountedTexture(2, 2, &textureDeaths), nullptr));
	held->PushProxy(L());
	lua_pop(L(), 1);
	Vyr::SharedPtr<TextureResource> cached(new PlainResource(
		factory(), nullptr, new SizedBitmap(1, 1), TextureResource::kTextureResourceBitmap, &cachedDeaths));
	cached->SetName("cached");
	factory().AddToCache(cached);
	cached = Vyr::SharedPtr<TextureResource>();

	// Destroys the factory, its cache and the Lua state while the test still holds one resource
	// that has a texture and a texture object.
	game.reset();
	EXPECT_EQ(cachedDeaths, 1) << "the cache goes with the factory";
	// The pointer has to be cleared, since the resource outlives the factory and would otherwise
	// reach for a destroyed one.
	EXPECT_EQ(held->GetFactory(), nullptr);
	// With no factory or Lua state left, this has to do nothing harmful, and it leaves the texture
	// to the resource's own destruction.
	held->ReleaseSelf();
	EXPECT_EQ(textureDeaths, 0);
	held = Vyr::SharedPtr<TextureResource>();
	EXPECT_EQ(textureDeaths, 1) << "no scene is left to wait in";
}

} // namespace

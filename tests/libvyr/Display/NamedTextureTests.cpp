// The texture factory's named textures (kept alive until released), its weak cache of
// every resource made under a key, and plug-in textures made under a name.
#include "DisplayFixture.h"

#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResource.h"
#include "Display/Lua/Vyr_TextureResourceAdapter.h"
#include "orvane/OrvaneRenderer.h"

#include <map>

namespace
{

using Vyr::SharedPtr;
using Vyr::TextureResource;

// Records, when it dies, whether the factory still knew it (so its texture waited in the scene).
class KindResource : public TextureResource
{
public:
	// The two null arguments leave the resource without a bitmap or other backing data. Only its
	// type, its name and its moment of death matter to these tests.
	KindResource(Vyr::TextureFactory& factory, _Type type, std::map<std::string, bool>* deaths) :
		TextureResource(factory, nullptr, nullptr, type),
		fDeaths(deaths)
	{
	}
	// Indexing the map inserts an entry whether the value is true or false. An entry's presence
	// therefore says that the resource died, and its value says whether the factory pointer was
	// still set at that moment.
	~KindResource() override { (*fDeaths)[GetName()] = GetFactory() != nullptr; }
	const Vyr::MLuaUserdataAdapter& GetAdapter() const override { return Vyr::TextureResourceAdapter::Constant(); }

private:
	std::map<std::string, bool>* fDeaths;
};

unsigned Zero(void*)
{
	return 0;
}

const void* NoPixels(void*)
{
	return nullptr;
}

class NamedTextureTest : public ::testing::Test
{
protected:
	Vyr::TextureFactory& factory() const { return game->display().GetTextureFactory(); }

	// Kept under its name, as graphics.newTexture keeps canvases and captures.
	void Keep(const std::string& name, TextureResource::_Type type)
	{
		// The local pointer goes out of scope when this function returns, so from then on only the
		// factory can keep the resource alive.
		SharedPtr<TextureResource> resource(new KindResource(factory(), type, &deaths));
		// Remember comes first because it gives the resource its name, and AddToCache takes no
		// name of its own. A resource that is still unnamed at that point is not kept.
		factory().Remember(name, resource);
		factory().AddToCache(resource);
	}

	SharedPtr<TextureResource> External(const std::string& name)
	{
		// Zeroing the struct leaves the callbacks that are not set below null, and size tells the
		// library how large a struct the caller filled in.
		OrvaneExternalTextureCallbacks callbacks = {};
		callbacks.size = sizeof(callbacks);
		callbacks.width = &Zero;
		callbacks.height = &Zero;
		callbacks.bitmap = &NoPixels;
		SharedPtr<TextureResource> resource = factory().CreateExternal(name, callbacks, nullptr);
		factory().AddToCache(resource);
		return resource;
	}

	// Declared before game so that it is destroyed after it. Resources that die while the game is
	// torn down still write into a live map.
	std::map<std::string, bool> deaths;
	std::unique_ptr<VyrTest::DisplayGame> game = std::make_unique<VyrTest::DisplayGame>("");
};

TEST_F(NamedTextureTest, ReleasingByKindKeepsTheOtherKindsAndKindFourReleasesEverything)
{
	Keep("canvas A", TextureResource::kTextureResourceCanvas);
	Keep("canvas B", TextureResource::kTextureResourceCanvas);
	Keep("capture", TextureResource::kTextureResourceCapture);
	// The returned pointer is dropped at once, so the factory alone holds this texture, as it does
	// the three above.
	External("external");

	factory().ReleaseByType(TextureResource::kTextureResourceCanvas);
	EXPECT_EQ(deaths.count("canvas A"), 1u);
	EXPECT_EQ(deaths.count("canvas B"), 1u);
	EXPECT_TRUE(factory().Find("capture").IsValid());
	EXPECT_TRUE(factory().Find("external").IsValid());

	factory().ReleaseByType(TextureResource::kTextureResourceExternal);
	EXPECT_FALSE(factory().Find("external").IsValid());
	EXPECT_TRUE(factory().Find("capture").IsValid());

	// No resource here has type 4 as its own kind. The value matches them all, so the capture,
	// which survived both earlier releases, goes now.
	factory().ReleaseByType(4);
	EXPECT_FALSE(factory().Find("capture").IsValid());
	// Two canvases and one capture make three. The external texture is not a KindResource and so
	// leaves no entry.
	EXPECT_EQ(deaths.size(), 3u);
}

TEST_F(NamedTextureTest, TheWeakCacheAnswersOnlyLiveResources)
{
	SharedPtr<TextureResource> held(new KindResource(factory(), TextureResource::kTextureResourceBitmap, &deaths));
	factory().Remember("/images/a.png", held);
	EXPECT_EQ(held->GetName(), "/images/a.png");
	EXPECT_EQ(factory().Find("/images/a.png").Get(), held.Get());
	EXPECT_FALSE(factory().Find("/images/b.png").IsValid());

	// This drops the only strong reference. Remember alone was called for this resource, not
	// AddToCache, so nothing else holds it.
	held = SharedPtr<TextureResource>();
	EXPECT_EQ(deaths.count("/images/a.png"), 1u) << "the cache does not keep it alive";
	EXPECT_FALSE(factory().Find("/images/a.png").IsValid());
	EXPECT_EQ(factory().RemoveFromCache("/images/a.png"), 0);
}

TEST_F(NamedTextureTest, AResourceWithoutANameIsNotKept)
{
	SharedPtr<TextureResource> unnamed(new KindResource(factory(), TextureResource::kTextureResourceCanvas, &deaths));
	factory().AddToCache(unnamed);
	unnamed = SharedPtr<TextureResource>();
	EXPECT_EQ(deaths.count(""), 1u);
}

TEST_F(NamedTextureTest, CreatingAnExternalTextureUnderAKeptNameGivesTheKeptOne)
{
	SharedPtr<TextureResource> first = External("orvane://exTex_test");
	ASSERT_TRUE(first.IsValid());
	EXPECT_EQ(first->GetType(), TextureResource::kTextureResourceExternal);
	// The second call also passes the kept texture to AddToCache again, which must leave the same
	// object in place.
	EXPECT_EQ(External("orvane://exTex_test").Get(), first.Get());
	EXPECT_EQ(factory().Find("orvane://exTex_test").Get(), first.Get());
}

TEST_F(NamedTextureTest, TheDisplayReleasesItsNamedTexturesWhileTheFactoryStillExists)
{
	Keep("canvas", TextureResource::kTextureResourceCanvas);
	Keep("capture", TextureResource::kTextureResourceCapture);
	game.reset();
	// The size is checked before the map is indexed below, because indexing a missing name would
	// add a false entry for it.
	ASSERT_EQ(deaths.size(), 2u);
	EXPECT_TRUE(deaths["canvas"]);
	EXPECT_TRUE(deaths["capture"]);
}

} // namespace

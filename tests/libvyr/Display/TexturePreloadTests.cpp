// The texture factory's per-frame work (preloads and texture updates), its built-in white
// texture and render targets, and what a capture leaves in the renderer, on the recording
// back end.
#include "DisplayFixture.h"

#include "Display/Paint/Vyr_BitmapPaint.h"
#include "Display/Paint/Vyr_BufferBitmap.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "ShapeFixture.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Lua/Vyr_TextureResourceAdapter.h"
#include "Display/Paint/Vyr_TextureResourceBitmap.h"
#include "Renderer/Vyr_FrameBufferObject.h"
#include "Renderer/Vyr_RGBA.h"
#include "Core/Vyr_SharedPtr.h"
#include "Renderer/Vyr_TextureBitmap.h"
#include "Renderer/Vyr_TextureVolatile.h"

#include <cstring>

namespace
{

using Vyr::SharedPtr;
using Vyr::TextureResource;

// Counts the updates the factory asks of it; can ask for another update from inside one.
class CountingResource : public TextureResource
{
public:
	CountingResource(Vyr::TextureFactory& factory) :
		TextureResource(factory, nullptr, nullptr, kTextureResourceCanvas)
	{
	}

	// The flag is cleared before the new request, so one setting of queueAgain leads to one extra
	// update. The request goes by name, so the resource must carry the name under which the
	// factory knows it.
	void Render(Vyr::Renderer&) override
	{
		++updates;
		if (queueAgain)
		{
			queueAgain = false;
			GetFactory()->QueueUpdate(GetName());
		}
	}
	const Vyr::MLuaUserdataAdapter& GetAdapter() const override { return Vyr::TextureResourceAdapter::Constant(); }

	int updates = 0;
	bool queueAgain = false;
};

// The cast holds only with the recording renderer. A texture that never reached the renderer has
// no GPU resource, and one that has it counts only once its creation was carried out.
bool IsCreatedOnGPU(const Vyr::Texture* texture)
{
	auto* resource = static_cast<const Vyr::RecordingGPUResource*>(texture->GetGPUResource());
	return resource && resource->IsCreated();
}

class TextureFactoryFrameTest : public ::testing::Test
{
protected:
	Vyr::TextureFactory& factory() const { return game.display().GetTextureFactory(); }

	// A frame that draws, so that the render pass runs its texture steps.
	void DrawFrame()
	{
		game.display().Invalidate();
		game.display().Render();
	}

	// The final false asks for no bitmap, so the target exists only as a texture.
	SharedPtr<TextureResource> NewTarget() const
	{
		return factory().CreateVolatile(
			4, 4, Vyr::kTextureFormatRGBA, Vyr::kTextureFilterLinear, Vyr::kTextureWrapClampToEdge, false);
	}

	VyrTest::DisplayGame game{""};
};

TEST_F(TextureFactoryFrameTest, AQueuedTextureIsCreatedOnTheGPUByTheNextFrameUnlessOnlyTheListHeldIt)
{
	SharedPtr<TextureResource> byPointer = NewTarget();
	SharedPtr<TextureResource> byName = NewTarget();
	// Render targets are not cached when made, so the name must be registered before a preload by
	// name can find it.
	factory().Remember("orvane://FBOcap_1", byName);
	Vyr::Texture* first = byPointer->GetTexture();
	Vyr::Texture* second = byName->GetTexture();

	// Queued by pointer, the list takes a share in the texture; queued by name, the texture lives
	// on only through byName. This difference decides which of the two is still there to be
	// created.
	factory().QueuePreload(byPointer);
	factory().QueuePreload(std::string("orvane://FBOcap_1"));
	// A weak pointer sees whether the texture is alive without keeping it so.
	Vyr::WeakPtr<TextureResource> watch(byPointer);
	byPointer = SharedPtr<TextureResource>();
	EXPECT_TRUE(watch.IsValid()) << "the preload list keeps the texture until the frame";
	EXPECT_EQ(first->GetGPUResource(), nullptr);

	DrawFrame();
	EXPECT_FALSE(watch.IsValid()) << "the list is emptied by the frame";
	// A texture that only the list still held dies with it: it is not made, since its
	// pixels (a text's or an image's bitmap) go with the resource.
	EXPECT_FALSE(IsCreatedOnGPU(first));
	EXPECT_TRUE(IsCreatedOnGPU(second));
}

TEST_F(TextureFactoryFrameTest, PreloadsOfNothingAreSkippedAndATextureWithAGPUObjectIsNotCreatedAgain)
{
	SharedPtr<TextureResource> target = NewTarget();
	factory().QueuePreload(target);
	DrawFrame();
	ASSERT_TRUE(IsCreatedOnGPU(target->GetTexture()));
	// Taken after the target's own creation, so any later rise would mean that something was
	// created again or for nothing.
	int created = game.renderer().GetGPULog().fCreated;

	// The name stays registered while its texture is gone, which tests a stale weak entry as
	// distinct from a name that was never known.
	SharedPtr<TextureResource> expired = NewTarget();
	factory().Remember("orvane://FBOcap_2", expired);
	expired = SharedPtr<TextureResource>();

	factory().QueuePreload(target);
	factory().QueuePreload(SharedPtr<TextureResource>());
	factory().QueuePreload(std::string("never made"));
	factory().QueuePreload(std::string("orvane://FBOcap_2"));
	EXPECT_FALSE(factory().Find("orvane://FBOcap_2").IsValid());
	DrawFrame();
	EXPECT_EQ(game.renderer().GetGPULog().fCreated, created);
}

TEST_F(TextureFactoryFrameTest, AQueuedUpdateRunsOnceInTheNextFrame)
{
	// The cache holds the owning reference after AddToCache, so this raw pointer is good until
	// RemoveFromCache at the end of the test.
	auto* canvas = new CountingResource(factory());
	canvas->SetName("orvane://FBOgo_1");
	factory().AddToCache(SharedPtr<TextureResource>(canvas));
	// Only in the weak cache, held by the test.
	SharedPtr<TextureResource> remembered(new CountingResource(factory()));
	factory().Remember("orvane://FBOgo_2", remembered);
	auto* other = static_cast<CountingResource*>(remembered.Get());
	// The same name is queued twice, yet one update is expected: pending updates form a set of
	// names.
	factory().QueueUpdate("orvane://FBOgo_1");
	factory().QueueUpdate("orvane://FBOgo_1");
	factory().QueueUpdate("orvane://FBOgo_2");
	factory().QueueUpdate("no such texture");
	EXPECT_EQ(canvas->updates, 0);

	DrawFrame();
	EXPECT_EQ(canvas->updates, 1);
	EXPECT_EQ(other->updates, 1);
	DrawFrame();
	EXPECT_EQ(canvas->updates, 1) << "the pending set was emptied";
	EXPECT_EQ(other->updates, 1);

	// An update that asks for another gets it in the following frame, not in a loop.
	canvas->queueAgain = true;
	// The count goes from 1 to 2 in this frame, where the update queues itself again, to 3 in the
	// next, and then stays there because the flag was cleared.
	factory().QueueUpdate("orvane://FBOgo_1");
	DrawFrame();
	EXPECT_EQ(canvas->updates, 2);
	DrawFrame();
	EXPECT_EQ(canvas->updates, 3);
	DrawFrame();
	EXPECT_EQ(canvas->updates, 3);
	// This drops the cache's reference, so canvas must not be used after it.
	factory().RemoveFromCache("orvane://FBOgo_1");
}

TEST_F(TextureFactoryFrameTest, TheDefaultTextureIsOneOpaqueWhiteTexelSharedWhileHeldAndMadeAgainAfter)
{
	SharedPtr<TextureResource> white = factory().GetDefault();
	ASSERT_TRUE(white.IsValid());
	EXPECT_EQ(factory().GetDefault().Get(), white.Get());
	// The type is bitmap although there is no platform bitmap: the white pixel is held by the
	// texture itself, as the data check below shows.
	EXPECT_EQ(white->GetType(), TextureResource::kTextureResourceBitmap);
	EXPECT_EQ(white->GetBitmap(), nullptr);

	Vyr::WeakPtr<TextureResource> watch(white);
	white = SharedPtr<TextureResource>();
	EXPECT_FALSE(watch.IsValid()) << "the factory remembers it only weakly";

	// With the last holder gone the factory has to build a new one, and the checks that follow
	// look at this second texture.
	white = factory().GetDefault();
	auto* texture = static_cast<Vyr::TextureBitmap*>(white->GetTexture());
	EXPECT_EQ(texture->GetWidth(), 1u);
	EXPECT_EQ(texture->GetHeight(), 1u);
	EXPECT_EQ(texture->GetFormat(), Vyr::kTextureFormatRGBA);
	EXPECT_EQ(texture->GetFilter(), Vyr::kTextureFilterNearest);
	const unsigned char kWhite[4] = {0xFF, 0xFF, 0xFF, 0xFF};
	EXPECT_EQ(std::memcmp(texture->GetData(), kWhite, 4), 0);
}

TEST_F(TextureFactoryFrameTest, ARenderTargetsBitmapTakesTheFormatMatchingItsTexture)
{
	// ARGB and alpha textures have no bitmap format of the same layout in this table and take
	// RGBA; the other four map to their namesakes.
	const std::pair<Vyr::TextureFormat, Vyr::PlatformBitmap::Format> cases[] = {
		{Vyr::kTextureFormatRGB, Vyr::PlatformBitmap::kRGB},
		{Vyr::kTextureFormatRGBA, Vyr::PlatformBitmap::kRGBA},
		{Vyr::kTextureFormatBGRA, Vyr::PlatformBitmap::kBGRA},
		{Vyr::kTextureFormatARGB, Vyr::PlatformBitmap::kRGBA},
		{Vyr::kTextureFormatABGR, Vyr::PlatformBitmap::kABGR},
		{Vyr::kTextureFormatAlpha, Vyr::PlatformBitmap::kRGBA},
	};
	for (const auto& [format, bitmapFormat] : cases)
	{
		// The final true asks for a bitmap beside the texture. One wrap value is given and serves
		// both axes.
		SharedPtr<TextureResource> target = factory().CreateVolatile(
			6, 3, format, Vyr::kTextureFilterNearest, Vyr::kTextureWrapRepeat, true);
		ASSERT_NE(target->GetBitmap(), nullptr) << format;
		EXPECT_EQ(target->GetBitmap()->GetFormat(), bitmapFormat) << format;
		EXPECT_EQ(target->GetBitmap()->Width(), 6u);
		EXPECT_EQ(target->GetBitmap()->Height(), 3u);
		const Vyr::Texture& texture = *target->GetTexture();
		EXPECT_EQ(texture.GetFormat(), format);
		EXPECT_EQ(texture.GetFilter(), Vyr::kTextureFilterNearest);
		EXPECT_EQ(texture.GetWrapX(), Vyr::kTextureWrapRepeat);
		EXPECT_EQ(texture.GetWrapY(), Vyr::kTextureWrapRepeat);
		EXPECT_TRUE(target->GetName().empty()) << "render targets are not cached";
	}
	// The counterpart: a target made with false has no bitmap.
	EXPECT_EQ(NewTarget()->GetBitmap(), nullptr);
}

TEST_F(TextureFactoryFrameTest, AnImageTextureObjectQueuesItsPreloadAndNamesItsBitmapsWraps)
{
	SharedPtr<TextureResource> target = factory().CreateVolatile(
		2, 2, Vyr::kTextureFormatRGBA, Vyr::kTextureFilterLinear, Vyr::kTextureWrapClampToEdge, true);
	factory().Remember("orvane://FBOcap_7", target);
	// Only the bitmap's vertical wrap is changed, after creation with clamp on both axes, so
	// 'mirroredRepeat' in Lua must have been read from the bitmap.
	target->GetBitmap()->SetWrapY(uint8_t(Vyr::kTextureWrapMirroredRepeat));
	lua_State* L = game.L();
	target->PushProxy(L);
	lua_setglobal(L, "tex");
	ASSERT_EQ(luaL_dostring(L, "assert(tex.wrapX == 'clampToEdge' and tex.wrapY == 'mirroredRepeat'); tex:preload()"), 0)
		<< lua_tostring(L, -1);
	// Called with a plain table in place of the texture object, the method must raise an error.
	// The stack is cleared afterwards to drop the message.
	EXPECT_NE(luaL_dostring(L, "tex.preload({})"), 0) << "preload is a method of its own texture object";
	lua_settop(L, 0);
	DrawFrame();
	// The script's preload call is what queued the texture; the frame then created it.
	EXPECT_TRUE(IsCreatedOnGPU(target->GetTexture()));
}

TEST(BufferBitmap, UndoPremultipliedAlphaDividesByAlphaAndLeavesClearPixels)
{
	Vyr::BufferBitmap bitmap(nullptr, 4, 1, Vyr::PlatformBitmap::kRGBA);
	// Four pixels, alpha last. With alpha 0 there is nothing to divide by, so the colours stay. 64
	// * 255 / 128 = 127.5 is cut to 127. Alpha 255 changes nothing. With alpha 100, 200 would
	// become 510 and is held at 255, while 90 gives 229.5, cut to 229.
	const uint8_t before[16] = {10, 20, 30, 0, 64, 64, 64, 128, 255, 0, 1, 255, 200, 90, 0, 100};
	std::memcpy(bitmap.WriteAccess(), before, sizeof(before));
	bitmap.UndoPremultipliedAlpha();
	// A colour above its alpha (not premultiplied at all) saturates at 255.
	const uint8_t after[16] = {10, 20, 30, 0, 127, 127, 127, 128, 255, 0, 1, 255, 255, 229, 0, 100};
	EXPECT_EQ(std::memcmp(bitmap.GetBits(), after, sizeof(after)), 0);
}

TEST(BufferBitmap, ASidewaysOrientationSwapsTheUprightSize)
{
	Vyr::BufferBitmap upright(nullptr, 5, 2, Vyr::PlatformBitmap::kMask);
	// A mask has one byte per pixel: 5 * 2 = 10.
	EXPECT_EQ(upright.NumBytes(), 10u);
	// Orientations 0 and 2 are the sideways ones, where 5 x 2 reads as 2 x 5; 1 and 3 keep the
	// size.
	const std::pair<int, bool> cases[] = {{1, false}, {0, true}, {2, true}, {3, false}};
	for (const auto& [orientation, swapped] : cases)
	{
		Vyr::BufferBitmap bitmap(nullptr, 5, 2, Vyr::PlatformBitmap::kRGB, orientation);
		EXPECT_EQ(bitmap.UprightWidth(), swapped ? 2u : 5u) << orientation;
		EXPECT_EQ(bitmap.UprightHeight(), swapped ? 5u : 2u) << orientation;
	}
}

// 32 x 32 content units on a 64 x 64 pixel screen: two pixels a unit.
class CaptureStateTest : public ::testing::Test
{
protected:
	static VyrTest::Screen ScaledScreen()
	{
		VyrTest::Screen screen;
		screen.width = 64;
		screen.height = 64;
		return screen;
	}

	Vyr::Display& display() const { return game.display(); }

	VyrTest::DisplayGame game{"application = { content = { width = 32, height = 32 } }", ScaledScreen()};
};

TEST_F(CaptureStateTest, EmptyOrReversedBoundsAndAreasOffTheScreenCaptureNothing)
{
	auto* square = new VyrTest::FilledRect(game.allocator(), 8, 8);
	game.stage().Insert(-1, square, false);
	// Moved left by 20, the square of 8 lies wholly outside the screen, whose content starts at 0.
	square->Translate(-20, 16);
	game.RenderFrame();
	// In order: no width, top and bottom reversed, wholly off the screen, 0.25 units wide, which
	// is only half a pixel at two pixels a unit, and a default rectangle.
	const Vyr::Rect cases[] = {
		Vyr::Rect(10, 10, 10, 20),
		Vyr::Rect(10, 20, 20, 10),
		Vyr::Rect(-50, -50, -10, -10),
		Vyr::Rect(0, 0, 0.25f, 8),
		Vyr::Rect(),
	};
	for (const Vyr::Rect& bounds : cases)
	{
		EXPECT_EQ(display().CaptureBounds(bounds, true, false), nullptr)
			<< bounds.xMin << ", " << bounds.yMin << ", " << bounds.xMax << ", " << bounds.yMax;
	}
	EXPECT_EQ(display().CaptureObject(*square, true, false, true), nullptr) << "cropped to the screen it has no area";
	// At two pixels a unit this would need a texture two thousand million pixels wide.
	auto* huge = new VyrTest::FilledRect(game.allocator(), 1e9f, 8);
	game.stage().Insert(-1, huge, false);
	game.RenderFrame();
	EXPECT_EQ(display().CaptureObject(*huge, false, false, false), nullptr) << "no texture has that many pixels";
	// The last argument, false, turns off cropping to the screen, so the same square can be
	// captured although it is not visible: 8 units give 16 pixels. The caller owns the returned
	// paint.
	std::unique_ptr<Vyr::BitmapPaint> whole(display().CaptureObject(*square, true, false, false));
	ASSERT_NE(whole, nullptr);
	EXPECT_EQ(whole->GetTexture()->GetWidth(), 16u);
}

TEST_F(CaptureStateTest, TheTextureHasScreenPixelsAndABitmapOnlyWhenPixelsAreRead)
{
	std::unique_ptr<Vyr::BitmapPaint> screen(display().CaptureScreen(false, false));
	ASSERT_NE(screen, nullptr);
	EXPECT_EQ(screen->GetTexture()->GetWidth(), 64u);
	EXPECT_EQ(screen->GetTexture()->GetHeight(), 64u);
	EXPECT_EQ(screen->GetTexture()->GetFormat(), Vyr::kTextureFormatRGBA);
	EXPECT_EQ(screen->GetBitmap(), nullptr);

	// The area is 16 x 24 units, so 32 x 48 pixels. Here the first flag asks for the pixels, and a
	// bitmap of the same size comes with the texture.
	std::unique_ptr<Vyr::BitmapPaint> area(display().CaptureBounds(Vyr::Rect(8, 4, 24, 28), true, false));
	ASSERT_NE(area, nullptr);
	EXPECT_EQ(area->GetTexture()->GetWidth(), 32u);
	EXPECT_EQ(area->GetTexture()->GetHeight(), 48u);
	ASSERT_NE(area->GetBitmap(), nullptr);
	EXPECT_EQ(area->GetBitmap()->Width(), 32u);
	EXPECT_EQ(area->GetBitmap()->Height(), 48u);
}

TEST_F(CaptureStateTest, ACaptureRestoresTheRenderersTargetViewportAndFrustumAndTheNextFrameDraws)
{
	auto* square = new VyrTest::FilledRect(game.allocator(), 8, 8);
	game.stage().Insert(-1, square, false);
	square->Translate(16, 16);
	// The first frame draws and the second does not, which proves the scene is at rest. Drawing in
	// the last check can then only be due to the captures.
	ASSERT_GT(game.RenderFrame(), 0);
	ASSERT_EQ(game.RenderFrame(), 0) << "nothing changed";

	Vyr::Renderer& renderer = *display().GetRenderer();
	float view[16];
	float projection[16];
	renderer.GetFrustum(view, projection);
	int viewport[4];
	renderer.GetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);

	Vyr::RGBA color = {1, 2, 3, 4};
	// Both ways of capturing run before the state is compared: a single colour at a point, then a
	// whole object. The paint of the second is deleted at once because the caller owns it.
	display().ColorSample(16, 16, color);
	delete display().CaptureObject(*square, true, true, false);

	float viewAfter[16];
	float projectionAfter[16];
	renderer.GetFrustum(viewAfter, projectionAfter);
	// The matrices are compared byte by byte, so the earlier values must come back exactly and not
	// just nearly.
	EXPECT_EQ(std::memcmp(view, viewAfter, sizeof(view)), 0);
	EXPECT_EQ(std::memcmp(projection, projectionAfter, sizeof(projection)), 0);
	int viewportAfter[4];
	renderer.GetViewport(viewportAfter[0], viewportAfter[1], viewportAfter[2], viewportAfter[3]);
	EXPECT_EQ(std::memcmp(viewport, viewportAfter, sizeof(viewport)), 0);
	// No frame buffer object means that drawing goes to the screen again. The culling bounds and
	// the opaque black background must likewise be as before.
	EXPECT_EQ(renderer.GetFrameBufferObject(), nullptr);
	EXPECT_EQ(game.stage().GetCullingBounds(), nullptr);
	EXPECT_EQ(display().GetDefaults().GetBackgroundColor(), 0xFF000000u);
	EXPECT_GT(game.RenderFrame(), 0) << "the scene was invalidated";
}

// Counts the GPU objects of textures and frame buffers that are alive.
class KindCountingRenderer : public Vyr::RecordingRenderer
{
public:
	using RecordingRenderer::RecordingRenderer;

	Vyr::GPUResource* Create(Vyr::CPUResource* resource) override
	{
		Vyr::CPUResource::_ResourceType type = resource->GetType();
		if (type != Vyr::CPUResource::kTexture && type != Vyr::CPUResource::kFrameBufferObject)
		{
			return RecordingRenderer::Create(resource);
		}
		return new Counted(sLive[type]);
	}

	static int Live(Vyr::CPUResource::_ResourceType type) { return sLive[type]; }

private:
	// The count follows the object's construction and destruction, not the Create and Destroy
	// calls, so it shows whether the GPU object itself was deleted.
	class Counted : public Vyr::GPUResource
	{
	public:
		explicit Counted(int& live) :
			fLive(live)
		{
			++fLive;
		}
		~Counted() override { --fLive; }
		void Create(Vyr::CPUResource*) override {}
		void Update(Vyr::CPUResource*) override {}
		void Destroy() override {}

	private:
		// Refers to the slot of its kind in the static array, which is still there when the
		// renderer is gone.
		int& fLive;
	};

	// One slot for each resource type, shared by all renderers of this class, so a test should
	// compare counts against a starting value.
	static inline int sLive[Vyr::CPUResource::kNumTypes] = {};
};

Vyr::Renderer* MakeKindCountingRenderer(Vyr_Allocator* allocator, const char*, void*)
{
	return new KindCountingRenderer(allocator);
}

TEST(CaptureRelease, AColourSampleLeavesNoTextureOrTargetBehind)
{
	VyrTest::Screen screen;
	screen.width = 64;
	screen.height = 64;
	VyrTest::DisplayGame game("application = { content = { width = 32, height = 32 } }", screen, MakeKindCountingRenderer);
	// Released textures wait in the scene's lists, and GPU objects go at the swap of a drawn frame.
	auto settle = [&game]
	{
		// Every round invalidates the scene, because an unchanged frame would not draw and so
		// would release nothing.
		for (int i = 0; i < 12; ++i)
		{
			game.display().Invalidate();
			game.display().Render();
		}
	};
	// Settling before the first count keeps textures left over from start-up from disappearing
	// later and hiding a leak.
	settle();
	const int textures = KindCountingRenderer::Live(Vyr::CPUResource::kTexture);
	const int targets = KindCountingRenderer::Live(Vyr::CPUResource::kFrameBufferObject);
	Vyr::RGBA color = {};
	for (int i = 0; i < 3; ++i)
	{
		game.display().ColorSample(float(4 + i), 4, color);
	}
	// Each of the three samples made one texture, and all are still alive since no frame was drawn
	// in between. Without this check the final comparison would also pass if nothing had been
	// counted.
	EXPECT_EQ(KindCountingRenderer::Live(Vyr::CPUResource::kTexture), textures + 3);
	settle();
	EXPECT_EQ(KindCountingRenderer::Live(Vyr::CPUResource::kTexture), textures);
	EXPECT_EQ(KindCountingRenderer::Live(Vyr::CPUResource::kFrameBufferObject), targets);
}

} // namespace

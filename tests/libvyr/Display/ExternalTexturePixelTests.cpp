// A plug-in texture drawn by the OpenGL ES back end into a headless pbuffer and read back.

#include "DisplayFixture.h"
#include "PixelFixture.h"

#include "linux/EGL/Vyr_PbufferSurface.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResource.h"
#include "linux/EGL/Vyr_EGLHost.h"
#include "Renderer/GL/Vyr_GLRenderer.h"
#include "Renderer/Vyr_Geometry.h"
#include "orvane/OrvaneRenderer.h"
#include "Renderer/Vyr_Renderer.h"
#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderFactory.h"

#include <array>

namespace
{

// Checks that a texture whose pixels come from plug-in callbacks reaches the screen and is fetched
// again only after an invalidate. The test pushes a two by two texture through the C interface,
// finds its resource by the filename Lua reports, and puts a full-screen quad of it on the stage.
// After a render it reads pixels back from the host and compares them with the plug-in's texels,
// while a request counter shows whether the bitmap was asked for again. The surface, the content
// area and the quad all measure 64, so stage units and pixels coincide.
constexpr int kSize = 64;

using VyrTest::MakeGLRenderer;

uint32_t Pixel(Vyr::EGLHost& host, int x, int y)
{
	return VyrTest::PixelAt(host, kSize, x, y);
}

// Linear filtering may blend in a little of the neighbouring texels.
::testing::AssertionResult Near(uint32_t expected, uint32_t actual)
{
	for (int shift = 0; shift < 32; shift += 8)
	{
		// Each byte is compared by itself, so a difference in one channel cannot carry into the
		// next. 0xFF against 0xF3 differs by 12 and passes; against 0xF2 it differs by 13 and
		// fails.
		int difference = int((expected >> shift) & 0xFF) - int((actual >> shift) & 0xFF);
		if (difference > 12 || difference < -12)
		{
			return ::testing::AssertionFailure() << std::hex << "expected 0x" << expected << ", got 0x" << actual;
		}
	}
	return ::testing::AssertionSuccess();
}

// Four RGBA texels, row by row, that the plug-in hands out on request.
struct Plugin
{
	std::array<uint32_t, 4> texels;
	int requests = 0;

	static unsigned Two(void*) { return 2; }
	static const void* Bits(void* context)
	{
		auto& plugin = *static_cast<Plugin*>(context);
		++plugin.requests;
		return plugin.texels.data();
	}
};

// The whole screen drawn with the default effect over one texture, as a textured paint does.
class TexturedQuad : public Vyr::DisplayObject
{
public:
	TexturedQuad(Vyr_Allocator* allocator, Vyr::Shader& shader, Vyr::Texture& texture) :
		DisplayObject(allocator),
		fShader(shader),
		fGeometry(allocator, Vyr::Geometry::kTriangleStrip, 4, 0, false)
	{
		static const unsigned char kWhite[4] = {255, 255, 255, 255};
		static const float kNoUserData[4] = {};
		// Each row is x, y, u, v. The order top left, bottom left, top right, bottom right makes a
		// strip of two triangles, and v grows downwards with y, so the first texel row lands at
		// the top.
		const float corners[4][4] = {{0, 0, 0, 0}, {0, kSize, 0, 1}, {kSize, 0, 1, 0}, {kSize, kSize, 1, 1}};
		for (int i = 0; i < 4; ++i)
		{
			Vyr::Geometry::Vertex& vertex = fGeometry.GetVertexData()[i];
			vertex.Zero();
			vertex.Set(corners[i][0], corners[i][1], corners[i][2], corners[i][3], kWhite, kNoUserData);
			vertex.q = 1.f;
		}
		fGeometry.SetVerticesUsed(4);
		fData.fGeometry = &fGeometry;
		fData.fFillTexture0 = &texture;
		fData.fBlendMode = Vyr::BlendMode(Vyr::RenderTypes::kNormal, true);
	}

	void Draw(Vyr::Renderer& renderer) const override
	{
		fShader.Prepare(fData, kSize, kSize, 0);
		fShader.Draw(renderer, fData);
	}
	void GetSelfBounds(Vyr::Rect& rect) const override { rect = Vyr::Rect(0, 0, kSize, kSize); }

private:
	Vyr::Shader& fShader;
	mutable Vyr::Geometry fGeometry;
	// Mutable because Draw is const yet hands this record to the shader. It points at fGeometry in
	// the same object, so a copied quad would still refer to the original's vertices.
	mutable Vyr::RenderData fData;
};

TEST(ExternalTexturePixels, AFrameShowsThePluginsPixelsAndFetchesThemAgainAfterInvalidate)
{
	Vyr::EGLHost* host = VyrTest::CurrentPixelHost<kSize>();
	if (!host)
	{
		return;
	}
	const VyrTest::Screen screen = VyrTest::PbufferScreen(*host, kSize);
	// Red sits in the low byte, so in little-endian memory 0xFF0000FF is the bytes FF 00 00 FF.
	// The four texels are opaque red, green, blue and white.
	Plugin plugin = {{0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF}};
	{
		VyrTest::DisplayGame game("application = { content = { width = 64, height = 64 } }", screen, MakeGLRenderer);
		ASSERT_EQ(0, game.loadResult);
		Vyr::ShaderFactory* effects = game.display().GetShaderFactory();
		ASSERT_NE(effects, nullptr);
		ASSERT_NE(effects->GetDefaultShader(), nullptr);

		OrvaneExternalTextureCallbacks callbacks = {};
		callbacks.size = sizeof(callbacks);
		callbacks.width = &Plugin::Two;
		callbacks.height = &Plugin::Two;
		callbacks.bitmap = &Plugin::Bits;
		ASSERT_EQ(OrvaneExternalPushTexture(game.L(), &callbacks, &plugin), 1);
		lua_setglobal(game.L(), "tex");
		ASSERT_EQ(luaL_dostring(game.L(), "return tex.filename"), 0);
		// The lookup runs before the pop because the string belongs to Lua and its pointer is only
		// sure to hold while the value is on the stack.
		Vyr::SharedPtr<Vyr::TextureResource> resource = game.display().GetTextureFactory().Find(lua_tostring(game.L(), -1));
		lua_pop(game.L(), 1);
		ASSERT_TRUE(resource.IsValid());

		auto* quad = new TexturedQuad(game.allocator(), *effects->GetDefaultShader(), *resource->GetTexture());
		game.stage().Insert(-1, quad, false);
		game.display().Render();

		// Texel centres: one texel per quarter of the screen, the first row at the top.
		const struct
		{
			int x, y;
			int texel;
		} samples[] = {{16, 16, 0}, {48, 16, 1}, {16, 48, 2}, {48, 48, 3}};
		// Each texel covers 32 pixels, so its centre falls at 16 or 48 on either axis. There
		// linear filtering gives nearly all the weight to one texel; near the middle of the screen
		// all four would mix.
		for (const auto& s : samples)
		{
			EXPECT_TRUE(Near(plugin.texels[size_t(s.texel)], Pixel(*host, s.x, s.y))) << s.x << ", " << s.y;
		}
		EXPECT_EQ(plugin.requests, 1);

		// Every sampled quarter changes colour, three to yellow and the last from white to black,
		// so stale pixels would fail at each of the four points.
		plugin.texels = {0xFF00FFFF, 0xFF00FFFF, 0xFF00FFFF, 0xFF000000};
		game.display().Render();
		EXPECT_EQ(plugin.requests, 1) << "the texture keeps its pixels until invalidated";
		ASSERT_EQ(luaL_dostring(game.L(), "tex:invalidate()"), 0) << lua_tostring(game.L(), -1);
		game.display().Render();
		EXPECT_EQ(plugin.requests, 2);
		for (const auto& s : samples)
		{
			EXPECT_TRUE(Near(plugin.texels[size_t(s.texel)], Pixel(*host, s.x, s.y))) << "after invalidate, " << s.x << ", " << s.y;
		}
	}
}

} // namespace

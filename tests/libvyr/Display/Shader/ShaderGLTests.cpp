// Effects drawn on the headless GL context: every built-in kernel compiles and links,
// and a few draw known pixels.

#include "ShaderFactoryFixture.h"

#include "linux/EGL/Vyr_EGLHost.h"
#include "Renderer/GL/Vyr_GLProgram.h"
#include "Renderer/GL/Vyr_GLRenderer.h"
#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_MatrixFunctions.h"
#include "Renderer/Vyr_Program.h"
#include "Renderer/Vyr_RenderData.h"
#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderData.h"
#include "Renderer/Vyr_ShaderResource.h"
#include "Display/Shader/Vyr_ShellTransformRules.h"
#include "Renderer/Vyr_TextureBitmap.h"

#include <GLES2/gl2.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace
{

// Side of the square frame in pixels, used for the EGL surface, the viewport and the quad alike.
// The pixel positions expected in the tests depend on it.
constexpr int kSize = 64;

using Color = std::array<int, 4>;

Vyr::EGLHost* Host(std::string& reason)
{
	// Declared before sHost because Create writes its error here. Both are set up once, so after a
	// failure each later call reports the same reason and null.
	static std::string sError;
	// Kept for the whole process: Mesa leaks a block when its display is terminated.
	static Vyr::EGLHost* sHost = Vyr::EGLHost::Create(kSize, kSize, sError).release();
	reason = sError;
	return sHost;
}

// Adds a renderer and owned drawing objects to the factory fixture. The GL context is shared by
// all tests in the process, while the renderer, factory and textures are new for each one.
class ShaderGLTest : public ShaderFactoryTest
{
protected:
	void SetUp() override
	{
		std::string reason;
		host = Host(reason);
		if (!host)
		{
			// The skip returns from SetUp and the test body does not run, but TearDown still does.
			// It then finds empty containers and a null renderer, which it can clear without harm.
			GTEST_SKIP() << "no OpenGL ES context: " << reason;
		}
		// The context outlives each test, so the binding is put back to the surface in case an
		// earlier test left another framebuffer bound.
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		renderer = std::make_unique<Vyr::GLRenderer>(nullptr);
		renderer->Initialize();
	}

	void TearDown() override
	{
		// Releases everything while the renderer still exists. Left to the destructors, the
		// renderer, a member of this class, would go before the factory in the base class.
		shaders.clear();
		geometries.clear();
		textures.clear();
		// The renderer destroys the GPU sides of the factory's programs.
		factory.reset();
		renderer.reset();
	}

	// The fixture keeps the shader, and the caller borrows the pointer until TearDown. An unknown
	// name gives null.
	Vyr::Shader* Effect(const char* name)
	{
		shaders.emplace_back(factory->NewShader(Vyr::ShaderName(name)));
		return shaders.back().get();
	}

	// Texels are given row by row as RGBA, and there must be no more than width times height of
	// them. Nearest filtering is the default, so that the expected colours are not blended between
	// texels.
	Vyr::TextureBitmap* Texture(unsigned width, unsigned height, const std::vector<Color>& texels, Vyr::TextureFilter filter = Vyr::kTextureFilterNearest)
	{
		textures.push_back(std::make_unique<Vyr::TextureBitmap>(nullptr, width, height, Vyr::kTextureFormatRGBA, filter));
		unsigned char* bytes = textures.back()->WriteAccess();
		for (size_t i = 0; i < texels.size(); i++)
		{
			for (int c = 0; c < 4; c++)
			{
				bytes[4 * i + (size_t)c] = (unsigned char)texels[i][(size_t)c];
			}
		}
		return textures.back().get();
	}

	// The whole frame as one quad, with the effect's vertex parameters in its user data.
	Vyr::Geometry* Quad(const Vyr::Shader* shader)
	{
		geometries.push_back(std::make_unique<Vyr::Geometry>(nullptr, Vyr::Geometry::kTriangleStrip, 4, 0, false));
		Vyr::Geometry* geometry = geometries.back().get();
		static const unsigned char kWhite[4] = {255, 255, 255, 255};
		// Each row is x, y, u, v, in the order a triangle strip needs: two corners on the left
		// edge, then two on the right.
		const float corners[4][4] = {{0, 0, 0, 0}, {0, kSize, 0, 1}, {kSize, 0, 1, 0}, {kSize, kSize, 1, 1}};
		for (int i = 0; i < 4; i++)
		{
			Vyr::Geometry::Vertex& vertex = geometry->GetVertexData()[i];
			vertex.Zero();
			const Vyr::ShaderData* data = shader->GetData();
			// The vertex parameters are copied at this moment, so values have to be set on the
			// shader before Draw builds the quad. A shader without data gets zeros.
			const float user[4] = {data ? data->GetVertexValue(0) : 0.f, data ? data->GetVertexValue(1) : 0.f, data ? data->GetVertexValue(2) : 0.f, data ? data->GetVertexValue(3) : 0.f};
			vertex.Set(corners[i][0], corners[i][1], corners[i][2], corners[i][3], kWhite, user);
			vertex.q = 1.f;
		}
		geometry->SetVerticesUsed(4);
		return geometry;
	}

	// Prepares and draws the effect over the frame as a paint would, and replays it.
	void Draw(Vyr::Shader* shader, Vyr::Texture* fill0 = nullptr, Vyr::Texture* fill1 = nullptr, int programSlot = 0)
	{
		Vyr::RenderData data;
		data.fGeometry = Quad(shader);
		data.fFillTexture0 = fill0;
		data.fFillTexture1 = fill1;
		renderer->BeginFrame(1.f, 0.016f, nullptr, 1.f, 1.f);
		renderer->SetViewport(0, 0, kSize, kSize);
		float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
		float projection[16];
		// One unit is one pixel here, so the corners from 0 to kSize cover the frame exactly.
		Vyr::CreateOrthoMatrix(0.f, (float)kSize, 0.f, (float)kSize, -1.f, 1.f, projection);
		renderer->SetFrustum(view, projection);
		renderer->Clear(0.f, 0.f, 0.f, 1.f);
		// Prepare comes first so that the render data is ready for this shader and program slot
		// before uniforms are copied into it and the draw is issued.
		shader->Prepare(data, kSize, kSize, programSlot);
		if (shader->UsesUniforms())
		{
			shader->CopyUniforms(data);
		}
		shader->Draw(*renderer, data);
		renderer->EndFrame();
		renderer->Swap();
		// Read pixels only after this call, since this is where the recorded frame is replayed on
		// the GL context.
		renderer->Render();
	}

	Color Pixel(int x, int y) const
	{
		const std::vector<unsigned char> pixels = host->ReadPixels(x, y, 1, 1);
		return {pixels[0], pixels[1], pixels[2], pixels[3]};
	}

	// Compares each channel, alpha included, and allows a few levels for rounding. A failure shows
	// both colours whole.
	static ::testing::AssertionResult Near(const Color& expected, const Color& actual, int tolerance = 3)
	{
		for (size_t i = 0; i < 4; i++)
		{
			if (std::abs(expected[i] - actual[i]) > tolerance)
			{
				return ::testing::AssertionFailure() << "expected (" << expected[0] << ", " << expected[1] << ", " << expected[2] << ", " << expected[3]
													 << ") got (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", " << actual[3] << ")";
			}
		}
		return ::testing::AssertionSuccess();
	}

	Vyr::EGLHost* host = nullptr;
	std::unique_ptr<Vyr::GLRenderer> renderer;
	std::vector<std::unique_ptr<Vyr::Shader>> shaders;
	std::vector<std::unique_ptr<Vyr::Geometry>> geometries;
	std::vector<std::unique_ptr<Vyr::TextureBitmap>> textures;
};

// Whether the variant of the program that the last frame drew was linked.
bool Linked(Vyr::Program* program, Vyr::Program::_Version version)
{
	Vyr::GLProgram* gpu = static_cast<Vyr::GLProgram*>(program->GetGPUResource());
	// Without a draw there may be no GPU side or no program of this version yet, and asking GL
	// about program 0 would raise an error. Call this after Draw.
	if (!gpu || !gpu->GetVersionData(version).fProgram)
	{
		return false;
	}
	GLint status = 0;
	glGetProgramiv(gpu->GetVersionData(version).fProgram, GL_LINK_STATUS, &status);
	return 0 != status;
}

TEST_F(ShaderGLTest, EveryBuiltInKernelCompilesAndLinks)
{
	display.verbose = true;
	// Replaces the fixture's factory, which was built before verbose was set, so that the programs
	// compiled below are verbose.
	factory.reset(new Vyr::ShaderFactory(display, Vyr::ProgramHeader(), "glBackend"));
	Vyr::TextureBitmap* texture = Texture(2, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
	const char* const categories[] = {"filter", "composite", "generator"};
	int count = 0;
	for (int category = 1; category <= 3; category++)
	{
		lua_State* P = factory->GetLuaState();
		lua_getfield(P, LUA_REGISTRYINDEX, (std::string("orvane.kernel.") + categories[category - 1]).c_str());
		std::vector<std::string> names;
		for (lua_pushnil(P); lua_next(P, -2); lua_pop(P, 1))
		{
			names.push_back(lua_tostring(P, -2));
		}
		lua_pop(P, 1);
		for (const std::string& name : names)
		{
			const std::string full = std::string(categories[category - 1]) + "." + name;
			Vyr::Shader* shader = Effect(full.c_str());
			ASSERT_NE(nullptr, shader) << full;
			// Counted before the graph effects are skipped, so the total at the end covers them
			// too.
			++count;
			if (shader->HasInputs())
			{
				continue; // A graph's nodes are built-in kernels of their own.
			}
			for (int slot = 0; slot < 2; slot++)
			{
				// Cleared for each draw, so the log printed with a failure belongs to this effect
				// and slot alone.
				log.text.clear();
				Draw(shader, texture, texture, slot);
				EXPECT_TRUE(Linked(shader->GetResource()->GetProgram(slot), Vyr::Program::kMaskCount0)) << full << " slot " << slot << "\n"
																										<< log.text;
				EXPECT_EQ(std::string::npos, log.text.find("ERROR")) << full << " slot " << slot << "\n"
																	 << log.text;
			}
		}
	}
	EXPECT_EQ(89, count);
}

TEST_F(ShaderGLTest, FiltersDrawKnownPixels)
{
	Vyr::TextureBitmap* solid = Texture(1, 1, {{200, 100, 50, 255}});
	Draw(Effect("filter.grayscale"), solid);
	// Agrees with luma weights of 0.2126, 0.7152 and 0.0722: 42.5 + 71.5 + 3.6 is about 118.
	EXPECT_TRUE(Near({118, 118, 118, 255}, Pixel(10, 10))) << "grayscale";
	Draw(Effect("filter.invert"), solid);
	// Each colour channel is subtracted from 255, while alpha stays.
	EXPECT_TRUE(Near({55, 155, 205, 255}, Pixel(10, 10))) << "invert";

	// Black on the left half, white on the right: the blur's three columns of weights
	// 4, 5 and 4 out of 13 meet the edge one column at a time.
	std::vector<Color> split;
	for (int y = 0; y < 4; y++)
	{
		for (int x = 0; x < 16; x++)
		{
			split.push_back(x < 8 ? Color{0, 0, 0, 255} : Color{255, 255, 255, 255});
		}
	}
	// Sixteen texels over 64 pixels make four pixels per texel, so pixel 31 lies in the last black
	// texel and 32 in the first white one. The black one has a single white neighbour, 255 * 4 /
	// 13 = 78; the white one has itself and a neighbour, 255 * 9 / 13 = 177. Pixels 2 and 61 are
	// too far from the edge to see it.
	Draw(Effect("filter.blur"), Texture(16, 4, split));
	EXPECT_TRUE(Near({0, 0, 0, 255}, Pixel(2, 10))) << "blur far left";
	EXPECT_TRUE(Near({78, 78, 78, 255}, Pixel(31, 10))) << "blur left of the edge";
	EXPECT_TRUE(Near({177, 177, 177, 255}, Pixel(32, 10))) << "blur right of the edge";
	EXPECT_TRUE(Near({255, 255, 255, 255}, Pixel(61, 10))) << "blur far right";
}

TEST_F(ShaderGLTest, CompositesBlendTheirTwoTextures)
{
	Vyr::TextureBitmap* base = Texture(1, 1, {{100, 50, 200, 255}});
	Vyr::TextureBitmap* blend = Texture(1, 1, {{100, 150, 100, 255}});
	Draw(Effect("composite.add"), base, blend);
	// Red and green add up to 200, while blue would be 300 and stops at 255.
	EXPECT_TRUE(Near({200, 200, 255, 255}, Pixel(20, 20))) << "add";
	Draw(Effect("composite.multiply"), base, blend);
	// The channels multiply as fractions of 255: 100 * 100 / 255 = 39, 50 * 150 / 255 = 29 and 200
	// * 100 / 255 = 78.
	EXPECT_TRUE(Near({39, 29, 78, 255}, Pixel(20, 20))) << "multiply";

	Vyr::Shader* half = Effect("composite.multiply");
	// Slot 0 mixes between the base and the full product. At 0.5 red is halfway between 100 and
	// 39, which is 70.
	half->GetData()->SetVertexValue(0, 0.5f);
	Draw(half, base, blend);
	EXPECT_TRUE(Near({70, 40, 139, 255}, Pixel(20, 20))) << "multiply mixed half way";
}

TEST_F(ShaderGLTest, GeneratorsDrawTheirPatterns)
{
	Draw(Effect("generator.checkerboard"));
	// Crossing into the next square along one axis changes the colour, and crossing along both
	// brings the first one back.
	EXPECT_TRUE(Near({255, 0, 0, 255}, Pixel(5, 5))) << "first square";
	EXPECT_TRUE(Near({0, 0, 255, 255}, Pixel(30, 5))) << "next square across";
	EXPECT_TRUE(Near({0, 0, 255, 255}, Pixel(5, 30))) << "next square up";
	EXPECT_TRUE(Near({255, 0, 0, 255}, Pixel(30, 30))) << "diagonal square";

	Draw(Effect("generator.linearGradient"));
	// Pixels are sampled at their centres, so even the corner lies 0.5 / 64 along the gradient,
	// and 0.0078 * 255 gives the 2 in blue.
	EXPECT_TRUE(Near({253, 0, 2, 255}, Pixel(0, 0))) << "first colour at the first point";
	EXPECT_TRUE(Near({126, 0, 129, 255}, Pixel(32, 32))) << "half way";
	EXPECT_TRUE(Near({2, 0, 253, 255}, Pixel(63, 63))) << "second colour at the second point";
	// The gradient runs along the diagonal, so this corner projects onto its middle. The exact
	// value is 127.5 for red and blue, within the tolerance of the numbers given.
	EXPECT_TRUE(Near({126, 0, 129, 255}, Pixel(63, 0))) << "the other corner lies half way";
}

TEST_F(ShaderGLTest, MultiPassEffectsRenderThroughTheirNodes)
{
	std::vector<Color> flat(16, Color{0, 128, 255, 255});
	Vyr::TextureBitmap* texture = Texture(4, 4, flat);
	Draw(Effect("filter.blurGaussian"), texture);
	EXPECT_TRUE(Near({0, 128, 255, 255}, Pixel(32, 32))) << "a blur of a flat colour keeps the colour";

	// Invert twice over two passes gives the image back.
	Define("{ category = 'filter', name = 'twice', graph = { nodes = {"
		   " first = { effect = 'filter.invert', input1 = 'paint1' },"
		   " second = { effect = 'filter.invert', input1 = 'first' } }, output = 'second' } }");
	Draw(Effect("filter.custom.twice"), Texture(1, 1, {{200, 100, 50, 255}}));
	EXPECT_TRUE(Near({200, 100, 50, 255}, Pixel(10, 10)));

	// A node's vertex parameter, set through the node proxy, reaches the off-screen quad.
	Define("{ category = 'filter', name = 'brighter', graph = { nodes = {"
		   " lift = { effect = 'filter.brightness', input1 = 'paint1' },"
		   " keep = { effect = 'filter.contrast', input1 = 'lift' } }, output = 'keep' } }");
	Vyr::Shader* brighter = Effect("filter.custom.brighter");
	ASSERT_NE(nullptr, brighter);
	brighter->PushProxy(L);
	lua_setglobal(L, "effect");
	Push("effect.lift.intensity = 0.2 return effect.lift.intensity");
	EXPECT_NEAR(0.2, lua_tonumber(L, -1), 1e-6);
	lua_pop(L, 1);
	Draw(brighter, Texture(1, 1, {{100, 100, 100, 255}}));
	// 100 + 0.2 * 255 = 151, and the contrast node at its defaults leaves that unchanged.
	EXPECT_TRUE(Near({151, 151, 151, 255}, Pixel(10, 10)));
	EXPECT_EQ(std::string::npos, log.text.find("ERROR")) << log.text;
}

TEST_F(ShaderGLTest, RuleBasedShellTransformsRewriteTheCompiledText)
{
	Vyr::ShellTransformRules rules;
	// The rule swaps the literal red for green in the fragment source. The search text must match
	// the kernel defined below exactly, spaces included.
	Vyr::ShellTransformRules::AddRule(rules.AddPiece("fragmentSource").replace, {"vec4( 1.0, 0.0, 0.0, 1.0 )", "vec4( 0.0, 1.0, 0.0, 1.0 )", 0});
	const OrvaneShellTransform record = rules.MakeRecord();
	ASSERT_TRUE(factory->RegisterShellTransform("greener", &record));
	Define("{ category = 'generator', name = 'red', shellTransform = 'greener',"
		   " fragment = 'P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord ) { return vec4( 1.0, 0.0, 0.0, 1.0 ); }' }");
	Draw(Effect("generator.custom.red"));
	// The kernel itself returns red, so green can only come from text that was rewritten before it
	// was compiled.
	EXPECT_TRUE(Near({0, 255, 0, 255}, Pixel(10, 10)));
	EXPECT_EQ(std::string::npos, log.text.find("ERROR")) << log.text;
}

} // namespace

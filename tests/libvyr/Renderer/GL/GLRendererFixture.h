/*
 * Gives a test a renderer of its own on the context shared by the whole process, along with
 * whatever it draws. The Make helpers and Data store each new object in the fixture's vectors and
 * hand out raw pointers or references that stay good until TearDown. A test builds its objects,
 * records draws in a callback passed to Frame, and then compares Pixel readings through Near.
 * Coordinates are window pixels with row 0 at the bottom, for drawing and for reading alike.
 */
#pragma once

// A GL renderer on the test context with small programs and geometry helpers; a frame
// is recorded, swapped and replayed, then pixels are read back.

#include "GLContext.h"

#include "Renderer/GL/Vyr_GLRenderer.h"
#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_MatrixFunctions.h"
#include "Renderer/Vyr_Program.h"
#include "Renderer/Vyr_ProgramHeader.h"
#include "Renderer/Vyr_RenderData.h"
#include "Renderer/Vyr_TextureBitmap.h"

#include <GLES2/gl2.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace GLTest
{

using Color = std::array<int, 4>;

inline const char* StockVertexSource()
{
	// MASK_COUNT is tested here but not defined, so it has to come from the text placed before
	// this source. Position z is dropped, which puts all stock geometry at depth 0.
	return "attribute vec3 a_Position;\n"
		   "attribute vec3 a_TexCoord;\n"
		   "attribute vec4 a_ColorScale;\n"
		   "uniform mat4 u_ViewProjectionMatrix;\n"
		   "#if MASK_COUNT > 0\n"
		   "uniform mat3 u_MaskMatrix0;\n"
		   "varying vec2 v_MaskUV0;\n"
		   "#endif\n"
		   "varying vec2 v_TexCoord;\n"
		   "varying vec4 v_ColorScale;\n"
		   "void main()\n"
		   "{\n"
		   "	v_TexCoord = a_TexCoord.xy;\n"
		   "	v_ColorScale = a_ColorScale;\n"
		   "#if MASK_COUNT > 0\n"
		   "	v_MaskUV0 = ( u_MaskMatrix0 * vec3( a_Position.xy, 1.0 ) ).xy;\n"
		   "#endif\n"
		   "	gl_Position = u_ViewProjectionMatrix * vec4( a_Position.xy, 0.0, 1.0 );\n"
		   "}\n";
}

// Untextured programs draw the vertex colour; textured ones multiply it by the fill.
inline std::string StockFragmentSource(bool textured, const char* extraDeclarations = "", const char* extraTerm = "")
{
	// The first literal is made a std::string so that + joins the pieces. extraDeclarations lands
	// at file scope, and extraTerm runs after fill and mask are applied, so it can still change
	// color. The mask's red channel scales all four components, alpha included.
	return std::string(
			   "precision mediump float;\n"
			   "uniform sampler2D u_FillSampler0;\n"
			   "#if MASK_COUNT > 0\n"
			   "uniform sampler2D u_MaskSampler0;\n"
			   "varying vec2 v_MaskUV0;\n"
			   "#endif\n"
			   "varying vec2 v_TexCoord;\n"
			   "varying vec4 v_ColorScale;\n") +
		extraDeclarations +
		"void main()\n"
		"{\n"
		"	vec4 color = v_ColorScale;\n" +
		(textured ? "	color *= texture2D( u_FillSampler0, v_TexCoord );\n" : "") +
		"#if MASK_COUNT > 0\n"
		"	color *= texture2D( u_MaskSampler0, v_MaskUV0 ).r;\n"
		"#endif\n" +
		extraTerm +
		"	gl_FragColor = color;\n"
		"}\n";
}

class GLRendererTest : public ::testing::Test
{
protected:
	// A skip returns with renderer still null. GoogleTest then leaves out the test body but still
	// calls TearDown.
	void SetUp() override
	{
		VYR_REQUIRE_GL_CONTEXT();
		// Whatever an earlier test left bound, drawing starts on the default framebuffer, the one
		// meant to be read back.
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		renderer = std::make_unique<Vyr::GLRenderer>(nullptr);
		renderer->Initialize();
	}

	void TearDown() override
	{
		// GPU sides go before the renderer that destroys them.
		renderData.clear();
		geometries.clear();
		textures.clear();
		programs.clear();
		renderer.reset();
	}

	Vyr::Program* MakeProgram(const char* vertex, const std::string& fragment, bool verbose = false)
	{
		// The vector holds unique_ptrs, so when it grows the programs themselves stay put and
		// pointers returned earlier remain good.
		auto program = std::make_unique<Vyr::Program>(nullptr);
		program->SetHeaderSource(Vyr::Program::HeaderForLanguage(Vyr::Program::kDefaultLanguage, Vyr::ProgramHeader()));
		program->SetVertexShaderSource(vertex);
		program->SetFragmentShaderSource(fragment.c_str());
		program->SetCompilerVerbose(verbose);
		programs.push_back(std::move(program));
		return programs.back().get();
	}

	Vyr::Program* ColorProgram()
	{
		if (!colorProgram)
		{
			colorProgram = MakeProgram(StockVertexSource(), StockFragmentSource(false));
		}
		return colorProgram;
	}

	Vyr::Program* TextureProgram()
	{
		if (!textureProgram)
		{
			textureProgram = MakeProgram(StockVertexSource(), StockFragmentSource(true));
		}
		return textureProgram;
	}

	// Each point is x, y, u, v, and color is four values from 0 to 255. Empty indices give a
	// geometry without index storage in use.
	Vyr::Geometry* MakeGeometry(Vyr::Geometry::_Mode mode, const std::vector<std::array<float, 4>>& points, const Color& color, bool storedOnGPU = false, const std::vector<uint16_t>& indices = {})
	{
		auto geometry = std::make_unique<Vyr::Geometry>(nullptr, mode, (unsigned)points.size(), (unsigned)indices.size(), storedOnGPU);
		const unsigned char rgba[4] = {(unsigned char)color[0], (unsigned char)color[1], (unsigned char)color[2], (unsigned char)color[3]};
		for (size_t i = 0; i < points.size(); i++)
		{
			Vyr::Geometry::Vertex& vertex = geometry->GetVertexData()[i];
			// Zeroed first, so that a field Set leaves alone is 0.
			vertex.Zero();
			vertex.Set(points[i][0], points[i][1], points[i][2], points[i][3], rgba, nullptr);
		}
		geometry->SetVerticesUsed((unsigned)points.size());
		for (size_t i = 0; i < indices.size(); i++)
		{
			geometry->GetIndexData()[i] = indices[i];
		}
		geometry->SetIndicesUsed((unsigned)indices.size());
		geometries.push_back(std::move(geometry));
		return geometries.back().get();
	}

	// A strip over the rectangle with texture coordinates 0 to 1.
	Vyr::Geometry* Quad(float x0, float y0, float x1, float y1, const Color& color = {255, 255, 255, 255})
	{
		// The two triangles share the diagonal from (x0, y1) to (x1, y0). v is 0 at y0, so a
		// texture's first row lands at the bottom of the quad.
		return MakeGeometry(Vyr::Geometry::kTriangleStrip, {{x0, y0, 0, 0}, {x0, y1, 0, 1}, {x1, y0, 1, 0}, {x1, y1, 1, 1}}, color);
	}

	Vyr::TextureBitmap* MakeTexture(unsigned width, unsigned height, Vyr::TextureFormat format, const std::vector<unsigned char>& pixels)
	{
		auto texture = std::make_unique<Vyr::TextureBitmap>(nullptr, width, height, format, Vyr::kTextureFilterNearest);
		// Copies in one run, so rows must be packed without padding and the vector must not exceed
		// the bitmap's storage: 3 by 2 RGB takes 18 bytes.
		memcpy(texture->WriteAccess(), pixels.data(), pixels.size());
		textures.push_back(std::move(texture));
		return textures.back().get();
	}

	Vyr::RenderData& Data(Vyr::Geometry* geometry, Vyr::Program* program, Vyr::Texture* fill = nullptr)
	{
		// The record lives on the heap, so a caller may fill in more fields through the reference,
		// such as a mask, before inserting it.
		auto data = std::make_unique<Vyr::RenderData>();
		data->fGeometry = geometry;
		data->fProgram = program;
		data->fFillTexture0 = fill;
		renderData.push_back(std::move(data));
		return *renderData.back();
	}

	// Sets up a viewport and an orthographic projection with y up, as GL counts rows.
	void Project(int width, int height)
	{
		renderer->SetViewport(0, 0, width, height);
		float view[16], projection[16];
		Vyr::CreateOrthoMatrix(0.f, (float)width, 0.f, (float)height, -1.f, 1.f, projection);
		for (int i = 0; i < 16; i++)
		{
			// Indices 0, 5, 10 and 15 are the diagonal, which makes the view an identity.
			view[i] = (0 == i % 5) ? 1.f : 0.f;
		}
		renderer->SetFrustum(view, projection);
	}

	void Frame(const std::function<void()>& draw, const Color& clear = {0, 0, 0, 255})
	{
		renderer->BeginFrame(1.f, 0.016f, nullptr, 1.f, 1.f);
		Project(kWidth, kHeight);
		renderer->Clear(clear[0] / 255.f, clear[1] / 255.f, clear[2] / 255.f, clear[3] / 255.f);
		// The callback runs here, but custom command readers run at replay, so their results are
		// ready once Frame returns.
		draw();
		renderer->EndFrame();
		renderer->Swap();
		renderer->Render();
	}

	static Color Pixel(int x, int y)
	{
		const std::vector<unsigned char> pixels = Host()->ReadPixels(x, y, 1, 1);
		return {pixels[0], pixels[1], pixels[2], pixels[3]};
	}

	static ::testing::AssertionResult Near(const Color& expected, const Color& actual, int tolerance = 3)
	{
		for (int i = 0; i < 4; i++)
		{
			// The tolerance holds for each channel separately; it lets a half-intensity 127.5
			// match an expected 128.
			if (std::abs(expected[i] - actual[i]) > tolerance)
			{
				return ::testing::AssertionFailure() << "expected (" << expected[0] << ", " << expected[1] << ", " << expected[2] << ", " << expected[3]
													 << ") got (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", " << actual[3] << ")";
			}
		}
		return ::testing::AssertionSuccess();
	}

protected:
	// Declared before the vectors, so it is also destroyed after them when members are torn down
	// in reverse order.
	std::unique_ptr<Vyr::GLRenderer> renderer;
	std::vector<std::unique_ptr<Vyr::Program>> programs;
	std::vector<std::unique_ptr<Vyr::Geometry>> geometries;
	std::vector<std::unique_ptr<Vyr::TextureBitmap>> textures;
	std::vector<std::unique_ptr<Vyr::RenderData>> renderData;
	// Borrowed from programs and filled on first use. GoogleTest builds a fresh fixture for each
	// test, so they start null every time.
	Vyr::Program* colorProgram = nullptr;
	Vyr::Program* textureProgram = nullptr;
};

} // namespace GLTest

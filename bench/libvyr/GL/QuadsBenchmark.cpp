// 10,000 textured quads a frame at 1024 x 768 on the headless context: through the whole
// renderer and GL back end, and as one draw call of a minimal hand-written program.

#include "linux/EGL/Vyr_EGLHost.h"
#include "Renderer/GL/Vyr_GLRenderer.h"
#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_MatrixFunctions.h"
#include "Renderer/Vyr_Program.h"
#include "Renderer/Vyr_ProgramHeader.h"
#include "Renderer/Vyr_RenderData.h"
#include "Renderer/Vyr_TextureBitmap.h"

#include <GLES2/gl2.h>
#include "InterleavedBenchmarks.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kQuads = 10000;
// Cells of 8 make 128 columns and 96 rows, 12,288 places, so the 10,000 quads never wrap onto one
// another. Quad 130 falls in column 2, row 1, at (16, 8).
constexpr float kQuadSize = 8.f;
constexpr unsigned kTextureSize = 16;

// Both benchmarks use these two sources, so they do the same shading work. The engine's program
// also gets a header, while the hand-written one compiles them as they stand.
const char* kVertexSource =
	"attribute vec3 a_Position;\n"
	"attribute vec3 a_TexCoord;\n"
	"attribute vec4 a_ColorScale;\n"
	"uniform mat4 u_ViewProjectionMatrix;\n"
	"varying vec2 v_TexCoord;\n"
	"varying vec4 v_ColorScale;\n"
	"void main()\n"
	"{\n"
	"	v_TexCoord = a_TexCoord.xy;\n"
	"	v_ColorScale = a_ColorScale;\n"
	"	gl_Position = u_ViewProjectionMatrix * vec4( a_Position.xy, 0.0, 1.0 );\n"
	"}\n";

const char* kFragmentSource =
	"precision mediump float;\n"
	"uniform sampler2D u_FillSampler0;\n"
	"varying vec2 v_TexCoord;\n"
	"varying vec4 v_ColorScale;\n"
	"void main() { gl_FragColor = texture2D( u_FillSampler0, v_TexCoord ) * v_ColorScale; }\n";

// The context is made on the first call and shared by both benchmarks. A failure is remembered
// too: later calls do not try again, but print the message and return null, which callers must
// check.
Vyr::EGLHost* Host()
{
	static std::string sError;
	static Vyr::EGLHost* sHost = Vyr::EGLHost::Create(kWidth, kHeight, sError).release();
	if (!sHost)
	{
		fprintf(stderr, "no OpenGL ES context: %s\n", sError.c_str());
	}
	return sHost;
}

// Where quad i lies: a grid over the whole view.
void QuadCorner(int i, float& x, float& y)
{
	const int columns = (int)(kWidth / kQuadSize);
	x = (float)(i % columns) * kQuadSize;
	y = (float)((i / columns) % (int)(kHeight / kQuadSize)) * kQuadSize;
}

void Projection(float* viewProjection)
{
	Vyr::CreateOrthoMatrix(0.f, (float)kWidth, 0.f, (float)kHeight, -1.f, 1.f, viewProjection);
}

std::vector<unsigned char> TexturePixels()
{
	std::vector<unsigned char> pixels(kTextureSize * kTextureSize * 4);
	for (size_t i = 0; i < pixels.size(); i++)
	{
		// Setting the top bit keeps every byte, alpha included, between 128 and 255: i = 1 gives
		// 37 | 128 = 165.
		pixels[i] = (unsigned char)((i * 37) | 0x80);
	}
	return pixels;
}

void Renderer(benchmark::State& state)
{
	if (!Host())
	{
		state.SkipWithError("no OpenGL ES context");
		return;
	}
	auto renderer = std::make_unique<Vyr::GLRenderer>(nullptr);
	renderer->Initialize();

	Vyr::Program program(nullptr);
	program.SetHeaderSource(Vyr::Program::HeaderForLanguage(Vyr::Program::kDefaultLanguage, Vyr::ProgramHeader()));
	program.SetVertexShaderSource(kVertexSource);
	program.SetFragmentShaderSource(kFragmentSource);
	Vyr::TextureBitmap texture(nullptr, kTextureSize, kTextureSize, Vyr::kTextureFormatRGBA, Vyr::kTextureFilterLinear);
	const std::vector<unsigned char> pixels = TexturePixels();
	memcpy(texture.WriteAccess(), pixels.data(), pixels.size());

	// The draws keep plain pointers to these geometries. Holding each through a unique_ptr leaves
	// its address unchanged when the vector grows.
	std::vector<std::unique_ptr<Vyr::Geometry>> quads;
	std::vector<Vyr::RenderData> draws(kQuads);
	const unsigned char white[4] = {255, 255, 255, 255};
	for (int i = 0; i < kQuads; i++)
	{
		float x, y;
		QuadCorner(i, x, y);
		auto quad = std::make_unique<Vyr::Geometry>(nullptr, Vyr::Geometry::kTriangleStrip, 4, 0, false);
		Vyr::Geometry::Vertex* v = quad->GetVertexData();
		for (int k = 0; k < 4; k++)
		{
			v[k].Zero();
		}
		// The corners go in zigzag order, as a strip needs: vertices 0, 1, 2 form one triangle and
		// 1, 2, 3 the other half of the quad.
		v[0].Set(x, y, 0, 0, white, nullptr);
		v[1].Set(x, y + kQuadSize, 0, 1, white, nullptr);
		v[2].Set(x + kQuadSize, y, 1, 0, white, nullptr);
		v[3].Set(x + kQuadSize, y + kQuadSize, 1, 1, white, nullptr);
		quad->SetVerticesUsed(4);
		draws[i].fGeometry = quad.get();
		draws[i].fProgram = &program;
		draws[i].fFillTexture0 = &texture;
		quads.push_back(std::move(quad));
	}

	// An identity view leaves the projection alone to place the quads, matching the single matrix
	// given to the hand-written program.
	float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
	float projection[16];
	Projection(projection);
	for (auto _ : state)
	{
		renderer->BeginFrame(1.f, 0.016f, nullptr, 1.f, 1.f);
		renderer->SetViewport(0, 0, kWidth, kHeight);
		renderer->SetFrustum(view, projection);
		renderer->Clear(0.f, 0.f, 0.f, 1.f);
		for (const Vyr::RenderData& draw : draws)
		{
			renderer->Insert(&draw);
		}
		renderer->EndFrame();
		renderer->Swap();
		renderer->Render();
		// Waits until the GL has finished, so a pass covers the drawing and not just its
		// submission. The hand-written loop ends the same way.
		glFinish();
	}
	// The resources go before the renderer, which was made first.
	state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

GLuint Compile(GLenum stage, const char* source)
{
	const GLuint shader = glCreateShader(stage);
	glShaderSource(shader, 1, &source, nullptr);
	glCompileShader(shader);
	return shader;
}

// The floor for the renderer's result: all vertices and state are prepared before timing, leaving
// a clear, one draw call and the wait in the loop.
void HandWritten(benchmark::State& state)
{
	if (!Host())
	{
		state.SkipWithError("no OpenGL ES context");
		return;
	}
	const GLuint program = glCreateProgram();
	const GLuint vertexShader = Compile(GL_VERTEX_SHADER, kVertexSource);
	const GLuint fragmentShader = Compile(GL_FRAGMENT_SHADER, kFragmentSource);
	glAttachShader(program, vertexShader);
	glAttachShader(program, fragmentShader);
	// Attribute locations take effect at linking, so they are bound before it. The numbers 0 to 2
	// are the ones the vertex pointers below rely on.
	glBindAttribLocation(program, 0, "a_Position");
	glBindAttribLocation(program, 1, "a_TexCoord");
	glBindAttribLocation(program, 2, "a_ColorScale");
	glLinkProgram(program);
	// Uniforms are set on the program in use, so this has to come before the glUniform calls.
	glUseProgram(program);
	float projection[16];
	Projection(projection);
	glUniformMatrix4fv(glGetUniformLocation(program, "u_ViewProjectionMatrix"), 1, GL_FALSE, projection);
	glUniform1i(glGetUniformLocation(program, "u_FillSampler0"), 0);

	GLuint texture = 0;
	glGenTextures(1, &texture);
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, texture);
	// Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave the
	// texture incomplete, so a filter without them is needed.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	const std::vector<unsigned char> pixels = TexturePixels();
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTextureSize, kTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

	// The same vertex layout as the engine's, as two triangles per quad.
	std::vector<Vyr::Geometry::Vertex> vertices((size_t)kQuads * 6);
	const unsigned char white[4] = {255, 255, 255, 255};
	for (int i = 0; i < kQuads; i++)
	{
		float x, y;
		QuadCorner(i, x, y);
		const float corners[6][4] =
			{
				{x, y, 0, 0},
				{x, y + kQuadSize, 0, 1},
				{x + kQuadSize, y, 1, 0},
				{x + kQuadSize, y, 1, 0},
				{x, y + kQuadSize, 0, 1},
				{x + kQuadSize, y + kQuadSize, 1, 1},
			};
		for (int k = 0; k < 6; k++)
		{
			Vyr::Geometry::Vertex& v = vertices[(size_t)i * 6 + k];
			v.Zero();
			v.Set(corners[k][0], corners[k][1], corners[k][2], corners[k][3], white, nullptr);
		}
	}
	const GLsizei stride = sizeof(Vyr::Geometry::Vertex);
	const unsigned char* base = (const unsigned char*)vertices.data();
	// With no buffer bound, the pointers below are read as addresses in client memory instead of
	// offsets. The vertices vector must therefore stay alive and unresized until the last draw.
	glBindBuffer(GL_ARRAY_BUFFER, 0);
	for (GLuint array = 0; array < 3; array++)
	{
		glEnableVertexAttribArray(array);
	}
	glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, base);
	glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, base + 12);
	// The offsets follow the engine's vertex: three floats of position end at byte 12, three of
	// texture coordinates at byte 24. Normalizing turns a colour byte of 255 into 1.0.
	glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + 24);
	glViewport(0, 0, kWidth, kHeight);
	glEnable(GL_BLEND);
	glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

	for (auto _ : state)
	{
		glClearColor(0.f, 0.f, 0.f, 1.f);
		glClear(GL_COLOR_BUFFER_BIT);
		glDrawArrays(GL_TRIANGLES, 0, kQuads * 6);
		glFinish();
	}
	state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);

	glDeleteTextures(1, &texture);
	glDeleteShader(vertexShader);
	glDeleteShader(fragmentShader);
	// A program still in use is only marked for deletion; it goes once glUseProgram(0) releases
	// it, and the attached shaders go with it.
	glDeleteProgram(program);
	glUseProgram(0);
}

} // namespace

// Wall time is used because waiting for the GPU may cost the thread little CPU time; the fps rate
// is then based on wall time as well.
BENCHMARK(Renderer)->Name("Quads/Renderer")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HandWritten)->Name("Quads/HandWritten")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
	return VyrBench::RunInterleaved(argc, argv);
}

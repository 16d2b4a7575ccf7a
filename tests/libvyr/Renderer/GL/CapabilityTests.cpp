// Capability answers: the instancing probe as a function of the extension string and
// the ES version, and the queries that need a context.

#include "GLContext.h"
#include "support/LogCapture.h"

#include "Renderer/GL/Vyr_GLCapabilities.h"
#include "Renderer/GL/Vyr_GLCommandBuffer.h"
#include "Renderer/GL/Vyr_GLFrameBufferObject.h"
#include "Renderer/GL/Vyr_GLInstancing.h"
#include "Renderer/GL/Vyr_GLRenderer.h"
#include "Renderer/Vyr_Uniform.h"

#include <GLES2/gl2.h>

#include <cstring>

namespace
{

// Passes the extension string and the version to the probe as plain arguments, so each combination
// can be tried without a context. Every row is compared on all four answers, and the label names
// the row that failed.
TEST(GLInstancingProbe, AnswersFromTheExtensionStringAndVersion)
{
	const struct
	{
		const char* extensions;
		int version;
		bool draw;
		bool divisors;
		bool core;
		// Null means that no suffix is expected. EXPECT_STREQ treats two null pointers as equal
		// and null as different from any text, so the rows need no special case.
		const char* suffix;
	} cases[] =
		{
			{"GL_OES_foo GL_EXT_draw_instanced GL_OES_bar", 2, true, false, false, "*EXT"},
			{"GL_EXT_instanced_arrays", 2, true, true, false, nullptr},
			{"GL_EXT_instanced_arrays GL_EXT_draw_instanced", 2, true, true, false, nullptr},
			{"GL_OES_vertex_array_object", 2, false, false, false, nullptr},
			{"", 2, false, false, false, nullptr},
			{nullptr, 2, false, false, false, nullptr},
			// Mesa's ES 3 context: the core calls draw, the shader text still uses the EXT name.
			{"GL_EXT_draw_instanced GL_OES_vertex_array_object", 3, true, true, true, "*EXT"},
			{"GL_OES_vertex_array_object", 3, true, true, true, nullptr},
		};
	for (const auto& entry : cases)
	{
		// In the version 2 rows either instancing extension is enough for drawing, but divisors
		// need GL_EXT_instanced_arrays. In the version 3 rows both come from the core functions,
		// whatever the string lists. The suffix is separate from that: it is set where
		// GL_EXT_draw_instanced appears without GL_EXT_instanced_arrays.
		const Vyr::GLInstancingSupport support = Vyr::ProbeGLInstancing(entry.extensions, entry.version);
		const std::string label = std::string(entry.extensions ? entry.extensions : "(null)") + " ES " + std::to_string(entry.version);
		EXPECT_EQ(entry.draw, support.drawInstanced) << label;
		EXPECT_EQ(entry.divisors, support.divisors) << label;
		EXPECT_EQ(entry.core, support.coreFunctions) << label;
		EXPECT_STREQ(entry.suffix, support.instanceIDSuffix) << label;
	}
}

TEST(GLInstancingProbe, ReadsTheESMajorVersion)
{
	EXPECT_EQ(3, Vyr::ParseGLESMajorVersion("OpenGL ES 3.2 Mesa 22.3.6"));
	EXPECT_EQ(2, Vyr::ParseGLESMajorVersion("OpenGL ES 2.0 Mesa"));
	// Text without the ES prefix falls back to 2 and is not read as version 4; a null string gives
	// the same answer.
	EXPECT_EQ(2, Vyr::ParseGLESMajorVersion("4.6 (Core Profile)"));
	EXPECT_EQ(2, Vyr::ParseGLESMajorVersion(nullptr));
}

TEST(GLCapabilities, FrameBufferBlitsAreNotOffered)
{
	// Starts as true so that the false checked below can come only from the call writing through
	// the pointer. The pointer is optional, as the null calls show.
	bool canScale = true;
	EXPECT_FALSE(Vyr::GLFrameBufferObject::HasFramebufferBlit(&canScale));
	EXPECT_FALSE(canScale);
	EXPECT_FALSE(Vyr::GLFrameBufferObject::HasFramebufferBlit(nullptr));
	Vyr::GLCommandBuffer buffer(nullptr);
	EXPECT_FALSE(buffer.HasFramebufferBlit(nullptr));
}

TEST(GLCapabilities, CreatesNoGPUObjectForUniforms)
{
	Vyr::GLRenderer renderer(nullptr);
	Vyr::Uniform uniform(nullptr, Vyr::Uniform::kVec2);
	// Uniform values travel inside the command stream, as the draw tests of the command buffer
	// show, so null is the expected answer here and not a failure.
	EXPECT_EQ(nullptr, renderer.Create(&uniform));
}

TEST(GLCapabilities, NamedStringsAreExactNames)
{
	VYR_REQUIRE_GL_CONTEXT();
	EXPECT_NE(nullptr, strstr(Vyr::GLCapabilities::GetGlString("GL_VERSION"), "OpenGL ES"));
	EXPECT_STRNE("", Vyr::GLCapabilities::GetGlString("GL_RENDERER"));
	// The lookup is case-sensitive. Unknown and null names give empty text instead of a null
	// pointer, so callers can hand the result straight to string functions.
	EXPECT_STREQ("", Vyr::GLCapabilities::GetGlString("gl_vendor"));
	EXPECT_STREQ("", Vyr::GLCapabilities::GetGlString(nullptr));
}

TEST(GLCapabilities, LimitsComeFromTheContext)
{
	VYR_REQUIRE_GL_CONTEXT();
	GLint size = 0, vectors = 0, attributes = 0;
	glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
	glGetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &vectors);
	glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
	EXPECT_EQ(size, Vyr::GLCapabilities::GetMaxTextureSize());
	// The engine keeps 20 uniform vectors and 4 attributes back from what GL reports: a context
	// with 256 vectors and 16 attributes would answer 236 and 12.
	EXPECT_EQ(vectors - 20, Vyr::GLCapabilities::GetMaxUniformVectorsCount());
	EXPECT_EQ(attributes - 4, Vyr::GLCapabilities::GetMaxExtensionAttributes());
	EXPECT_GT(Vyr::GLCapabilities::GetMaxVertexTextureUnits(), 0);
	EXPECT_TRUE(Vyr::GLCapabilities::GetGpuSupportsHighPrecisionFragmentShaders());

	Vyr::GLCommandBuffer buffer(nullptr);
	buffer.Initialize();
	// -1 marks a parameter that has not been cached. The value appears after CacheQueryParam has
	// run for that parameter, and caching one leaves the others at -1.
	EXPECT_EQ(-1, buffer.GetCachedParam(Vyr::CommandBuffer::kMaxTextureSize));
	buffer.CacheQueryParam(Vyr::CommandBuffer::kMaxTextureSize);
	EXPECT_EQ(size, buffer.GetCachedParam(Vyr::CommandBuffer::kMaxTextureSize));
	EXPECT_EQ(-1, buffer.GetCachedParam((Vyr::CommandBuffer::QueryableParams)1));
}

TEST(GLCapabilities, MesaInstancingWorksThroughTheCoreCalls)
{
	VYR_REQUIRE_GL_CONTEXT();
	Vyr::GLCommandBuffer buffer(nullptr);
	Vyr::VertexAttributeSupport support = {};
	buffer.GetVertexAttributes(support);
	// Instancing is core from ES 3 on, so the three flags can be demanded there. On ES 2 they
	// depend on the driver's extensions and are left unchecked.
	if (GLTest::Host()->GetMajorVersion() >= 3)
	{
		EXPECT_TRUE(support.hasInstancing);
		EXPECT_TRUE(support.hasDivisors);
		EXPECT_TRUE(support.hasPerInstance);
	}
	EXPECT_GE(support.maxCount, 4);
}

TEST(GLErrors, EachErrorIsLoggedWithFileAndLine)
{
	VYR_REQUIRE_GL_CONTEXT();
	// GL keeps an error flag until it is read, so one left by earlier work would be logged by the
	// first check and break the expectation of an empty log.
	while (GL_NO_ERROR != glGetError())
	{
	}
	LogCapture log;
	Vyr::GLCheckError("file.cpp", 12);
	EXPECT_TRUE(log.Lines().empty());

	// This number is no capability that glEnable accepts, so GL records GL_INVALID_ENUM for the
	// next check to read, name and log with the position it was given.
	glEnable(0x1234);
	Vyr::GLCheckError("file.cpp", 13);
	EXPECT_TRUE(log.Contains("GL_INVALID_ENUM (file.cpp:13)"));

	Vyr::GLLogError("Unknown OpenGL error (%s:%d)", "other.cpp", 7);
	EXPECT_TRUE(log.Contains("Unknown OpenGL error (other.cpp:7)"));
}

} // namespace

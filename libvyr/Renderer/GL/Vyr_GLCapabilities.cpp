/*
 * Answers questions about the GL context and logs its errors. Several answers are asked of the
 * driver on first use and kept in process-wide atomics, whose starting values mean "not asked
 * yet"; the uniform vector count and the strings are asked for on each call. The capability
 * queries call GLWorker::JoinActive before they touch GL.
 */
#include "Renderer/GL/Vyr_GLCapabilities.h"

#include "Core/Vyr_Log.h"
#include "Renderer/GL/Vyr_GLWorker.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <cstring>

namespace Vyr
{

// Atomic: the GL thread may fill them while the main thread reads them.
static std::atomic<int> sMaxTextureSize{0};
// Here -1 marks an unasked value, since 0 can be a real answer.
static std::atomic<int> sMaxTextureUnits{-1};
static std::atomic<int> sMaxExtensionAttributes{-1};
// Both values of sHighPrecision are valid answers, so a separate flag tells whether it was asked.
static std::atomic<bool> sHighPrecisionKnown{false};
static std::atomic<bool> sHighPrecision{false};

static GLint
QueryInteger(GLenum name, GLint fallback)
{
	// A glGetIntegerv call that raises an error leaves the variable alone, so the fallback is what
	// comes back.
	GLint value = fallback;
	GLWorker::JoinActive();
	glGetIntegerv(name, &value);
	return value;
}

void GLCapabilities::CacheMaxTextureSize()
{
	if (sMaxTextureSize <= 0)
	{
		sMaxTextureSize = QueryInteger(GL_MAX_TEXTURE_SIZE, 1024);
	}
}

int GLCapabilities::GetMaxTextureSize()
{
	CacheMaxTextureSize();
	return sMaxTextureSize;
}

int GLCapabilities::GetMaxVertexTextureUnits()
{
	if (sMaxTextureUnits < 0)
	{
		sMaxTextureUnits = QueryInteger(GL_MAX_TEXTURE_IMAGE_UNITS, 0);
	}
	return sMaxTextureUnits;
}

int GLCapabilities::GetMaxUniformVectorsCount()
{
	return QueryInteger(GL_MAX_VERTEX_UNIFORM_VECTORS, 0) - 20;
}

int GLCapabilities::GetMaxExtensionAttributes()
{
	if (sMaxExtensionAttributes < 0)
	{
		// The four attributes held back match the arrays that GLCommandBuffer::Initialize enables.
		// A reported 16 gives 12, and the fallback of 4 gives 0.
		sMaxExtensionAttributes = QueryInteger(GL_MAX_VERTEX_ATTRIBS, 4) - 4;
	}
	return sMaxExtensionAttributes;
}

const char*
GLCapabilities::GetGlString(const char* name)
{
	static const struct
	{
		const char* name;
		GLenum value;
	} kNames[] =
		{
			{"GL_VENDOR", GL_VENDOR},
			{"GL_RENDERER", GL_RENDERER},
			{"GL_VERSION", GL_VERSION},
			{"GL_SHADING_LANGUAGE_VERSION", GL_SHADING_LANGUAGE_VERSION},
			{"GL_EXTENSIONS", GL_EXTENSIONS},
		};
	for (const auto& entry : kNames)
	{
		// A null or unknown name matches no entry and ends as the empty string.
		if (name && 0 == strcmp(name, entry.name))
		{
			GLWorker::JoinActive();
			const char* text = (const char*)glGetString(entry.value);
			return text ? text : "";
		}
	}
	return "";
}

bool GLCapabilities::GetGpuSupportsHighPrecisionFragmentShaders()
{
	if (!sHighPrecisionKnown)
	{
		GLint range[2] = {0, 0};
		GLint precision = 0;
		GLWorker::JoinActive();
		glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_LOW_FLOAT, range, &precision);
		glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_MEDIUM_FLOAT, range, &precision);
		// The three calls share their output variables, so this last one decides; a format without
		// support reports zeros throughout.
		glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
		sHighPrecision = 0 != range[0] || 0 != range[1] || 0 != precision;
		// Set after the answer, so a thread that sees the flag also sees the finished value.
		sHighPrecisionKnown = true;
	}
	return sHighPrecision;
}

void GLCheckError(const char* file, int line)
{
	const GLenum error = glGetError();
	switch (error)
	{
	case GL_NO_ERROR:
		break;
	case GL_INVALID_ENUM:
		GLLogError("GL_INVALID_ENUM (%s:%d)", file, line);
		break;
	case GL_INVALID_VALUE:
		GLLogError("GL_INVALID_VALUE (%s:%d)", file, line);
		break;
	case GL_INVALID_OPERATION:
		GLLogError("GL_INVALID_OPERATION (%s:%d)", file, line);
		break;
	case GL_OUT_OF_MEMORY:
		GLLogError("GL_OUT_OF_MEMORY (%s:%d)", file, line);
		break;
	case GL_INVALID_FRAMEBUFFER_OPERATION:
		GLLogError("GL_INVALID_FRAMEBUFFER_OPERATION (%s:%d)", file, line);
		break;
	default:
		GLLogError("Unknown OpenGL error (%s:%d)", file, line);
		break;
	}
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
// The message serves as the format string, so it must take one %s and one %d, in that order.
void GLLogError(const char* message, const char* file, int line)
{
	Vyr_Log(message, file, line);
}
#pragma GCC diagnostic pop

} // namespace Vyr

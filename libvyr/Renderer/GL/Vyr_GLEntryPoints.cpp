/*
 * Looks up the optional GL functions through eglGetProcAddress and gathers them in one table for
 * the rest of the renderer. GetGLEntryPoints fills it on its first call, so a context must be
 * current by then, and every later call returns the same table. Functions that are only useful
 * together are kept or dropped together, so callers can test one pointer.
 */
#include "Renderer/GL/Vyr_GLEntryPoints.h"

#include "Renderer/GL/Vyr_GLInstancing.h"

#include <EGL/egl.h>

#include <cstring>

namespace Vyr
{

template <typename F>
static F
Load(const char* name)
{
	return (F)eglGetProcAddress(name);
}

// Tries the second name only when the first yields null; the result is null when both do.
template <typename F>
static F
LoadEither(const char* first, const char* second)
{
	F function = Load<F>(first);
	return function ? function : Load<F>(second);
}

static GLEntryPoints
LoadEntryPoints()
{
	GLEntryPoints points = {};
	points.genVertexArrays = LoadEither<PFNGLGENVERTEXARRAYSOESPROC>("glGenVertexArraysOES", "glGenVertexArrays");
	points.bindVertexArray = LoadEither<PFNGLBINDVERTEXARRAYOESPROC>("glBindVertexArrayOES", "glBindVertexArray");
	points.deleteVertexArrays = LoadEither<PFNGLDELETEVERTEXARRAYSOESPROC>("glDeleteVertexArraysOES", "glDeleteVertexArrays");
	// All three or none: HasVertexArrayObjects looks at genVertexArrays alone.
	if (!points.genVertexArrays || !points.bindVertexArray || !points.deleteVertexArrays)
	{
		points.genVertexArrays = nullptr;
		points.bindVertexArray = nullptr;
		points.deleteVertexArrays = nullptr;
	}

	const char* extensions = (const char*)glGetString(GL_EXTENSIONS);
	const int major = ParseGLESMajorVersion((const char*)glGetString(GL_VERSION));
	// ES 3 draws 32-bit indices in core; ES 2 needs the extension.
	points.wideIndices = major >= 3 || (extensions && strstr(extensions, "GL_OES_element_index_uint"));
	const GLInstancingSupport support = ProbeGLInstancing(extensions, major);
	if (support.drawInstanced)
	{
		const bool core = support.coreFunctions;
		points.drawArraysInstanced = Load<PFNGLDRAWARRAYSINSTANCEDEXTPROC>(core ? "glDrawArraysInstanced" : "glDrawArraysInstancedEXT");
		points.drawElementsInstanced = Load<PFNGLDRAWELEMENTSINSTANCEDEXTPROC>(core ? "glDrawElementsInstanced" : "glDrawElementsInstancedEXT");
		// A lone draw call is dropped, so the tests of drawArraysInstanced below answer for both.
		if (!points.drawArraysInstanced || !points.drawElementsInstanced)
		{
			points.drawArraysInstanced = nullptr;
			points.drawElementsInstanced = nullptr;
		}
	}
	if (points.drawArraysInstanced && support.divisors)
	{
		points.vertexAttribDivisor = Load<PFNGLVERTEXATTRIBDIVISOREXTPROC>(support.coreFunctions ? "glVertexAttribDivisor" : "glVertexAttribDivisorEXT");
	}
	points.instanceIDSuffix = points.drawArraysInstanced ? support.instanceIDSuffix : nullptr;
	return points;
}

const GLEntryPoints&
GetGLEntryPoints()
{
	static const GLEntryPoints sPoints = LoadEntryPoints();
	return sPoints;
}

} // namespace Vyr

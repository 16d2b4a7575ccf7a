#pragma once

// Entry points that ES 2 lists as extensions and Mesa offers only through
// eglGetProcAddress: vertex array objects and instanced drawing.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace Vyr
{

struct GLEntryPoints
{
	PFNGLGENVERTEXARRAYSOESPROC genVertexArrays;
	PFNGLBINDVERTEXARRAYOESPROC bindVertexArray;
	PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArrays;
	PFNGLDRAWARRAYSINSTANCEDEXTPROC drawArraysInstanced;
	PFNGLDRAWELEMENTSINSTANCEDEXTPROC drawElementsInstanced;
	PFNGLVERTEXATTRIBDIVISOREXTPROC vertexAttribDivisor;
	const char* instanceIDSuffix;
	// glDrawElements takes GL_UNSIGNED_INT.
	bool wideIndices;
};

// Loaded once per process, on the first call, from the context current then.
const GLEntryPoints& GetGLEntryPoints();

inline bool HasVertexArrayObjects()
{
	return nullptr != GetGLEntryPoints().genVertexArrays;
}

// Binds a vertex array object where the context has them; binding 0 is then a no-op otherwise.
inline void BindVertexArray(GLuint name)
{
	if (GetGLEntryPoints().bindVertexArray)
	{
		GetGLEntryPoints().bindVertexArray(name);
	}
}

} // namespace Vyr

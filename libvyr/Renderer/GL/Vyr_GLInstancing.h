#pragma once

// Which instancing calls a GL context offers, decided from its extension string and its
// ES version, and the entry points that go with the answer.

namespace Vyr
{

struct GLInstancingSupport
{
	bool drawInstanced;
	bool divisors;
	// The core ES 3 calls stand in for the EXT ones.
	bool coreFunctions;
	// Appended to gl_InstanceID in shader text; a leading '*' asks for the extension line.
	const char* instanceIDSuffix;
};

GLInstancingSupport ProbeGLInstancing(const char* extensions, int esMajorVersion);

// The major number of a GL_VERSION text such as "OpenGL ES 3.2 Mesa 22.3.6"; 2 when unreadable.
int ParseGLESMajorVersion(const char* version);

} // namespace Vyr

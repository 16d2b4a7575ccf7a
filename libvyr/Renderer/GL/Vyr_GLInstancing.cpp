/*
 * Works out from a context's extension string and version text which instancing calls it offers,
 * without calling GL itself.
 */
#include "Renderer/GL/Vyr_GLInstancing.h"

#include <cstdlib>
#include <cstring>

namespace Vyr
{

GLInstancingSupport
ProbeGLInstancing(const char* extensions, int esMajorVersion)
{
	const bool arrays = extensions && strstr(extensions, "GL_EXT_instanced_arrays");
	const bool draw = extensions && strstr(extensions, "GL_EXT_draw_instanced");
	const bool core = esMajorVersion >= 3;
	GLInstancingSupport support = {false, false, false, nullptr};
	if (!arrays && !draw && !core)
	{
		return support;
	}
	support.drawInstanced = true;
	support.divisors = arrays || core;
	support.coreFunctions = core;
	// The suffix is given only when the draw extension stands without the arrays one.
	support.instanceIDSuffix = (draw && !arrays) ? "*EXT" : nullptr;
	return support;
}

int ParseGLESMajorVersion(const char* version)
{
	static const char kPrefix[] = "OpenGL ES ";
	if (!version || 0 != strncmp(version, kPrefix, sizeof(kPrefix) - 1))
	{
		return 2;
	}
	// atoi stops at the dot, so "3.2" gives 3; text without a number gives 0 and falls back to 2.
	const int major = atoi(version + sizeof(kPrefix) - 1);
	return major > 0 ? major : 2;
}

} // namespace Vyr

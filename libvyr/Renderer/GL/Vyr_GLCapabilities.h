#pragma once

// What the GL context can do, queried once per process and cached (the first
// context's answers hold for later ones), and the back end's GL error logging.

namespace Vyr
{

class GLCapabilities
{
public:
	static int GetMaxTextureSize();
	static int GetMaxVertexTextureUnits();
	static int GetMaxUniformVectorsCount();
	static int GetMaxExtensionAttributes();
	static const char* GetGlString(const char* name);
	static bool GetGpuSupportsHighPrecisionFragmentShaders();

	// Fills the texture-size cache from the current context unless it is known.
	static void CacheMaxTextureSize();
};

void GLCheckError(const char* file, int line);
void GLLogError(const char* message, const char* file, int line);

} // namespace Vyr

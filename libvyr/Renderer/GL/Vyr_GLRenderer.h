#pragma once

// The OpenGL ES renderer: two GL command buffers and the GL counterpart of each resource.

#include "Renderer/Vyr_Renderer.h"

namespace Vyr
{

class GLRenderer : public Renderer
{
public:
	explicit GLRenderer(Vyr_Allocator* allocator);

	GPUResource* Create(CPUResource* resource) override;

	// Camera textures are the platform's: it supplies their GPU side (none by default).
	using VideoTextureFactory = GPUResource* (*)(CPUResource* resource);
	static void SetVideoTextureFactory(VideoTextureFactory factory);

	int GetMaxTextureSize() const override;
	const char* GetGlString(const char* name) const override;
	bool GetGpuSupportsHighPrecisionFragmentShaders() const override;
	int GetMaxUniformVectorsCount() const override;
	int GetMaxVertexTextureUnits() const override;
};

} // namespace Vyr

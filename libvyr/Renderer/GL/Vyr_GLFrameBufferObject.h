#pragma once

// GPU side of a frame buffer object: a GL frame buffer with its texture as colour attachment.

#include "Renderer/Vyr_GPUResource.h"

#include <GLES2/gl2.h>

namespace Vyr
{

class GLFrameBufferObject : public GPUResource
{
public:
	// This back end has no frame-buffer blits.
	static bool HasFramebufferBlit(bool* canScale);

public:
	void Create(CPUResource* resource) override;
	void Update(CPUResource* resource) override;
	void Destroy() override;

	virtual void Bind(bool asDrawBuffer);
	virtual GLuint GetName() const;
	virtual GLuint GetTextureName() const;
};

} // namespace Vyr

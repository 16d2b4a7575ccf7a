#pragma once

// GPU side of a texture: one GL texture, re-specified when its size or format changes.

#include "Renderer/Vyr_GPUResource.h"

#include <GLES2/gl2.h>

#include <cstddef>

namespace Vyr
{

class Texture;

class GLTexture : public GPUResource
{
public:
	static GLenum FormatForTexture(int format);

public:
	GLTexture();

	void Create(CPUResource* resource) override;
	void Update(CPUResource* resource) override;
	void Destroy() override;

	virtual void Bind(unsigned unit);
	virtual GLuint GetName() const;

private:
	void Specify(const Texture& texture, GLenum format);

private:
	GLenum fCachedFormat;
	size_t fCachedWidth;
	size_t fCachedHeight;
};

} // namespace Vyr

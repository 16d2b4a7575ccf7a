#pragma once

// The camera's texture: its pixels come from the platform, not from memory.

#include "Renderer/Vyr_Texture.h"

namespace Vyr
{

enum _Source
{
	kCamera = 0,
	kFrontCamera,
};

class VideoTexture : public Texture
{
public:
	explicit VideoTexture(Vyr_Allocator* allocator);

	_ResourceType GetType() const override { return kVideoTexture; }

	unsigned GetWidth() const override { return 100; }
	unsigned GetHeight() const override { return 100; }
	_Format GetFormat() const override { return kTextureFormatAlpha; }
	_Filter GetFilter() const override { return kTextureFilterLinear; }

	virtual _Source GetSource() const { return fSource; }
	virtual void SetSource(_Source source);

private:
	_Source fSource;
};

} // namespace Vyr

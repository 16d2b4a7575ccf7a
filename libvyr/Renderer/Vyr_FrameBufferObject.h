#pragma once

// A render target: the texture drawn into, paired with a frame buffer on the GPU.

#include "Renderer/Vyr_CPUResource.h"

namespace Vyr
{

class Texture;

class FrameBufferObject : public CPUResource
{
public:
	// Flags whose meaning lies with the back end.
	struct ExtraOptions
	{
		bool fFirst;
		bool fSecond;
		bool fThird;
	};

public:
	FrameBufferObject(Vyr_Allocator* allocator, Texture* texture, const ExtraOptions* options);

	_ResourceType GetType() const override { return kFrameBufferObject; }

	Texture* GetTexture() const { return fTexture; }
	const ExtraOptions& GetOptions() const { return fOptions; }

private:
	Texture* fTexture;
	ExtraOptions fOptions;
};

} // namespace Vyr

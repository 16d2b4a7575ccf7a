// Vyr::OffscreenSurface: a render target of a parent surface's size drawn into a GL
// framebuffer whose colour is a texture of power-of-two sides.
#pragma once

#include "Platform/Vyr_PlatformSurface.h"

#include <cstdint>

namespace Vyr
{

class OffscreenSurface : public PlatformSurface
{
public:
	// Wider or taller than this, the surface gets neither framebuffer nor texture.
	static constexpr int32_t kMaxSide = 3379;

	// Needs a current GL context; the framebuffer bound before is bound again afterwards.
	explicit OffscreenSurface(const PlatformSurface& parent);
	~OffscreenSurface() override;

	OffscreenSurface(const OffscreenSurface&) = delete;
	OffscreenSurface& operator=(const OffscreenSurface&) = delete;

	void SetCurrent() override;
	void Flush() override {}
	int32_t Width() const override { return fWidth; }
	int32_t Height() const override { return fHeight; }

	// GL names; 0 when the surface has none.
	uint32_t GetFramebufferName() const { return fFramebuffer; }
	uint32_t GetTextureName() const { return fTexture; }

private:
	int32_t fWidth;
	int32_t fHeight;
	uint32_t fFramebuffer;
	uint32_t fTexture;
};

} // namespace Vyr

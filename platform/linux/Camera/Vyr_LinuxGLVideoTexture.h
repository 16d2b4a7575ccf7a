// Vyr::LinuxGLVideoTexture: the GPU side of a camera texture on Linux: a GL texture that
// takes the capture's newest frame each time it is bound.
#pragma once

#include "Renderer/GL/Vyr_GLTexture.h"
#include "linux/Camera/Vyr_LinuxCameraCapture.h"

#include <memory>

namespace Vyr
{

class LinuxGLVideoTexture : public GLTexture
{
public:
	explicit LinuxGLVideoTexture(LinuxCameraCapture::SourceFactory factory = nullptr);
	~LinuxGLVideoTexture() override;

	void Create(CPUResource* resource) override;
	void Update(CPUResource* resource) override;
	void Destroy() override;
	void Bind(unsigned unit) override;

	LinuxCameraCapture* GetCapture() const { return fCapture.get(); }

	// Makes the GL renderer build camera textures as these.
	static void Install();

private:
	LinuxCameraCapture::SourceFactory fFactory;
	std::unique_ptr<LinuxCameraCapture> fCapture;
};

} // namespace Vyr

/*
 * Feeds camera frames into a GL texture. Install registers a factory with the renderer; Create
 * then builds the capture for the resource's camera and starts it, Update follows a change of
 * camera, and each Bind uploads a frame if Poll took one. Destroy stops the capture but keeps the
 * object, so a later Create starts it again.
 */
#include "linux/Camera/Vyr_LinuxGLVideoTexture.h"

#include "Renderer/GL/Vyr_GLRenderer.h"
#include "Renderer/Vyr_VideoTexture.h"

#include <GLES2/gl2.h>

namespace Vyr
{

namespace
{

LinuxCameraCapture::Position PositionOf(const CPUResource* resource)
{
	// The cast is unchecked: the resource must be a VideoTexture.
	return static_cast<const VideoTexture*>(resource)->GetSource() == kFrontCamera ? LinuxCameraCapture::kFront
																				   : LinuxCameraCapture::kBack;
}

GPUResource* MakeVideoTexture(CPUResource*)
{
	return new LinuxGLVideoTexture();
}

} // namespace

LinuxGLVideoTexture::LinuxGLVideoTexture(LinuxCameraCapture::SourceFactory factory) :
	fFactory(factory)
{
}

LinuxGLVideoTexture::~LinuxGLVideoTexture() = default;

void LinuxGLVideoTexture::Install()
{
	GLRenderer::SetVideoTextureFactory(&MakeVideoTexture);
}

void LinuxGLVideoTexture::Create(CPUResource* resource)
{
	if (!fCapture)
	{
		fCapture = std::make_unique<LinuxCameraCapture>(PositionOf(resource), fFactory);
	}
	GLTexture::Create(resource);
	fCapture->Setup();
}

void LinuxGLVideoTexture::Update(CPUResource* resource)
{
	if (fCapture)
	{
		fCapture->ChangePosition(PositionOf(resource));
	}
}

void LinuxGLVideoTexture::Destroy()
{
	if (fCapture)
	{
		fCapture->TearDown();
	}
	GLTexture::Destroy();
}

void LinuxGLVideoTexture::Bind(unsigned unit)
{
	// The texture has to be bound first, because glTexImage2D writes to the current binding.
	GLTexture::Bind(unit);
	if (fCapture && fCapture->Poll())
	{
		glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, fCapture->GetWidth(), fCapture->GetHeight(), 0, GL_RGBA,
			GL_UNSIGNED_BYTE, fCapture->GetFrame().data());
	}
}

} // namespace Vyr

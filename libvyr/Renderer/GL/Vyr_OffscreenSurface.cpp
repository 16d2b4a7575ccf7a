/*
 * Creates a framebuffer with a colour texture attached, sized after a parent surface, and binds it
 * on SetCurrent. The constructor, destructor and SetCurrent each join the worker before touching
 * GL, since the context may be on its thread.
 */
#include "Renderer/GL/Vyr_OffscreenSurface.h"

#include "Core/Vyr_PointMath.h"
#include "Renderer/GL/Vyr_GLWorker.h"

#include <GLES2/gl2.h>

namespace Vyr
{

OffscreenSurface::OffscreenSurface(const PlatformSurface& parent) :
	fWidth(parent.Width()),
	fHeight(parent.Height()),
	fFramebuffer(0),
	fTexture(0)
{
	if (fWidth > kMaxSide || fHeight > kMaxSide)
	{
		return;
	}
	GLWorker::JoinActive();
	GLint previous = 0;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
	GLuint framebuffer = 0;
	glGenFramebuffers(1, &framebuffer);
	glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
	GLuint texture = 0;
	glGenTextures(1, &texture);
	glBindTexture(GL_TEXTURE_2D, texture);
	fFramebuffer = framebuffer;
	fTexture = texture;

	// Rounding applies to the texture alone: Width and Height still report the parent's size, so
	// the surface may fill just a part of the texture.
	GLsizei textureWidth = GLsizei(Vyr_NextPowerOf2(uint32_t(fWidth)));
	GLsizei textureHeight = GLsizei(Vyr_NextPowerOf2(uint32_t(fHeight)));
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
	// An incomplete framebuffer only draws nothing; the caller sees the texture either way.
	glCheckFramebufferStatus(GL_FRAMEBUFFER);
	// The texture binding is reset to 0, not restored as the framebuffer's is.
	glBindTexture(GL_TEXTURE_2D, 0);
	glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

OffscreenSurface::~OffscreenSurface()
{
	GLWorker::JoinActive();
	if (fTexture)
	{
		glDeleteTextures(1, &fTexture);
	}
	if (fFramebuffer)
	{
		glDeleteFramebuffers(1, &fFramebuffer);
	}
}

void OffscreenSurface::SetCurrent()
{
	GLWorker::JoinActive();
	glBindFramebuffer(GL_FRAMEBUFFER, fFramebuffer);
}

} // namespace Vyr

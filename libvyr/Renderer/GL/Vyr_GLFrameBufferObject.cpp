/*
 * Wraps a GL frame buffer whose colour attachment is a texture, keeping the GL name in fReserved
 * as a handle. Create makes the name and lets Update attach the texture; Bind makes it the target
 * of later drawing.
 */
#include "Renderer/GL/Vyr_GLFrameBufferObject.h"

#include "Renderer/Vyr_FrameBufferObject.h"
#include "Renderer/GL/Vyr_GLHandles.h"
#include "Renderer/GL/Vyr_GLTexture.h"
#include "Renderer/Vyr_Texture.h"

namespace Vyr
{

bool GLFrameBufferObject::HasFramebufferBlit(bool* canScale)
{
	if (canScale)
	{
		*canScale = false;
	}
	return false;
}

void GLFrameBufferObject::Create(CPUResource* resource)
{
	GLuint name = 0;
	glGenFramebuffers(1, &name);
	// Must precede Update, which binds the frame buffer through GetName.
	fReserved = NameToHandle(name);
	Update(resource);
}

void GLFrameBufferObject::Update(CPUResource* resource)
{
	const FrameBufferObject* fbo = static_cast<const FrameBufferObject*>(resource);
	// The current binding is put back at the end, so an update leaves the drawing target as it
	// was.
	GLint previous = 0;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
	glBindFramebuffer(GL_FRAMEBUFFER, GetName());
	const Texture* texture = fbo->GetTexture();
	const GLTexture* gpuTexture = texture ? static_cast<const GLTexture*>(texture->GetGPUResource()) : nullptr;
	// Without a texture or its GPU resource, name 0 detaches whatever was attached.
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpuTexture ? gpuTexture->GetName() : 0, 0);
	glCheckFramebufferStatus(GL_FRAMEBUFFER);
	glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)previous);
}

void GLFrameBufferObject::Destroy()
{
	GLuint name = GetName();
	if (0 != name)
	{
		glDeleteFramebuffers(1, &name);
		// Cleared so that a second Destroy does not delete a name GL may have reused.
		fReserved = nullptr;
	}
}

// Drawing into a blit target is not offered; the frame buffer is bound for drawing either way.
void GLFrameBufferObject::Bind(bool)
{
	glBindFramebuffer(GL_FRAMEBUFFER, GetName());
}

GLuint
GLFrameBufferObject::GetName() const
{
	return HandleToName(fReserved);
}

// Asks about the frame buffer bound at the time, so this one must be bound first.
GLuint
GLFrameBufferObject::GetTextureName() const
{
	GLint name = 0;
	glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
	return (GLuint)name;
}

} // namespace Vyr

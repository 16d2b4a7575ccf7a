/*
 * Gives the base renderer its OpenGL ES parts. The constructor installs a front and a back
 * GLCommandBuffer, Create picks a GPU-side object by the resource's type, and the capability
 * getters forward to static GLCapabilities calls. The video texture factory is file-level state,
 * so one setting serves every GLRenderer in the process.
 */
#include "Renderer/GL/Vyr_GLRenderer.h"

#include "Renderer/Vyr_CPUResource.h"
#include "Renderer/GL/Vyr_GLCapabilities.h"
#include "Renderer/GL/Vyr_GLCommandBuffer.h"
#include "Renderer/GL/Vyr_GLFrameBufferObject.h"
#include "Renderer/GL/Vyr_GLGeometry.h"
#include "Renderer/GL/Vyr_GLProgram.h"
#include "Renderer/GL/Vyr_GLTexture.h"

namespace Vyr
{

GLRenderer::GLRenderer(Vyr_Allocator* allocator) :
	Renderer(allocator)
{
	CommandBuffer* front = new GLCommandBuffer(allocator);
	CommandBuffer* back = new GLCommandBuffer(allocator);
	SetCommandBuffers(front, back);
}

namespace
{

GLRenderer::VideoTextureFactory sVideoTextureFactory = nullptr;

} // namespace

// A null factory is accepted and turns video textures off again: Create then returns nullptr for
// them.
void GLRenderer::SetVideoTextureFactory(VideoTextureFactory factory)
{
	sVideoTextureFactory = factory;
}

// Video textures come from the platform layer, through its factory.
GPUResource*
GLRenderer::Create(CPUResource* resource)
{
	// A GLTexture made here has no GL name until its own Create runs. Callers must expect nullptr
	// for an unlisted type.
	switch (resource->GetType())
	{
	case CPUResource::kFrameBufferObject:
		return new GLFrameBufferObject();
	case CPUResource::kGeometry:
		return new GLGeometry();
	case CPUResource::kProgram:
		return new GLProgram();
	case CPUResource::kTexture:
		return new GLTexture();
	case CPUResource::kVideoTexture:
		return sVideoTextureFactory ? sVideoTextureFactory(resource) : nullptr;
	default:
		return nullptr;
	}
}

int GLRenderer::GetMaxTextureSize() const
{
	return GLCapabilities::GetMaxTextureSize();
}

const char*
GLRenderer::GetGlString(const char* name) const
{
	return GLCapabilities::GetGlString(name);
}

bool GLRenderer::GetGpuSupportsHighPrecisionFragmentShaders() const
{
	return GLCapabilities::GetGpuSupportsHighPrecisionFragmentShaders();
}

int GLRenderer::GetMaxUniformVectorsCount() const
{
	return GLCapabilities::GetMaxUniformVectorsCount();
}

int GLRenderer::GetMaxVertexTextureUnits() const
{
	return GLCapabilities::GetMaxVertexTextureUnits();
}

} // namespace Vyr

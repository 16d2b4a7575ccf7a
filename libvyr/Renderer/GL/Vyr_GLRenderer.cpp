#include "Vyr_GLRenderer.h"

#include "Vyr_CPUResource.h"
#include "Vyr_GLCapabilities.h"
#include "Vyr_GLCommandBuffer.h"
#include "Vyr_GLFrameBufferObject.h"
#include "Vyr_GLGeometry.h"
#include "Vyr_GLProgram.h"
#include "Vyr_GLTexture.h"

namespace Vyr {

GLRenderer::GLRenderer( Vyr_Allocator* allocator )
:	Renderer( allocator )
{
	CommandBuffer* front = new GLCommandBuffer( allocator );
	CommandBuffer* back = new GLCommandBuffer( allocator );
	SetCommandBuffers( front, back );
}

// Video textures come from the platform layer, which has none on this host yet.
GPUResource*
GLRenderer::Create( CPUResource* resource )
{
	switch ( resource->GetType() )
	{
		case CPUResource::kFrameBufferObject: return new GLFrameBufferObject();
		case CPUResource::kGeometry: return new GLGeometry();
		case CPUResource::kProgram: return new GLProgram();
		case CPUResource::kTexture: return new GLTexture();
		default: return nullptr;
	}
}

int
GLRenderer::GetMaxTextureSize() const
{
	return GLCapabilities::GetMaxTextureSize();
}

const char*
GLRenderer::GetGlString( const char* name ) const
{
	return GLCapabilities::GetGlString( name );
}

bool
GLRenderer::GetGpuSupportsHighPrecisionFragmentShaders() const
{
	return GLCapabilities::GetGpuSupportsHighPrecisionFragmentShaders();
}

int
GLRenderer::GetMaxUniformVectorsCount() const
{
	return GLCapabilities::GetMaxUniformVectorsCount();
}

int
GLRenderer::GetMaxVertexTextureUnits() const
{
	return GLCapabilities::GetMaxVertexTextureUnits();
}

} // namespace Vyr

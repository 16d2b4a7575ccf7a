/*
 * Keeps the texture pointer and the options of a render target, marks a given texture as one, and
 * uses false, false, true when no options are passed.
 */
#include "Renderer/Vyr_FrameBufferObject.h"

#include "Renderer/Vyr_Texture.h"

namespace Vyr
{

FrameBufferObject::FrameBufferObject(Vyr_Allocator* allocator, Texture* texture, const ExtraOptions* options) :
	CPUResource(allocator),
	fTexture(texture),
	fOptions(options ? *options : ExtraOptions{false, false, true})
{
	if (texture)
	{
		texture->SetRenderTarget(true);
	}
}

} // namespace Vyr

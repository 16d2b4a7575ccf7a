/*
 * Remembers which camera is the source and invalidates the texture at each SetSource, even when
 * the source is unchanged.
 */
#include "Renderer/Vyr_VideoTexture.h"

namespace Vyr
{

VideoTexture::VideoTexture(Vyr_Allocator* allocator) :
	Texture(allocator),
	fSource(kCamera)
{
}

void VideoTexture::SetSource(_Source source)
{
	fSource = source;
	Invalidate();
}

} // namespace Vyr

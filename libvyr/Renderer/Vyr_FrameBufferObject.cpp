#include "Vyr_FrameBufferObject.h"

#include "Vyr_Texture.h"

namespace Vyr {

FrameBufferObject::FrameBufferObject( Vyr_Allocator* allocator, Texture* texture, const ExtraOptions* options )
:	CPUResource( allocator ),
	fTexture( texture ),
	fOptions( options ? *options : ExtraOptions{ false, false, true } )
{
	if ( texture )
	{
		texture->SetRenderTarget( true );
	}
}

} // namespace Vyr

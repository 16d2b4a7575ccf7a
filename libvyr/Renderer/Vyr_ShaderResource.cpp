#include "Vyr_ShaderResource.h"

#include "Vyr_FormatExtensionList.h"

namespace Vyr {

ShaderResource::ShaderResource()
:	fVertexExtension(),
	fTimeTransform( nullptr ),
	fTimeDependent( false )
{
}

} // namespace Vyr

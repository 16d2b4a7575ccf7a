#include "Vyr_ShaderHandles.h"

namespace Vyr {

const HandleKind&
ShaderHandleKind()
{
	static const HandleKind kKind( "Shader" );
	return kKind;
}

const HandleKind&
RenderDataHandleKind()
{
	static const HandleKind kKind( "RenderData" );
	return kKind;
}

} // namespace Vyr

#include "Display/Shader/Vyr_ShaderHandles.h"

namespace Vyr
{

// Each kind is built on its first call and returned by reference afterwards.
const HandleKind&
ShaderHandleKind()
{
	static const HandleKind kKind("Shader");
	return kKind;
}

const HandleKind&
ShaderRenderDataHandleKind()
{
	static const HandleKind kKind("RenderData");
	return kKind;
}

} // namespace Vyr

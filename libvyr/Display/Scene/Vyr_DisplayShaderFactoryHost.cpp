/*
 * Answers the shader factory's questions by forwarding each call to the display it refers to,
 * keeping no copies, so changed defaults show at once.
 */
#include "Display/Scene/Vyr_DisplayShaderFactoryHost.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"

namespace Vyr
{

Vyr_Allocator* DisplayShaderFactoryHost::GetAllocator() const
{
	return fDisplay.GetAllocator();
}

bool DisplayShaderFactoryHost::IsShaderCompilerVerbose() const
{
	return fDisplay.GetDefaults().IsShaderCompilerVerbose();
}

void DisplayShaderFactoryHost::GetVertexAttributes(VertexAttributeSupport& support) const
{
	fDisplay.GetVertexAttributes(support);
}

} // namespace Vyr

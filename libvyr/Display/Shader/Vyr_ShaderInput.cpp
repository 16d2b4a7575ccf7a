/*
 * Serves as a graph input that draws nothing itself: PrepareRenderTarget picks a fill texture,
 * which GetRenderTexture then hands out.
 */
#include "Display/Shader/Vyr_ShaderInput.h"

#include "Core/Vyr_Log.h"
#include "Renderer/Vyr_RenderData.h"

namespace Vyr
{

ShaderInput::ShaderInput(Vyr_Allocator* allocator, int kind, const char* name) :
	Shader(allocator, SharedPtr<ShaderResource>(), nullptr),
	fKind(kind),
	fName(name),
	fTexture(nullptr)
{
}

Shader*
ShaderInput::Clone(Vyr_Allocator* allocator) const
{
	// The copy starts without a texture until its own PrepareRenderTarget runs.
	return new ShaderInput(allocator, fKind, fName.c_str());
}

void ShaderInput::Log(std::string prefix, bool) const
{
	Vyr_Log("%sShaderInput::Log(%p)::(InputSource:%s)\n", prefix.c_str(), (const void*)this, fName.c_str());
}

void ShaderInput::PrepareRenderTarget(const TargetDescription&, const RenderData& data)
{
	// Any name other than paint1 selects the second texture.
	fTexture = "paint1" == fName ? data.fFillTexture0 : data.fFillTexture1;
}

} // namespace Vyr

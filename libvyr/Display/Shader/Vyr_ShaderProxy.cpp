/*
 * Passes each graph call on to the current target, which SetTarget may exchange at any time. The
 * shared pointer keeps that target alive, and without one the calls do nothing.
 */
#include "Display/Shader/Vyr_ShaderProxy.h"

#include "Core/Vyr_Log.h"

namespace Vyr
{

ShaderProxy::ShaderProxy(Vyr_Allocator* allocator) :
	Shader(allocator, SharedPtr<ShaderResource>(), nullptr)
{
}

void ShaderProxy::Log(std::string prefix, bool last) const
{
	Vyr_Log("%sShaderProxy::Log(%p)\n", prefix.c_str(), (const void*)this);
	if (fTarget.IsValid())
	{
		fTarget->Log(prefix, last);
	}
}

void ShaderProxy::PrepareRenderTarget(const TargetDescription& target, const RenderData& data)
{
	if (fTarget.IsValid())
	{
		fTarget->PrepareRenderTarget(target, data);
	}
}

Texture*
ShaderProxy::GetRenderTexture() const
{
	// Null means either no target or a target that has no texture yet, so callers must handle it.
	return fTarget.IsValid() ? fTarget->GetRenderTexture() : nullptr;
}

void ShaderProxy::RenderToTexture(Renderer& renderer, Geometry& geometry)
{
	if (fTarget.IsValid())
	{
		fTarget->RenderToTexture(renderer, geometry);
	}
}

void ShaderProxy::CreateRenderTarget(const TargetDescription& target)
{
	if (fTarget.IsValid())
	{
		fTarget->CreateRenderTarget(target);
	}
}

bool ShaderProxy::HasInputs() const
{
	// A proxy without a target reports no inputs.
	return fTarget.IsValid() && fTarget->HasInputs();
}

} // namespace Vyr

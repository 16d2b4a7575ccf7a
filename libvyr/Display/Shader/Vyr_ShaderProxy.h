#pragma once

// Forwards to another shader, so that the inputs of a graph can be re-targeted after
// the graph was built.

#include "Display/Shader/Vyr_Shader.h"

namespace Vyr
{

class ShaderProxy : public Shader
{
public:
	explicit ShaderProxy(Vyr_Allocator* allocator);

	void Log(std::string prefix, bool last) const override;
	void PrepareRenderTarget(const TargetDescription& target, const RenderData& data) override;
	Texture* GetRenderTexture() const override;
	void RenderToTexture(Renderer& renderer, Geometry& geometry) override;
	void CreateRenderTarget(const TargetDescription& target) override;
	int PushProxy(lua_State*) const override { return 0; }
	bool HasInputs() const override;

	const SharedPtr<Shader>& GetTarget() const { return fTarget; }
	void SetTarget(const SharedPtr<Shader>& target) { fTarget = target; }

private:
	SharedPtr<Shader> fTarget;
};

} // namespace Vyr

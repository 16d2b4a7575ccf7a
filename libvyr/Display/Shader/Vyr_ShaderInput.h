#pragma once

// The leaf of a multi-pass graph: stands for the paint's first or second texture.

#include "Display/Shader/Vyr_Shader.h"

namespace Vyr
{

class ShaderInput : public Shader
{
public:
	ShaderInput(Vyr_Allocator* allocator, int kind, const char* name);

	Shader* Clone(Vyr_Allocator* allocator) const override;
	void Prepare(RenderData&, int, int, int) override {}
	void Log(std::string prefix, bool last) const override;
	void PrepareRenderTarget(const TargetDescription& target, const RenderData& data) override;
	Texture* GetRenderTexture() const override { return fTexture; }
	void RenderToTexture(Renderer&, Geometry&) override {}
	void CreateRenderTarget(const TargetDescription&) override {}
	int PushProxy(lua_State*) const override { return 0; }

private:
	int fKind;
	std::string fName;
	Texture* fTexture;
};

} // namespace Vyr

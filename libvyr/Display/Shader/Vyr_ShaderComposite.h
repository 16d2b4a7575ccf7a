#pragma once

// The class of every loaded effect: a shader that can take two input shaders, render
// them into textures first and draw with those as its fill textures. As the output of a
// multi-pass graph it also knows the graph's named nodes.

#include "Display/Shader/Vyr_Shader.h"

#include <map>
#include <string>

namespace Vyr
{

class LuaUserdataProxy;
class ShaderProxy;

class ShaderComposite : public Shader
{
public:
	typedef std::map<std::string, Shader*> NodeMap;

public:
	ShaderComposite(Vyr_Allocator* allocator, const SharedPtr<ShaderResource>& resource, ShaderData* data);
	~ShaderComposite() override;

	void MarkAsGraph() override { fIsGraph = true; }
	Shader* Clone(Vyr_Allocator* allocator) const override;
	void Prepare(RenderData& data, int width, int height, int programSlot) override;
	void Draw(Renderer& renderer, const RenderData& data, const GeometryWriter* writers = nullptr, unsigned writerCount = 0) override;
	void Log(std::string prefix, bool last) const override;
	void PrepareRenderTarget(const TargetDescription& target, const RenderData& data) override;
	void RenderToTexture(Renderer& renderer, Geometry& geometry) override;
	int PushProxy(lua_State* L) const override;
	void DetachProxy() override;
	bool HasInputs() const override { return fInput1.IsValid() || fInput2.IsValid(); }
	bool DrawsAsInsert() const override { return !HasInputs() && Shader::DrawsAsInsert(); }
	bool IsGraphOutput(const Shader* shader) const override { return shader == this && !fNodes.empty(); }

	// Index 0 or 1. A graph output re-targets its "paint1" or "paint2" node instead.
	void SetInput(int index, const SharedPtr<Shader>& shader);
	const SharedPtr<Shader>& GetInput(int index) const { return 0 == index ? fInput1 : fInput2; }

	// Graph building: the stand-ins of the paint's textures, and the named nodes.
	void SetPaintProxy(int index, const SharedPtr<ShaderProxy>& proxy);
	void AddNode(const std::string& name, Shader* shader);
	const NodeMap& GetNodes() const { return fNodes; }
	Shader* FindNode(const char* name) const;
	// The node proxy is being finalized: forgets it (when it is still the current one) and
	// detaches the rest of the effect's Lua face.
	void ForgetNodeProxy(const LuaUserdataProxy& proxy);

private:
	void BuildQuad(float width, float height);
	void DetachNodeProxy();

private:
	mutable LuaUserdataProxy* fNodeProxy;
	NodeMap fNodes;
	SharedPtr<Shader> fInput1;
	SharedPtr<Shader> fInput2;
	SharedPtr<ShaderProxy> fPaintProxies[2];
	Geometry* fQuad;
	bool fIsGraph;
};

} // namespace Vyr

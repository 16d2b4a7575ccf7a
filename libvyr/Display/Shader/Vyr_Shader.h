#pragma once

// One effect instance on one paint: shares the effect's resource, owns its parameter
// values, prepares the paint's render data and draws it, and renders itself into a
// texture when it feeds a composite.

#include "Core/Vyr_SharedPtr.h"
#include "Renderer/Vyr_Texture.h"

#include <string>

struct lua_State;
struct Vyr_Allocator;

namespace Vyr
{

class FrameBufferObject;
class Geometry;
class MShaderPaint;
class Renderer;
class ShaderData;
class ShaderResource;
class TextureVolatile;
struct GeometryWriter;
struct RenderData;

class Shader
{
public:
	// The size and sampling of the textures a composite renders its inputs into.
	struct TargetDescription
	{
		unsigned width;
		unsigned height;
		Texture::_Format format;
		Texture::_Filter filter;
		Texture::_Wrap wrap;
	};

public:
	Shader(Vyr_Allocator* allocator, const SharedPtr<ShaderResource>& resource, ShaderData* data);
	virtual ~Shader();

	Shader(const Shader&) = delete;
	Shader& operator=(const Shader&) = delete;

	virtual void MarkAsGraph() {}
	virtual Shader* Clone(Vyr_Allocator* allocator) const;
	virtual void Prepare(RenderData& data, int width, int height, int programSlot);
	virtual void Draw(Renderer& renderer, const RenderData& data, const GeometryWriter* writers = nullptr, unsigned writerCount = 0);
	virtual void Log(std::string prefix, bool last) const;
	void Log() const { Log(std::string(), false); }
	virtual void CopyUniforms(RenderData& data) const;
	virtual void PrepareRenderTarget(const TargetDescription& target, const RenderData& data);
	virtual Texture* GetRenderTexture() const;
	virtual void RenderToTexture(Renderer& renderer, Geometry& geometry);
	virtual void CreateRenderTarget(const TargetDescription& target);
	// Answers the number of values pushed.
	virtual int PushProxy(lua_State* L) const;
	virtual void DetachProxy();
	virtual bool UsesUniforms() const;
	virtual bool HasInputs() const { return false; }
	// Whether Draw with the default writers does no more than insert the draw record: no
	// callbacks, nothing rendered into a texture first, no time dependency to tally.
	virtual bool DrawsAsInsert() const;
	virtual bool IsGraphOutput(const Shader* shader) const { return shader == this; }

	// Whether the effect's vertex-format extension fits the geometry's.
	bool IsCompatible(const Geometry* geometry) const;

	const SharedPtr<ShaderResource>& GetResource() const { return fResource; }
	ShaderData* GetData() const { return fData; }
	int GetCategory() const { return fCategory; }
	Vyr_Allocator* GetAllocator() const { return fAllocator; }

	MShaderPaint* GetPaint() const { return fPaint; }
	void SetPaint(MShaderPaint* paint) { fPaint = paint; }
	Shader* GetParent() const { return fParent; }
	void SetParent(Shader* parent) { fParent = parent; }
	// The paint of this shader or of the nearest parent that has one.
	MShaderPaint* FindPaint() const;

protected:
	void PrepareOwnTarget();
	void RenderOwnTexture(Renderer& renderer, Geometry& geometry);
	void InsertWithCallbacks(Renderer& renderer, const RenderData& data, const GeometryWriter* writers, unsigned writerCount, Geometry* quad);
	RenderData* GetRenderToTextureData() const { return fRenderToTextureData; }

private:
	SharedPtr<ShaderResource> fResource;
	Vyr_Allocator* fAllocator;
	ShaderData* fData;
	int fCategory;
	MShaderPaint* fPaint;
	FrameBufferObject* fRenderTarget;
	TextureVolatile* fRenderTexture;
	Shader* fParent;
	RenderData* fRenderToTextureData;
	bool fTargetPrepared;
	bool fInCallback;
};

} // namespace Vyr

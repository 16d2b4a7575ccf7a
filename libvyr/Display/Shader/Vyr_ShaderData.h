#pragma once

// The parameter values of one effect instance: four per-vertex floats or four uniforms,
// and the private data block of a plug-in's effect data type.

#include "Core/Vyr_SharedPtr.h"
#include "Renderer/Vyr_Uniform.h"

#include <cstdint>

struct lua_State;
struct Vyr_Allocator;

namespace Vyr
{

class MShaderPaint;
class Shader;
class LuaUserdataProxy;
class ShaderResource;

class ShaderData
{
public:
	enum
	{
		kNumParameters = 4
	};

	explicit ShaderData(const SharedPtr<ShaderResource>& resource);
	~ShaderData();

	ShaderData(const ShaderData&) = delete;
	ShaderData& operator=(const ShaderData&) = delete;

	ShaderData* Clone(Vyr_Allocator* allocator) const;

	// The resource while it lives; empty afterwards.
	SharedPtr<ShaderResource> GetResource() const { return SharedPtr<ShaderResource>(fResource); }

	// Set once: the first shader that takes the data owns it.
	Shader* GetOwner() const { return fOwner; }
	void SetOwner(Shader* owner);

	Uniform* InitializeUniform(Vyr_Allocator* allocator, int index, Uniform::_DataType type);
	Uniform* GetUniform(int index) const;
	void SetUniformValue(lua_State* L, int valueIndex, int index);
	int PushUniformValue(lua_State* L, int index) const;

	void SetVertexValue(int index, float value);
	float GetVertexValue(int index) const;

	void* GetBlock() const { return fBlock; }
	uint32_t GetBlockSize() const { return fBlockSize; }

	// The Lua side (Vyr_ShaderDataLua.cpp): the parameter proxy, made on first push and
	// collected by Lua once no script holds it.
	void PushProxy(lua_State* L);
	// Detaches the proxy: scripts that still hold it read nothing from then on, and the
	// next push makes a new one.
	void DetachProxy();
	// The proxy is being finalized: forgets it when it is still this data's own.
	void ForgetProxy(const LuaUserdataProxy& proxy);
	// Detaches the proxy, hands the uniforms to the paint's releases and forgets them.
	void QueueRelease(MShaderPaint* paint);

	// Tells the owner's paint that the values changed and its object needs a redraw.
	void DidChange(bool uniforms) const;
	void InvalidateOwner() const;

	bool HasProxy(const LuaUserdataProxy* proxy) const { return proxy && proxy == fProxy; }

private:
	LuaUserdataProxy* fProxy;
	float fVertexValues[kNumParameters];
	Uniform* fUniforms[kNumParameters];
	WeakPtr<ShaderResource> fResource;
	unsigned char* fBlock;
	uint32_t fBlockSize;
	Shader* fOwner;
};

} // namespace Vyr

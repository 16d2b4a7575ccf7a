#include "Display/Shader/Vyr_ShaderData.h"

#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderDataAdapter.h"
#include "Display/Shader/Vyr_ShaderLuaProxy.h"
#include "Display/Shader/Vyr_ShaderPaint.h"
#include "Renderer/Vyr_ShaderResource.h"

#include "lua.h"

#include <cstdlib>
#include <cstring>

namespace Vyr
{

ShaderData::ShaderData(const SharedPtr<ShaderResource>& resource) :
	fProxy(nullptr),
	fVertexValues{0.f, 0.f, 0.f, 0.f},
	fUniforms{nullptr, nullptr, nullptr, nullptr},
	fResource(resource),
	fBlock(nullptr),
	fBlockSize(0),
	fOwner(nullptr)
{
	const OrvaneEffectDataType* dataType = resource.IsValid() ? resource->GetDataType() : nullptr;
	if (dataType && dataType->dataSize > 0)
	{
		fBlockSize = dataType->dataSize;
		fBlock = static_cast<unsigned char*>(calloc(1, fBlockSize));
	}
}

ShaderData::~ShaderData()
{
	DetachProxy();
	for (Uniform* uniform : fUniforms)
	{
		delete uniform;
	}
	free(fBlock);
}

ShaderData*
ShaderData::Clone(Vyr_Allocator* allocator) const
{
	ShaderData* result = new ShaderData(GetResource());
	const SharedPtr<ShaderResource> resource = GetResource();
	if (!resource.IsValid() || resource->UsesUniforms())
	{
		for (int i = 0; i < kNumParameters; i++)
		{
			if (fUniforms[i])
			{
				Uniform* uniform = new Uniform(allocator, fUniforms[i]->GetDataType());
				memcpy(uniform->GetData(), fUniforms[i]->GetData(), fUniforms[i]->GetSizeInBytes());
				result->fUniforms[i] = uniform;
			}
		}
	}
	else
	{
		memcpy(result->fVertexValues, fVertexValues, sizeof(fVertexValues));
	}
	if (fBlock && result->fBlock)
	{
		memcpy(result->fBlock, fBlock, result->fBlockSize < fBlockSize ? result->fBlockSize : fBlockSize);
	}
	return result;
}

void ShaderData::SetOwner(Shader* owner)
{
	if (!fOwner)
	{
		fOwner = owner;
	}
}

void ShaderData::DidChange(bool uniforms) const
{
	MShaderPaint* paint = fOwner ? fOwner->FindPaint() : nullptr;
	if (paint)
	{
		paint->DidChangeShaderData(uniforms ? MShaderPaint::kUniformData : MShaderPaint::kVertexData);
	}
}

void ShaderData::InvalidateOwner() const
{
	MShaderPaint* paint = fOwner ? fOwner->FindPaint() : nullptr;
	if (paint)
	{
		paint->InvalidateObject();
	}
}

Uniform*
ShaderData::InitializeUniform(Vyr_Allocator* allocator, int index, Uniform::_DataType type)
{
	if (index < 0 || index >= kNumParameters || fUniforms[index])
	{
		return nullptr;
	}
	fUniforms[index] = new Uniform(allocator, type);
	DidChange(true);
	return fUniforms[index];
}

Uniform*
ShaderData::GetUniform(int index) const
{
	return index >= 0 && index < kNumParameters ? fUniforms[index] : nullptr;
}

void ShaderData::SetUniformValue(lua_State* L, int valueIndex, int index)
{
	Uniform* uniform = GetUniform(index);
	if (!uniform)
	{
		return;
	}
	const unsigned count = uniform->GetNumValues();
	float values[16] = {};
	if (lua_istable(L, valueIndex))
	{
		for (unsigned i = 0; i < count; i++)
		{
			lua_rawgeti(L, valueIndex, (int)i + 1);
			values[i] = lua_type(L, -1) == LUA_TNUMBER ? (float)lua_tonumber(L, -1) : 0.f;
			lua_pop(L, 1);
		}
	}
	else
	{
		const float value = (float)lua_tonumber(L, valueIndex);
		for (unsigned i = 0; i < count; i++)
		{
			values[i] = value;
		}
	}
	memcpy(uniform->GetData(), values, count * sizeof(float));
	uniform->Invalidate();
	InvalidateOwner();
}

int ShaderData::PushUniformValue(lua_State* L, int index) const
{
	const Uniform* uniform = GetUniform(index);
	if (!uniform)
	{
		return 0;
	}
	const unsigned count = uniform->GetNumValues();
	const float* values = uniform->GetData();
	if (1 == count)
	{
		lua_pushnumber(L, values[0]);
		return 1;
	}
	lua_createtable(L, (int)count, 0);
	for (unsigned i = 0; i < count; i++)
	{
		lua_pushnumber(L, values[i]);
		lua_rawseti(L, -2, (int)i + 1);
	}
	return 1;
}

void ShaderData::SetVertexValue(int index, float value)
{
	if (index < 0 || index >= kNumParameters)
	{
		return;
	}
	fVertexValues[index] = value;
	DidChange(false);
}

float ShaderData::GetVertexValue(int index) const
{
	index = index < 0 ? 0 : (index >= kNumParameters ? kNumParameters - 1 : index);
	return fVertexValues[index];
}

void ShaderData::PushProxy(lua_State* L)
{
	fProxy = ShaderLuaProxy::Push(L, fProxy, this, ShaderDataAdapter::Get());
}

void ShaderData::DetachProxy()
{
	if (fProxy)
	{
		fProxy->Detach();
		fProxy = nullptr;
	}
}

void ShaderData::QueueRelease(MShaderPaint* paint)
{
	DetachProxy();
	for (Uniform*& uniform : fUniforms)
	{
		if (uniform && paint)
		{
			paint->QueueRelease(uniform);
			uniform = nullptr;
		}
	}
}

} // namespace Vyr

/*
 * Stores one effect instance's parameters as vertex floats or as uniforms made on demand, plus a
 * zeroed block sized by the effect's data type. Change notices go through the owning shader to the
 * paint it finds and are dropped while either is absent. Data and Lua proxy are linked by a plain
 * pointer, so the link has to be cleared from whichever side goes first: DetachProxy starts here,
 * ForgetProxy answers the proxy's finalizer.
 */
#include "Display/Shader/Vyr_ShaderData.h"

#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderPaint.h"
#include "Lua/Vyr_LuaUserdataProxy.h"
#include "Renderer/Vyr_ShaderResource.h"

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
	// Without a living resource the kind of values is unknown, and the uniforms are copied rather
	// than the vertex floats. Owner and proxy are not carried over.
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
	// The copy sized its block from the resource and has none when that is gone, so both blocks
	// are checked and the smaller size limits the copy.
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
	// A slot that is already filled also gives null, so an existing uniform is never replaced.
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
	// Out-of-range reads are clamped, so -1 reads value 0 and 7 reads value 3, whereas
	// SetVertexValue ignores such indices.
	index = index < 0 ? 0 : (index >= kNumParameters ? kNumParameters - 1 : index);
	return fVertexValues[index];
}

void ShaderData::DetachProxy()
{
	// Forgotten first: detaching tells the adapter, which must find no link left to clear.
	LuaUserdataProxy* proxy = fProxy;
	fProxy = nullptr;
	if (proxy)
	{
		proxy->Detach();
	}
}

void ShaderData::ForgetProxy(const LuaUserdataProxy& proxy)
{
	if (HasProxy(&proxy))
	{
		fProxy = nullptr;
	}
}

void ShaderData::QueueRelease(MShaderPaint* paint)
{
	DetachProxy();
	for (Uniform*& uniform : fUniforms)
	{
		// A uniform handed over is cleared here so that the destructor does not delete it too;
		// without a paint it stays and the destructor deletes it.
		if (uniform && paint)
		{
			paint->QueueRelease(uniform);
			uniform = nullptr;
		}
	}
}

} // namespace Vyr

/*
 * Turns reads and writes on a parameter proxy into accesses to its ShaderData. The resource maps
 * each key to an index: 0 to 3 select a uniform or a vertex float, and higher ones go to the
 * plug-in's data type callbacks. A detached proxy, an expired resource or an unknown key yields no
 * value and refuses the write. Finalizing the proxy clears the data's link and then detaches the
 * owning shader's proxy.
 */
#include "Display/Shader/Vyr_ShaderDataAdapter.h"

#include "orvane/OrvaneLua.h"
#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderData.h"
#include "Renderer/Vyr_ShaderResource.h"

namespace Vyr
{

// A plug-in callback's failure: its message (when it left one) goes to the log and the
// stack goes back to where it was.
static void
WarnCallbackError(lua_State* L, const char* what, int answer, int top)
{
	// Only a string above the recorded top counts as the callback's message, so a string that was
	// already on the stack is not logged by mistake.
	const bool hasMessage = 0 != answer && lua_gettop(L) > top && lua_type(L, -1) == LUA_TSTRING;
	OrvaneLuaWarning(L, "Error in '%s'%s%s", what, hasMessage ? ": " : "", hasMessage ? lua_tostring(L, -1) : "");
	// Comes after the warning because Lua may collect the message once it is off the stack.
	lua_settop(L, top);
}

const ShaderDataAdapter&
ShaderDataAdapter::Get()
{
	static const ShaderDataAdapter kAdapter;
	return kAdapter;
}

int ShaderDataAdapter::ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const
{
	ShaderData* data = static_cast<ShaderData*>(proxy.GetObject());
	if (!data)
	{
		return 0;
	}
	const SharedPtr<ShaderResource> resource = data->GetResource();
	if (!resource.IsValid())
	{
		return 0;
	}
	const int index = resource->GetDataIndex(key);
	if (index < 0)
	{
		return 0;
	}
	const OrvaneEffectDataType* dataType = resource->GetDataType();
	if (index > 3)
	{
		if (!dataType || !dataType->getData)
		{
			return 0;
		}
		const int top = lua_gettop(L);
		int hadError = 0;
		// The callback counts its fields from 0, so index 5 reaches it as field 1.
		const int answer = dataType->getData(L, index - 4, data->GetBlock(), &hadError);
		if (hadError)
		{
			WarnCallbackError(L, "getData()", answer, top);
			return 0;
		}
		return answer;
	}
	if (resource->UsesUniforms())
	{
		return data->PushUniformValue(L, index);
	}
	lua_pushnumber(L, data->GetVertexValue(index));
	return 1;
}

bool ShaderDataAdapter::SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const
{
	ShaderData* data = static_cast<ShaderData*>(proxy.GetObject());
	if (!data)
	{
		return false;
	}
	const SharedPtr<ShaderResource> resource = data->GetResource();
	const int index = resource.IsValid() ? resource->GetDataIndex(key) : -1;
	if (index < 0)
	{
		return false;
	}
	if (index > 3)
	{
		const OrvaneEffectDataType* dataType = resource->GetDataType();
		if (!dataType || !dataType->setData)
		{
			return false;
		}
		const int top = lua_gettop(L);
		// Starts at 1, so a callback without an error redraws the owner unless it clears this,
		// even when it answers 0 and the write counts as refused.
		int invalidate = 1;
		int hadError = 0;
		const int answer = dataType->setData(L, index - 4, valueIndex, data->GetBlock(), &invalidate, &hadError);
		if (hadError)
		{
			WarnCallbackError(L, "setData()", answer, top);
			return false;
		}
		if (invalidate)
		{
			data->InvalidateOwner();
		}
		return 0 != answer;
	}
	if (resource->UsesUniforms())
	{
		// Uniforms are made on the first write, and until then a read gives nothing. A negative
		// type falls back to a scalar.
		if (!data->GetUniform(index))
		{
			const int type = resource->GetUniformType(key);
			Vyr_Allocator* allocator = data->GetOwner() ? data->GetOwner()->GetAllocator() : nullptr;
			data->InitializeUniform(allocator, index, type < 0 ? Uniform::kScalar : (Uniform::_DataType)type);
		}
		data->SetUniformValue(L, valueIndex, index);
		return true;
	}
	data->SetVertexValue(index, (float)lua_tonumber(L, valueIndex));
	return true;
}

void ShaderDataAdapter::WillFinalize(LuaUserdataProxy& proxy) const
{
	ShaderData* data = static_cast<ShaderData*>(proxy.GetObject());
	if (!data || !data->HasProxy(&proxy))
	{
		return; // A newer proxy took over.
	}
	// The link goes first, so that the owner's detach finds no proxy of the data left to detach.
	data->ForgetProxy(proxy);
	if (data->GetOwner())
	{
		data->GetOwner()->DetachProxy();
	}
}

} // namespace Vyr

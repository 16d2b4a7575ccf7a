// The Lua side of an effect instance's parameters: uniform values from and to Lua
// values, and the parameter proxy.

#include "Display/Shader/Vyr_ShaderData.h"

#include "Display/Shader/Vyr_ShaderDataAdapter.h"
#include "Lua/Vyr_LuaUserdataProxy.h"

#include "lua.h"

#include <cstring>

namespace Vyr
{

// A table fills the uniform element by element, with 0 for entries that are missing or not of
// number type; any other value is repeated in every element. For a four-value uniform, {1, 2}
// gives 1, 2, 0, 0 and 0.5 gives 0.5 four times.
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
	// A single value comes back as a plain number, several as an array that starts at 1.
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

void ShaderData::PushProxy(lua_State* L)
{
	// The result is stored because the call may make a new proxy, as it must after DetachProxy
	// cleared the link.
	fProxy = LuaUserdataProxy::PushCollected(L, fProxy, this, ShaderDataAdapter::Get());
}

} // namespace Vyr

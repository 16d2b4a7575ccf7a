/*
 * Turns a kernel's definition table, already on the stack of fL, into settings on its
 * ShaderResource and default ShaderData. ReadDefinition drives the rest: it resolves the names of
 * registered records through FindRecord, then reads the details, the time transform and last the
 * vertex or uniform parameters, whose defaults go into the default data. The data type has to be
 * settled before the parameters are read, because setting it replaces that data. The helpers leave
 * the Lua stack at the height they found it.
 */
#include "Display/Shader/Vyr_ShaderFactory.h"

#include "Renderer/Vyr_FormatExtensionList.h"
#include "Core/Vyr_Log.h"
#include "orvane/OrvaneLua.h"
#include "Display/Shader/Vyr_ShaderData.h"
#include "Display/Shader/Vyr_ShaderFactoryLua.h"
#include "Renderer/Vyr_TimeTransform.h"

#include <string>

namespace Vyr
{

using namespace ShaderFactoryLua;

// Forces the entry's slot into 0 to 3: -2 gives 0, 7 gives 3, and a missing index gives 0 because
// lua_tointeger answers 0 for nil.
static int
ClampIndex(lua_State* L, int table)
{
	lua_getfield(L, table, "index");
	int index = (int)lua_tointeger(L, -1);
	lua_pop(L, 1);
	return index < 0 ? 0 : (index > 3 ? 3 : index);
}

// Answers the memory block of the userdata registered under the name in the field, or null. Lua
// owns that block, so the pointer holds only while the registry table keeps the userdata. A nil
// field gives null without a warning, and a number is not taken as a name because the type must be
// exactly string.
void* ShaderFactory::FindRecord(const void* registryKey, const char* fieldName, int index, const char* noneMessage, const char* missingMessage, const char* typeMessage)
{
	void* result = nullptr;
	lua_getfield(fL, index, fieldName);
	if (lua_type(fL, -1) == LUA_TSTRING)
	{
		// The table is keyed by the address of registryKey; what is stored there does not matter.
		lua_pushlightuserdata(fL, const_cast<void*>(registryKey));
		lua_rawget(fL, LUA_REGISTRYINDEX);
		if (!lua_istable(fL, -1))
		{
			OrvaneLuaWarning(fL, "%s", noneMessage);
		}
		else
		{
			lua_pushvalue(fL, -2);
			lua_rawget(fL, -2);
			result = lua_isuserdata(fL, -1) ? lua_touserdata(fL, -1) : nullptr;
			if (!result)
			{
				// The stack holds the name, the registry table and the failed lookup, so -3 is the
				// name.
				OrvaneLuaWarning(fL, missingMessage, lua_tostring(fL, -3));
			}
			lua_pop(fL, 1);
		}
		lua_pop(fL, 1);
	}
	else if (!lua_isnil(fL, -1))
	{
		OrvaneLuaWarning(fL, typeMessage, luaL_typename(fL, -1));
	}
	lua_pop(fL, 1);
	return result;
}

void ShaderFactory::ReadDetails(ShaderResource& resource, int index)
{
	lua_getfield(fL, index, "details");
	const int details = lua_gettop(fL);
	if (lua_istable(fL, details))
	{
		for (lua_pushnil(fL); lua_next(fL, details); lua_pop(fL, 1))
		{
			const int keyType = lua_type(fL, -2);
			const int valueType = lua_type(fL, -1);
			const bool textValue = LUA_TSTRING == valueType || LUA_TNUMBER == valueType;
			// A number value is accepted and passed on as text, so 2 becomes "2"; an entry with a
			// number key only draws a warning.
			if (LUA_TSTRING == keyType && textValue)
			{
				// Copy before converting: lua_tostring on a number changes the value in place.
				lua_pushvalue(fL, -1);
				resource.AddDetail(lua_tostring(fL, -3), lua_tostring(fL, -1));
				lua_pop(fL, 1);
			}
			else if (LUA_TSTRING == keyType)
			{
				OrvaneLuaWarning(fL, "Invalid effect details: expected string, but got '%s' value (key = %s)", luaL_typename(fL, -1), lua_tostring(fL, -2));
			}
			else if (textValue)
			{
				lua_pushvalue(fL, -1);
				OrvaneLuaWarning(fL, "Invalid effect details: expected string, but got '%s' key (value = %s)", luaL_typename(fL, -3), lua_tostring(fL, -1));
				lua_pop(fL, 1);
			}
			else
			{
				OrvaneLuaWarning(fL, "Invalid effect details: expected strings, got '%s' key and '%s' value", luaL_typename(fL, -2), luaL_typename(fL, -1));
			}
		}
	}
	else if (!lua_isnil(fL, details))
	{
		OrvaneLuaWarning(fL, "Expected details table, got %s", luaL_typename(fL, details));
	}
	lua_pop(fL, 1);
}

void ShaderFactory::ReadVertexData(ShaderResource& resource, int index)
{
	ShaderData* data = resource.GetDefaultData();
	// Reads entries 1 to count in order, so when two share a slot the later default is written
	// last.
	const int count = (int)lua_objlen(fL, index);
	for (int i = 1; i <= count; i++)
	{
		lua_rawgeti(fL, index, i);
		const int entry = lua_gettop(fL);
		if (lua_istable(fL, entry))
		{
			const int slot = ClampIndex(fL, entry);
			const char* name = StringField(fL, entry, "name");
			if (name)
			{
				resource.AddVertexParameter(name, slot);
			}
			lua_getfield(fL, entry, "default");
			// A missing default counts as 0, which is what lua_tonumber answers for nil.
			data->SetVertexValue(slot, (float)lua_tonumber(fL, -1));
			lua_pop(fL, 1);
		}
		lua_pop(fL, 1);
	}
}

void ShaderFactory::ReadUniformData(ShaderResource& resource, int index)
{
	ShaderData* data = resource.GetDefaultData();
	const int count = (int)lua_objlen(fL, index);
	for (int i = 1; i <= count; i++)
	{
		lua_rawgeti(fL, index, i);
		const int entry = lua_gettop(fL);
		if (lua_istable(fL, entry))
		{
			const int slot = ClampIndex(fL, entry);
			const Uniform::_DataType type = Uniform::DataTypeForString(StringField(fL, entry, "type"));
			const char* name = StringField(fL, entry, "name");
			if (name)
			{
				resource.AddUniformParameter(name, slot, type);
			}
			// The slot is set up for its type before a default is written into it; without a
			// default it stays as initialized.
			data->InitializeUniform(fAllocator, slot, type);
			lua_getfield(fL, entry, "default");
			if (!lua_isnil(fL, -1))
			{
				data->SetUniformValue(fL, lua_gettop(fL), slot);
			}
			lua_pop(fL, 1);
		}
		lua_pop(fL, 1);
	}
}

// resource and shared must be the same object: the setters use the reference, while ShaderData
// needs the shared pointer. The caller sets time dependence beforehand, since it decides whether
// timeTransform is read at all.
void ShaderFactory::ReadDefinition(ShaderResource& resource, const SharedPtr<ShaderResource>& shared, int index)
{
	resource.SetDefaultData(SharedPtr<ShaderData>(new ShaderData(shared)));

	const void* record = FindRecord(&kDataTypesKey, "dataType", index,
		"No data types registered", "No data type registered under '%s'", "`dataType` expected to be a string, got %s");
	if (record)
	{
		resource.SetDataType(*static_cast<const OrvaneEffectDataType*>(record));
		// The data block's size comes from the data type: make the default data again.
		resource.SetDefaultData(SharedPtr<ShaderData>(new ShaderData(shared)));
	}

	ReadDetails(resource, index);

	record = FindRecord(&kShellTransformsKey, "shellTransform", index,
		"No shell transforms registered", "No shell transform registered under '%s'", "`shellTransform` expected to be a string, got %s");
	if (record)
	{
		// The resource receives the address of the registered copy itself, so
		// UnregisterShellTransform has to clear it from loaded prototypes before the record goes.
		resource.SetShellTransform(static_cast<const OrvaneShellTransform*>(record));
	}

	record = FindRecord(&kVertexExtensionsKey, "vertexExtension", index,
		"No vertex extensions registered", "No vertex extension registered under '%s'", "`vertexExtension` expected to be a string, got %s");
	if (record)
	{
		// The userdata holds a SharedPtr built in place by RegisterVertexExtension, so this cast
		// must name that same type.
		resource.SetExtensionList(*static_cast<const SharedPtr<FormatExtensionList>*>(record));
	}

	if (resource.IsTimeDependent())
	{
		lua_getfield(fL, index, "timeTransform");
		if (lua_istable(fL, -1))
		{
			const char* func = TimeTransform::FindFunc(fL, -1, "graphics.defineEffect()");
			// Without a func the resource gets no time transform.
			if (func)
			{
				resource.CreateTimeTransform()->Initialize(fL, -1, "graphics.defineEffect()", func);
			}
		}
		lua_pop(fL, 1);
	}

	lua_getfield(fL, index, "vertexData");
	lua_getfield(fL, index, "uniformData");
	// Both fields are fetched before either is read, so vertexData sits just below uniformData.
	// When both are tables, vertexData wins and uniformData is only reported.
	const int vertexData = lua_gettop(fL) - 1;
	const int uniformData = lua_gettop(fL);
	if (lua_istable(fL, vertexData))
	{
		ReadVertexData(resource, vertexData);
		if (lua_istable(fL, uniformData))
		{
			Vyr_Log("ERROR: Shader (%s) for category (%s) has BOTH vertexData and uniformData, which are mutually exclusive.\n",
				resource.GetName().c_str(), ShaderResource::StringForCategory(resource.GetCategory()));
		}
		resource.SetUsesUniforms(false);
	}
	else if (lua_istable(fL, uniformData))
	{
		ReadUniformData(resource, uniformData);
	}
	lua_pop(fL, 2);
}

} // namespace Vyr

/*
 * Adds, removes and lists effects that Lua tables define at run time. DefineEffect checks the
 * table in the caller's state L, copies it into the factory's own state fL and puts an opener for
 * it in the category's kernel table, where LoadKernel finds and runs it. A graph definition also
 * gets a table of stubs for the custom effects its nodes name, and UndefineEffect hands the
 * removed entry to such a stub before forgetting it. An index is only meaningful in the state it
 * came from, so keep L and fL apart.
 */
#include "Display/Shader/Vyr_ShaderFactory.h"

#include "Core/Vyr_Log.h"
#include "Lua/Vyr_Lua.h"
#include "Display/Shader/Vyr_ShaderBuiltIns.h"
#include "Display/Shader/Vyr_ShaderFactoryLua.h"

#include <string>

namespace Vyr
{

using namespace ShaderFactoryLua;

// A custom effect's opener: answers its definition copy and its stub table (or nil).
static int
OpenCustom(lua_State* L)
{
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_pushvalue(L, lua_upvalueindex(2));
	return 2;
}

// Gets or creates table[key] of the table at index and pushes it.
static void
PushSubtable(lua_State* L, int index, const char* key)
{
	// Made absolute first, because the pushes below would shift a relative index before
	// lua_setfield uses it.
	index = Absolute(L, index);
	lua_getfield(L, index, key);
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		lua_newtable(L);
		// lua_setfield consumes this copy, so the new table itself stays on top, just as an
		// existing one would.
		lua_pushvalue(L, -1);
		lua_setfield(L, index, key);
	}
}

// Leaves one value on the stack: the graph's stubs as [category word][effect name], or nil if it
// names no custom effect. The stubs are shared through the registry, so two graphs naming the same
// effect hold the same stub table and one write reaches both. graphIndex must be absolute, since a
// table is pushed before it is used.
int ShaderFactory::DeclareStubs(int graphIndex)
{
	const int top = lua_gettop(fL);
	lua_newtable(fL);
	const int local = top + 1;
	int count = 0;
	lua_getfield(fL, graphIndex, "nodes");
	const int nodes = lua_gettop(fL);
	if (lua_istable(fL, nodes))
	{
		for (lua_pushnil(fL); lua_next(fL, nodes); lua_pop(fL, 1))
		{
			const char* effect = lua_istable(fL, -1) ? StringField(fL, -1, "effect") : nullptr;
			const ShaderName name(effect);
			// Built-in effects get no stub because UndefineEffect refuses to remove them. The
			// continue still runs the loop's lua_pop, which leaves the key that lua_next needs.
			if (!effect || name.fCategory < ShaderResource::kFilter || IsBuiltInEffect(name.fCategory, name.fName.c_str()))
			{
				continue;
			}
			const char* word = ShaderResource::StringForCategory(name.fCategory);
			lua_getfield(fL, LUA_REGISTRYINDEX, kStubsKey);
			if (!lua_istable(fL, -1))
			{
				lua_pop(fL, 1);
				lua_newtable(fL);
				lua_pushvalue(fL, -1);
				lua_setfield(fL, LUA_REGISTRYINDEX, kStubsKey);
			}
			PushSubtable(fL, -1, word);
			PushSubtable(fL, -1, name.fName.c_str());
			PushSubtable(fL, local, word);
			// The stack holds the registry's stubs, its category table, the stub and the local
			// category table, so -2 is the shared stub.
			lua_pushvalue(fL, -2);
			lua_setfield(fL, -2, name.fName.c_str());
			lua_pop(fL, 4);
			++count;
		}
	}
	lua_settop(fL, local);
	if (0 == count)
	{
		lua_pop(fL, 1);
		lua_pushnil(fL);
	}
	return 1;
}

bool ShaderFactory::DefineEffect(lua_State* L, int index)
{
	index = Absolute(L, index);
	if (!lua_istable(L, index))
	{
		Vyr_Log("ERROR: Could not create custom effect. The definition must be a table\n");
		return false;
	}
	const int category = ShaderResource::CategoryForString(StringField(L, index, "category"));
	if (ShaderResource::kDefault == category)
	{
		Vyr_Log("ERROR: Could not create custom effect. The 'category' property is missing\n");
		return false;
	}
	const char* name = StringField(L, index, "name");
	if (!name)
	{
		Vyr_Log("ERROR: Could not create custom effect. The 'name' property is missing\n");
		return false;
	}
	const char* group = StringField(L, index, "group");
	// A definition named "ripple" without a group becomes "custom.ripple".
	const std::string fullName = std::string(group ? group : "custom") + "." + name;
	if (FindPrototype(category, fullName.c_str(), 0))
	{
		Vyr_Log("ERROR: Could not create custom effect. An effect (%s) for category (%s) already exists!\n",
			fullName.c_str(), ShaderResource::StringForCategory(category));
		return false;
	}

	const int top = lua_gettop(fL);
	Lua::CopyTable(fL, L, index);
	const int definition = top + 1;
	// The copy carries the full name, the same string that keys the kernel table.
	lua_pushstring(fL, fullName.c_str());
	lua_setfield(fL, definition, "name");
	lua_getfield(fL, definition, "graph");
	if (lua_istable(fL, -1))
	{
		DeclareStubs(lua_gettop(fL));
		lua_remove(fL, -2);
	}
	else
	{
		lua_pop(fL, 1);
		lua_pushnil(fL);
	}
	// Takes the definition and the stubs (or nil) as upvalues 1 and 2, the order in which
	// OpenCustom returns them and LoadKernel reads them.
	lua_pushcclosure(fL, &OpenCustom, 2);
	PushKernelTable(category);
	lua_insert(fL, -2);
	lua_setfield(fL, -2, fullName.c_str());
	lua_settop(fL, top);
	// The definition is registered; graphics.defineEffect reports that through the log only.
	return false;
}

bool ShaderFactory::UndefineEffect(lua_State* L, int index)
{
	if (lua_type(L, index) != LUA_TSTRING)
	{
		Vyr_Log("ERROR: Could not undefine custom effect: name is not a string\n");
		return false;
	}
	const char* text = lua_tostring(L, index);
	const ShaderName name(text);
	if (ShaderResource::kDefault == name.fCategory)
	{
		Vyr_Log("ERROR: Could not undefine custom effect (%s): bad category\n", text);
		return false;
	}
	const char* effect = name.fName.c_str();
	if (IsBuiltInEffect(name.fCategory, effect))
	{
		Vyr_Log("ERROR: Could not undefine built-in effect (%s)\n", effect);
		return false;
	}
	const int top = lua_gettop(fL);
	PushKernelTable(name.fCategory);
	const int kernels = top + 1;
	lua_getfield(fL, kernels, effect);
	if (lua_isnil(fL, -1))
	{
		Vyr_Log("ERROR: Could not undefine custom effect (%s): not found\n", effect);
		lua_settop(fL, top);
		return false;
	}
	// The removed entry stays on the stack here, so it cannot be collected between leaving the
	// kernel table and reaching the stub.
	const int removed = top + 2;
	lua_pushnil(fL);
	lua_setfield(fL, kernels, effect);

	// Graphs defined before keep what they were made with.
	const char* word = ShaderResource::StringForCategory(name.fCategory);
	lua_getfield(fL, LUA_REGISTRYINDEX, kStubsKey);
	if (lua_istable(fL, -1))
	{
		lua_getfield(fL, -1, word);
		if (lua_istable(fL, -1))
		{
			lua_getfield(fL, -1, effect);
			if (lua_istable(fL, -1))
			{
				lua_pushvalue(fL, removed);
				lua_setfield(fL, -2, "kernel");
				// Older graphs still hold the stub, but with it gone from the registry a later
				// effect of the same name starts with a fresh one.
				lua_pushnil(fL);
				lua_setfield(fL, -3, effect);
			}
		}
	}
	lua_settop(fL, top);
	return true;
}

void ShaderFactory::PushEffectNames(lua_State* L, int category)
{
	lua_newtable(L);
	// The range check also guards kKernelTableKeys, whose entry 0 is null; other categories get an
	// empty table.
	if (category < ShaderResource::kFilter || category > ShaderResource::kGenerator)
	{
		return;
	}
	PushBuiltInEffectNames(L, -1, category);
	int next = (int)lua_objlen(L, -1) + 1;
	lua_getfield(fL, LUA_REGISTRYINDEX, kKernelTableKeys[category]);
	if (lua_istable(fL, -1))
	{
		for (lua_pushnil(fL); lua_next(fL, -2); lua_pop(fL, 1))
		{
			// Only string keys are converted, since lua_tostring would change a number key in
			// place and confuse lua_next.
			if (lua_type(fL, -2) == LUA_TSTRING)
			{
				lua_pushstring(L, lua_tostring(fL, -2));
				lua_rawseti(L, -2, next++);
			}
		}
	}
	lua_pop(fL, 1);
}

void ShaderFactory::PushBuiltInEffectNames(lua_State* L, int tableIndex, int category)
{
	if (category < ShaderResource::kFilter || category > ShaderResource::kGenerator)
	{
		return;
	}
	tableIndex = Absolute(L, tableIndex);
	// Appends after what the table already holds: with 3 entries, the first name goes to 4.
	int next = (int)lua_objlen(L, tableIndex) + 1;
	for (int i = 0; i < kNumBuiltInEffectNames; i++)
	{
		lua_pushstring(L, BuiltInEffectName(i));
		lua_rawseti(L, tableIndex, next++);
	}
}

} // namespace Vyr

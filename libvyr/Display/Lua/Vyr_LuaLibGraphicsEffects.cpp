// The graphics library's effect functions (defineEffect, undefineEffect, listEffects,
// defineShellTransform, defineVertexExtension) and newGradient. Each checks its Lua
// arguments and hands the work to the display's effect factory.
#include "Display/Lua/Vyr_LuaLibGraphics.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Shader/Vyr_ShaderFactory.h"
#include "Display/Shader/Vyr_ShellTransformRules.h"

#include "Renderer/Vyr_CommandBuffer.h"
#include "Renderer/Vyr_ShaderResource.h"
#include "orvane/OrvaneRendererRecords.h"

#include "lauxlib.h"
#include "lua.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace Vyr
{

namespace
{

// Names the metatable in Lua's registry; the finalizer checks its argument against the same name.
const char kShellTransformsMetatable[] = "graphics.ShellTransforms";

// Valid only inside a library function, where upvalue 1 holds the display pointer.
Display& DisplayOf(lua_State* L)
{
	return *static_cast<Display*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Runs the destructor only. The object was built in place inside a userdata, so the memory itself
// is Lua's to free.
int FinalizeShellTransform(lua_State* L)
{
	auto* rules = static_cast<ShellTransformRules*>(luaL_checkudata(L, 1, kShellTransformsMetatable));
	rules->~ShellTransformRules();
	return 0;
}

// The rules of one list ("findAndInsertAfter" or "findAndReplace") of the stage table at index.
void ReadRules(lua_State* L, int stage, const char* listName, std::vector<ShellTransformRules::Rule>& rules)
{
	// A missing list, or one that is no table, adds no rules and is not an error.
	lua_getfield(L, stage, listName);
	if (lua_istable(L, -1))
	{
		// While the loop runs, the key sits at list + 1 and the value at list + 2.
		int list = lua_gettop(L);
		for (lua_pushnil(L); lua_next(L, list); lua_pop(L, 1))
		{
			int32_t priority = 0;
			// A rule is either plain text or a table. {a = "b"} gives replacement "b" with
			// priority 0; {a = {value = "b", priority = 2}} gives the same text with priority 2,
			// and this index then moves to the "value" field.
			int text = lua_gettop(L);
			if (lua_istable(L, text))
			{
				lua_getfield(L, text, "priority");
				priority = lua_type(L, -1) == LUA_TNUMBER ? int32_t(lua_tointeger(L, -1)) : 0;
				lua_pop(L, 1);
				lua_getfield(L, text, "value");
				text = lua_gettop(L);
			}
			// The key is checked by type: lua_tostring would turn a number key into a string.
			if (lua_type(L, list + 1) == LUA_TSTRING && lua_type(L, text) == LUA_TSTRING)
			{
				ShellTransformRules::AddRule(
					rules, ShellTransformRules::Rule{lua_tostring(L, list + 1), lua_tostring(L, text), priority});
			}
			// Drops the extra "value" field, if there was one, so that the loop's pop leaves
			// exactly the key lua_next needs.
			lua_settop(L, list + 2);
		}
	}
	lua_pop(L, 1);
}

// One attribute of a vertex extension from the table at index; false on a broken rule.
bool ReadAttribute(lua_State* L, int index, const VertexAttributeSupport& support, int& windowSum,
	OrvaneVertexExtensionAttribute& attribute)
{
	// The position in this list is the number stored in the record: byte is 0, float is 1 and int
	// is 2.
	static const char* const kTypes[] = {"byte", "float", "int", nullptr};
	lua_getfield(L, index, "name");
	const char* name = luaL_checkstring(L, -1);
	lua_getfield(L, index, "type");
	attribute.type = uint32_t(luaL_checkoption(L, -1, nullptr, kTypes));
	lua_getfield(L, index, "normalized");
	attribute.normalized = lua_toboolean(L, -1) ? 1 : 0;
	lua_getfield(L, index, "componentCount");
	// An absent count means one component. A value that is present but no integer raises a Lua
	// error, unlike a value out of range, which only makes the function return false.
	lua_Integer components = lua_isnil(L, -1) ? 1 : luaL_checkinteger(L, -1);
	lua_getfield(L, index, "instancesToReplicate");
	lua_Integer replicate = lua_isnil(L, -1) ? 0 : luaL_checkinteger(L, -1);
	lua_getfield(L, index, "windowSize");
	lua_Integer window = lua_isnil(L, -1) ? 0 : luaL_checkinteger(L, -1);
	lua_getfield(L, index, "instanced");
	const bool instanced = lua_toboolean(L, -1) != 0;
	// The name stays referenced by the element table, which the caller holds.
	lua_pop(L, 7);
	attribute.name = name;
	// These limits also make the narrowing casts below lossless: the component count goes into 8
	// bits and the window size into 16.
	if (components < 1 || components > 4 || replicate < 0 || window < 0 || window > 0xFFFF || replicate > 0x7FFFFFFF)
	{
		return false;
	}
	// The sum runs over the attributes of the whole extension, and one without a window still
	// takes a slot. Windows of 0 and 3 use 1 + 3 = 4 slots of maxCount.
	windowSum += int(std::max<lua_Integer>(1, window));
	if (windowSum > support.maxCount)
	{
		return false;
	}
	// An attribute marked instanced or given a window must advance by instance, so an unset
	// replicate count becomes 1 and has to pass the support checks below.
	if (replicate == 0 && (instanced || window != 0))
	{
		replicate = 1;
	}
	// Any advance by instance needs divisors; holding a value for more than one instance needs the
	// further per-instance support as well.
	if (replicate >= 1 && !support.hasDivisors)
	{
		return false;
	}
	if (replicate > 1 && !support.hasPerInstance)
	{
		return false;
	}
	attribute.componentCount = uint8_t(components);
	attribute.windowSize = uint16_t(window);
	attribute.instancesToReplicate = uint32_t(replicate);
	return true;
}

// The "name" of the definition table at argument 1 (shell transforms, vertex extensions);
// false without a table, a text name or a shader factory to register it with.
bool ReadDefinitionName(lua_State* L, const ShaderFactory* factory, std::string& name)
{
	if (!lua_istable(L, 1))
	{
		return false;
	}
	lua_getfield(L, 1, "name");
	// The factory is part of the test, so a caller that gets true may use its factory pointer
	// without a check of its own.
	const bool named = lua_type(L, -1) == LUA_TSTRING && factory;
	if (named)
	{
		name = lua_tostring(L, -1);
	}
	lua_pop(L, 1);
	return named;
}

} // namespace

// The result is a plain table that refers to the two color tables without copying them, so a later
// change to a color table shows in the gradient too.
int LuaLibGraphics::NewGradient(lua_State* L)
{
	luaL_checktype(L, 1, LUA_TTABLE);
	luaL_checktype(L, 2, LUA_TTABLE);
	luaL_checkstring(L, 3);
	// Room for five fields: the four set below and the compatibility mark.
	lua_createtable(L, 0, 5);
	lua_pushstring(L, "gradient");
	lua_setfield(L, -2, "type");
	lua_pushvalue(L, 1);
	lua_setfield(L, -2, "color1");
	lua_pushvalue(L, 2);
	lua_setfield(L, -2, "color2");
	lua_pushvalue(L, 3);
	lua_setfield(L, -2, "direction");
	// The mark is stored in the gradient itself, so whoever reads the table can tell which
	// version's rules it was made under.
	if (DisplayOf(L).GetDefaults().IsV1Compatibility())
	{
		lua_pushinteger(L, 1);
		lua_setfield(L, -2, "graphicsCompatibility");
	}
	return 1;
}

int LuaLibGraphics::DefineEffect(lua_State* L)
{
	ShaderFactory* factory = DisplayOf(L).GetShaderFactory();
	// Without a shader factory the script gets false; the factory otherwise reads the definition
	// from argument 1.
	lua_pushboolean(L, factory && factory->DefineEffect(L, 1));
	return 1;
}

int LuaLibGraphics::UndefineEffect(lua_State* L)
{
	ShaderFactory* factory = DisplayOf(L).GetShaderFactory();
	lua_pushboolean(L, factory && factory->UndefineEffect(L, 1));
	return 1;
}

int LuaLibGraphics::ListEffects(lua_State* L)
{
	ShaderFactory* factory = DisplayOf(L).GetShaderFactory();
	const char* name = lua_tostring(L, 1);
	// A missing name and an unknown one both end up as kDefault.
	int category = ShaderResource::kDefault;
	if (name)
	{
		category = std::strcmp(name, "filter") == 0 ? ShaderResource::kFilter
			: std::strcmp(name, "composite") == 0   ? ShaderResource::kComposite
			: std::strcmp(name, "generator") == 0   ? ShaderResource::kGenerator
													: ShaderResource::kDefault;
	}
	// The script gets an empty table in this case, so it can loop over the result without a nil
	// check.
	if (!factory)
	{
		lua_newtable(L);
		return 1;
	}
	factory->PushEffectNames(L, category);
	return 1;
}

// The rules are built inside a userdata, so Lua's collector frees them if registration fails or an
// error interrupts the reading.
int LuaLibGraphics::DefineShellTransform(lua_State* L)
{
	ShaderFactory* factory = DisplayOf(L).GetShaderFactory();
	std::string name;
	if (!ReadDefinitionName(L, factory, name))
	{
		lua_pushboolean(L, 0);
		return 1;
	}

	// The object is constructed before it gets its metatable; otherwise the finalizer could run on
	// raw memory.
	auto* rules = new (lua_newuserdata(L, sizeof(ShellTransformRules))) ShellTransformRules();
	// The metatable is pushed in either case, but the call returns true only the first time, so
	// the finalizer is installed once.
	if (luaL_newmetatable(L, kShellTransformsMetatable))
	{
		lua_pushcfunction(L, FinalizeShellTransform);
		lua_setfield(L, -2, "__gc");
	}
	lua_setmetatable(L, -2);
	// The userdata stays at this index until the end, which keeps the rules alive while the record
	// is in use.
	const int holder = lua_gettop(L);

	for (lua_pushnil(L); lua_next(L, 1); lua_pop(L, 1))
	{
		// The key's type is tested before lua_tostring touches it, since converting a number key
		// in place would confuse lua_next. The "name" field is skipped because it is no stage.
		if (lua_type(L, -2) != LUA_TSTRING || !lua_istable(L, -1) || std::strcmp(lua_tostring(L, -2), "name") == 0)
		{
			continue;
		}
		ShellTransformRules::Piece& piece = rules->AddPiece(lua_tostring(L, -2));
		const int stage = lua_gettop(L);
		ReadRules(L, stage, "findAndInsertAfter", piece.insertAfter);
		ReadRules(L, stage, "findAndReplace", piece.replace);
	}

	// Made only after the last piece is added, so that it covers all the rules.
	OrvaneShellTransform record = rules->MakeRecord();
	const bool registered = factory->RegisterShellTransform(name.c_str(), &record);
	if (registered)
	{
		// The rules live as long as the registration: the registry keeps their holder.
		lua_pushvalue(L, holder);
		ShaderFactory::SetExternalInfo(L, name.c_str(), "shellTransform");
	}
	lua_pushboolean(L, registered);
	return 1;
}

int LuaLibGraphics::DefineVertexExtension(lua_State* L)
{
	Display& display = DisplayOf(L);
	ShaderFactory* factory = display.GetShaderFactory();
	std::string name;
	if (!ReadDefinitionName(L, factory, name))
	{
		lua_pushboolean(L, 0);
		return 1;
	}

	VertexAttributeSupport support = {};
	display.GetVertexAttributes(support);
	lua_getfield(L, 1, "instanceByID");
	const bool instanceByID = lua_toboolean(L, -1) != 0;
	lua_pop(L, 1);
	// Instancing by ID needs the suffix that the support record supplies; without it the
	// definition is refused before any attribute is read.
	if (instanceByID && !support.instanceIDSuffix)
	{
		lua_pushboolean(L, 0);
		return 1;
	}

	std::vector<OrvaneVertexExtensionAttribute> attributes;
	// Carried across the calls of ReadAttribute, so the limit applies to all attributes together.
	int windowSum = 0;
	const int elementsBase = lua_gettop(L);
	// Elements are read from 1 up to the first nil, so a gap in the array ends the list.
	for (int i = 1;; ++i)
	{
		lua_rawgeti(L, 1, i);
		if (lua_isnil(L, -1))
		{
			lua_pop(L, 1);
			break;
		}
		if (!lua_istable(L, -1))
		{
			return luaL_error(L, "bad element #%d of the vertex extension (table expected, got %s)", i,
				luaL_typename(L, -1));
		}
		// Each element stays on the stack so that its name string lives until registration.
		OrvaneVertexExtensionAttribute attribute = {};
		if (!ReadAttribute(L, lua_gettop(L), support, windowSum, attribute))
		{
			// Drops the elements gathered so far; one broken attribute rejects the whole
			// extension.
			lua_settop(L, elementsBase);
			lua_pushboolean(L, 0);
			return 1;
		}
		attributes.push_back(attribute);
		// Makes room for the next round: one element table and the seven fields ReadAttribute
		// pushes.
		luaL_checkstack(L, 8, "too many vertex extension attributes");
	}
	bool registered = false;
	// A definition without attributes is not registered and returns false.
	if (!attributes.empty())
	{
		OrvaneVertexExtension extension = {};
		extension.size = sizeof(OrvaneVertexExtension);
		extension.instanceByID = instanceByID ? 1 : 0;
		extension.count = uint32_t(attributes.size());
		// Taken after the loop, since a growing vector would move its storage. The storage lasts
		// until this function returns.
		extension.attributes = attributes.data();
		registered = factory->RegisterVertexExtension(name.c_str(), &extension);
	}
	lua_settop(L, elementsBase);
	lua_pushboolean(L, registered);
	return 1;
}

} // namespace Vyr

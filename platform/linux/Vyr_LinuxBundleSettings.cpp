// build.settings runs in a Lua state of its own with no library opened, so the file can
// describe settings and nothing more; its values are copied out before the state closes.

#include "linux/Vyr_LinuxBundleSettings.h"

#include "Core/Vyr_Log.h"
#include "Lua/Vyr_LuaInstructionBudget.h"

#include "lauxlib.h"
#include "lua.h"

#include <fstream>
#include <sstream>
#include <unordered_set>

namespace Vyr
{

namespace
{

constexpr int kMaxDepth = 8;
// The most values copied out of the plist table; settings hold a few dozen.
constexpr size_t kMaxValues = 100000;

// One copy of the plist table: each table is copied once, so a table held in many places
// (or in itself) costs no more than one held once; later places hold nothing.
struct Copy
{
	std::unordered_set<const void*> tables;
	size_t values = 0;
	bool shared = false;
	bool truncated = false;
};

BundleValue Convert(lua_State* L, int index, int depth, Copy& copy)
{
	BundleValue value;
	if (copy.values >= kMaxValues)
	{
		copy.truncated = true;
		return value;
	}
	++copy.values;
	switch (lua_type(L, index))
	{
	case LUA_TSTRING:
		value.kind = BundleValue::kString;
		value.text = lua_tostring(L, index);
		break;
	case LUA_TBOOLEAN:
		value.kind = BundleValue::kBoolean;
		value.flag = lua_toboolean(L, index) != 0;
		break;
	case LUA_TNUMBER:
		value.kind = BundleValue::kNumber;
		value.number = lua_tonumber(L, index);
		break;
	case LUA_TTABLE:
	{
		if (depth >= kMaxDepth)
		{
			break;
		}
		if (!copy.tables.insert(lua_topointer(L, index)).second)
		{
			copy.shared = true;
			break;
		}
		index = index < 0 ? lua_gettop(L) + index + 1 : index;
		int length = int(lua_objlen(L, index));
		value.kind = length > 0 ? BundleValue::kArray : BundleValue::kDictionary;
		if (length > 0)
		{
			for (int i = 1; i <= length && !copy.truncated; ++i)
			{
				lua_rawgeti(L, index, i);
				value.items.push_back(Convert(L, -1, depth + 1, copy));
				lua_pop(L, 1);
			}
			break;
		}
		lua_pushnil(L);
		while (lua_next(L, index) != 0)
		{
			if (lua_type(L, -2) == LUA_TSTRING && !copy.truncated)
			{
				value.fields[lua_tostring(L, -2)] = Convert(L, -1, depth + 1, copy);
			}
			lua_pop(L, 1);
		}
		break;
	}
	default:
		break;
	}
	return value;
}

} // namespace

const BundleValue* BundleValue::Find(const std::string& key) const
{
	if (kind != kDictionary)
	{
		return nullptr;
	}
	auto found = fields.find(key);
	return found == fields.end() ? nullptr : &found->second;
}

void LinuxBundleSettings::Load(const std::string& folder)
{
	std::ifstream file(folder + "/build.settings");
	if (!file)
	{
		return;
	}
	std::stringstream text;
	text << file.rdbuf();
	std::string error;
	if (!LoadSource(text.str(), error))
	{
		Vyr_Log("ERROR: the app settings of build.settings could not be read: %s", error.c_str());
	}
}

bool LinuxBundleSettings::LoadSource(const std::string& source, std::string& error)
{
	fRoot = BundleValue();
	lua_State* L = luaL_newstate();
	if (!L)
	{
		error = "no Lua state";
		return false;
	}
	bool ran = luaL_loadbuffer(L, source.data(), source.size(), "build.settings") == 0 &&
		LuaInstructionBudget::PCall(L, 0, 0, LuaInstructionBudget::kSettingsInstructions, "build.settings") == 0;
	if (!ran)
	{
		error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "build.settings did not run";
		lua_close(L);
		return false;
	}
	lua_getglobal(L, "settings");
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, "plist");
		if (lua_istable(L, -1))
		{
			Copy copy;
			fRoot = Convert(L, -1, 0, copy);
			if (copy.shared)
			{
				Vyr_Log("WARNING: build.settings holds a table of its plist in more than one place; only the "
						"first holds its values");
			}
			if (copy.truncated)
			{
				Vyr_Log("WARNING: build.settings' plist holds more than %zu values; the rest are left out", kMaxValues);
			}
		}
	}
	lua_close(L);
	return true;
}

bool LinuxBundleSettings::GetBoolean(const char* key) const
{
	const BundleValue* value = Get(key);
	return value && value->kind == BundleValue::kBoolean && value->flag;
}

} // namespace Vyr

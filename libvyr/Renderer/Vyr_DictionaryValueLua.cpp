/*
 * Copies a Lua table into a DictionaryValue, recursing into nested tables. Capture walks the table
 * with lua_next, turns string and number keys into text, boxes the supported values and leaves the
 * stack at the height it found.
 */
#include "Renderer/Vyr_DataValue.h"

#include "Core/Vyr_Log.h"

extern "C"
{
#include "lua.h"
}

namespace Vyr
{

// Tables nested deeper than this (a table that holds itself, say) are not followed.
static constexpr int kMaxDepth = 64;

DictionaryValue::DictionaryValue(lua_State* L, int index) :
	DataValue(kDictionary)
{
	Capture(L, index, 0);
}

void DictionaryValue::Capture(lua_State* L, int index, int depth)
{
	if (index < 0)
	{
		// Pushing keys shifts what a negative index refers to, so it is made absolute first: with
		// 5 items on the stack, -1 becomes 5 - 1 + 1 = 5.
		index = lua_gettop(L) + index + 1;
	}
	if (!lua_istable(L, index))
	{
		return;
	}
	if (!lua_checkstack(L, 3))
	{
		Vyr_Log("ERROR: DictionaryValue: no Lua stack left for a nested table; it is skipped.\n");
		return;
	}

	lua_pushnil(L);
	while (lua_next(L, index))
	{
		std::string key;
		const int keyType = lua_type(L, -2);
		if (LUA_TSTRING == keyType)
		{
			size_t length = 0;
			const char* text = lua_tolstring(L, -2, &length);
			key.assign(text, length);
		}
		else if (LUA_TNUMBER == keyType)
		{
			// Formatted here: lua_tostring would turn the key into a string and upset lua_next.
			key = KeyForNumber(lua_tonumber(L, -2));
		}
		else
		{
			// Only the value is popped, as lua_next needs the key to find the next entry.
			lua_pop(L, 1);
			continue;
		}

		DataValue* value = nullptr;
		switch (lua_type(L, -1))
		{
		case LUA_TBOOLEAN:
			value = new BooleanValue(0 != lua_toboolean(L, -1));
			break;
		case LUA_TLIGHTUSERDATA:
			value = new PointerValue(lua_touserdata(L, -1));
			break;
		case LUA_TNUMBER:
			value = new NumberValue(lua_tonumber(L, -1));
			break;
		case LUA_TSTRING:
			if (!key.empty())
			{
				size_t length = 0;
				const char* text = lua_tolstring(L, -1, &length);
				value = new StringValue(std::string(text, length));
			}
			break;
		case LUA_TTABLE:
			// The outer table has depth 0, so tables at depth 63 are still read and those inside
			// them are dropped.
			if (depth + 1 < kMaxDepth)
			{
				DictionaryValue* nested = new DictionaryValue();
				nested->Capture(L, -1, depth + 1);
				value = nested;
			}
			else
			{
				Vyr_Log("ERROR: DictionaryValue: tables nested deeper than %d levels are skipped.\n", kMaxDepth);
			}
			break;
		default:
			break;
		}
		// Functions and other kinds left null make no entry.
		if (value)
		{
			Insert(key, value);
		}
		lua_pop(L, 1);
	}
}

} // namespace Vyr

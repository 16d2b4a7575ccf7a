// Vyr::LuaNativeValue: the one place where Lua values become native values and back.
// Tables always become dictionaries (never arrays); a table that contains itself is refused.
#pragma once

#include "linux/Native/Vyr_NativeValue.h"

#include <optional>
#include <string>
#include <vector>

struct lua_State;

namespace Vyr
{

class LuaNativeValue
{
public:
	// Null for nil, light userdata, functions, userdata, threads and refused tables.
	static NativeValue ToValue(lua_State* L, int index);
	// Null unless index is a positive stack index of a table.
	static NativeValue ToDictionary(lua_State* L, int index);
	// Sets one field of the table at index for each string key of the dictionary.
	static void CopyEntries(lua_State* L, const NativeValue& dictionary, int index);
	static int PushTable(lua_State* L, const NativeValue& dictionary);
	// True when every element was pushed; elements that cannot be leave their index empty.
	static bool PushArray(lua_State* L, const NativeValue& array);
	// 1 when a value was pushed, 0 when nothing was.
	static int PushValue(lua_State* L, const NativeValue& value);
	// A string, or the strings among elements 1 to n of a table; nothing for an empty table.
	static std::optional<std::vector<std::string>> ToStringList(lua_State* L, int index);

	// Deeper nesting than this is refused like a table that contains itself.
	static constexpr int kMaxDepth = 100;
	static const char kUnrecognizedEncoding[];
};

} // namespace Vyr

/*
 * Turns the value at one Lua stack slot into a preference value. The state pointer and the index
 * are checked first, because lua_type must not be asked about an unacceptable index. After that
 * the Lua type alone picks a boolean, a double, a string copy or a failure message.
 */
#include "Preferences/Vyr_PreferenceValue.h"

#include "lua.h"

namespace Vyr
{

namespace
{

// Index 0 and negative indices below the stack bottom point outside the stack.
bool IsOutsideStack(lua_State* L, int index)
{
	// Pseudo-indices, at or below LUA_REGISTRYINDEX, pass this test. With 3 values on the stack,
	// -3 is accepted and -4 is not.
	return index == 0 || (index < 0 && index > LUA_REGISTRYINDEX && -index > lua_gettop(L));
}

} // namespace

TypedResult<PreferenceValue> PreferenceValue::From(lua_State* L, int index)
{
	using Result = TypedResult<PreferenceValue>;
	if (!L)
	{
		return Result::FailedWith("Lua state pointer is null.");
	}
	if (IsOutsideStack(L, index))
	{
		return Result::FailedWith("Invalid Lua stack index.");
	}
	switch (lua_type(L, index))
	{
	case LUA_TNONE:
		return Result::FailedWith("Invalid Lua stack index.");
	case LUA_TNIL:
		return Result::FailedWith("You cannot store nil to a preference.");
	case LUA_TBOOLEAN:
		return Result::SucceededWith(PreferenceValue(lua_toboolean(L, index) != 0));
	case LUA_TNUMBER:
		return Result::SucceededWith(PreferenceValue(static_cast<double>(lua_tonumber(L, index))));
	case LUA_TSTRING:
	{
		size_t length = 0;
		const char* bytes = lua_tolstring(L, index, &length);
		// Lua owns the bytes and may free them once the value is off the stack, hence the copy.
		// The explicit length keeps embedded zero bytes.
		return Result::SucceededWith(PreferenceValue(SharedPtr<std::string>(new std::string(bytes, length))));
	}
	case LUA_TTABLE:
		return Result::FailedWith("You cannot store a Lua table to a preference.");
	case LUA_TFUNCTION:
		return Result::FailedWith("You cannot store a Lua function to a preference.");
	case LUA_TLIGHTUSERDATA:
	case LUA_TUSERDATA:
		return Result::FailedWith("You cannot store Lua \"user data\" to a preference.");
	case LUA_TTHREAD:
		return Result::FailedWith("You cannot store a Lua thread to a preference.");
	}
	return Result::FailedWith("Unknown Lua value type cannot be stored to a preference.");
}

} // namespace Vyr

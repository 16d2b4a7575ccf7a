// system.getPreference, setPreferences and deletePreferences over the platform's store;
// the "locale" and "ui" categories are the platform's read-only locale answers.
#include "Core/Vyr_String.h"
#include "Platform/Vyr_MPlatform.h"
#include "Preferences/Vyr_PreferenceCollection.h"
#include "Preferences/Vyr_PreferenceValueResult.h"
#include "Runtime/Vyr_LuaLibSystemFunctions.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <clocale>
#include <cstring>
#include <locale>
#include <vector>

namespace Vyr
{

namespace
{

const char kGetPreference[] = "system.getPreference()";
const char kSetPreferences[] = "system.setPreferences()";
const char kDeletePreferences[] = "system.deletePreferences()";

// Null for a missing argument, for a type other than string and for "". Numbers are refused rather
// than converted, because lua_tostring would change the value in place on the stack. The returned
// pointer is Lua's own memory and is valid only while that string stays reachable.
const char* ToNonEmptyString(lua_State* L, int index)
{
	const char* text = lua_type(L, index) == LUA_TSTRING ? lua_tostring(L, index) : nullptr;
	return text != nullptr && text[0] != '\0' ? text : nullptr;
}

// Used for writing only, and wider than the reads: the whole "ui" category is closed to writers,
// while LocaleKey maps just its "language" key to a locale answer.
bool IsReadOnlyCategory(const char* category)
{
	return std::strcmp(category, "locale") == 0 || std::strcmp(category, "ui") == 0;
}

// The locale category code of a (category, key) pair, -1 when it is a stored preference.
int LocaleKey(const char* category, const char* key)
{
	if (std::strcmp(category, "locale") == 0)
	{
		if (std::strcmp(key, "identifier") == 0)
		{
			return MPlatform::kLocaleIdentifier;
		}
		if (std::strcmp(key, "language") == 0)
		{
			return MPlatform::kLocaleLanguage;
		}
		if (std::strcmp(key, "country") == 0)
		{
			return MPlatform::kLocaleCountry;
		}
	}
	// Unlisted keys of either category also give -1, so "locale" with "currency" is read from the
	// store like an ordinary preference. ReadPreference tests for a negative code, so the
	// platform's constants must not be negative.
	return std::strcmp(category, "ui") == 0 && std::strcmp(key, "language") == 0 ? MPlatform::kUILanguage : -1;
}

// The process's C locale, as preference text is formatted for the user.
std::locale CurrentLocale()
{
	// A null second argument only queries the current locale and changes nothing.
	const char* name = setlocale(LC_ALL, nullptr);
	if (name == nullptr || name[0] == '\0')
	{
		return std::locale::classic();
	}
	try
	{
		// The constructor throws std::runtime_error for a name the C++ library does not support.
		// Falling back to the classic locale keeps that exception from passing through Lua's C
		// frames.
		return std::locale(name);
	}
	catch (const std::exception&)
	{
		return std::locale::classic();
	}
}

// Locale answers are wrapped as string values, so GetPreference can convert and report them just
// like stored ones.
PreferenceValueResult ReadPreference(MPlatform& platform, const char* category, const char* key)
{
	const int localeKey = LocaleKey(category, key);
	if (localeKey < 0)
	{
		return platform.GetPreference(category, key);
	}
	String text;
	platform.GetLocalePreference(localeKey, text);
	// An empty locale answer counts as not found, which GetPreference turns into nil without an
	// error message.
	if (text.GetString() == nullptr || text.GetString()[0] == '\0')
	{
		return PreferenceValueResult::kPreferenceNotFound;
	}
	return PreferenceValueResult::SucceededWith(PreferenceValue(text.GetString()));
}

// Checks the arguments, reads the value, converts it to the requested type and pushes it. Each
// return hands Lua one value, with nil standing for bad arguments, no platform, a missing
// preference and a failed read or conversion.
int GetPreference(lua_State* L)
{
	const char* category = ToNonEmptyString(L, 1);
	if (category == nullptr)
	{
		OrvaneLuaError(L, "%s - category name argument must be set to a non-empty string", kGetPreference);
		lua_pushnil(L);
		return 1;
	}
	const char* key = ToNonEmptyString(L, 2);
	if (key == nullptr)
	{
		OrvaneLuaError(L, "%s - key name argument must be set to a non-empty string", kGetPreference);
		lua_pushnil(L);
		return 1;
	}
	// String is the type when the third argument is absent or nil.
	PreferenceValue::Type type = PreferenceValue::kTypeString;
	const int typeArgument = lua_type(L, 3);
	if (typeArgument == LUA_TSTRING)
	{
		const char* typeName = lua_tostring(L, 3);
		if (std::strcmp(typeName, "boolean") == 0)
		{
			type = PreferenceValue::kTypeBoolean;
		}
		else if (std::strcmp(typeName, "number") == 0)
		{
			type = PreferenceValue::kTypeFloatDouble;
		}
		else if (std::strcmp(typeName, "string") != 0)
		{
			OrvaneLuaError(L, "%s argument 3 was set to unknown/unsupported value type name '%s'.", kGetPreference, typeName);
			lua_pushnil(L);
			return 1;
		}
	}
	else if (typeArgument != LUA_TNONE && typeArgument != LUA_TNIL)
	{
		OrvaneLuaError(L, "%s argument 3 must be set to a string", kGetPreference);
		lua_pushnil(L);
		return 1;
	}
	MPlatform* platform = LuaLibSystemFunctions::Platform(L);
	if (platform == nullptr)
	{
		lua_pushnil(L);
		return 1;
	}
	const PreferenceValueResult read = ReadPreference(*platform, category, key);
	if (read.HasFailed())
	{
		// A preference that does not exist is an ordinary outcome and gives a silent nil; other
		// read failures are reported first.
		if (!read.IsNotFound())
		{
			OrvaneLuaError(L, "%s - %s", kGetPreference, read.GetMessage());
		}
		lua_pushnil(L);
		return 1;
	}
	const PreferenceValue value = read.GetValue();
	// The initial value is only a placeholder, since both branches below assign converted again.
	TypedResult<PreferenceValue> converted = TypedResult<PreferenceValue>::SucceededWith(value);
	// Values that are not strings but are wanted as text are formatted with the process's locale,
	// so the same stored number can read differently under another locale. A stored string skips
	// this and goes through ToValueType.
	if (type == PreferenceValue::kTypeString && value.GetType() != PreferenceValue::kTypeString)
	{
		const TypedResult<SharedPtr<std::string>> text = value.ToStringWithLocale(CurrentLocale());
		converted = text.HasSucceeded() ? TypedResult<PreferenceValue>::SucceededWith(PreferenceValue(text.GetValue()))
										: TypedResult<PreferenceValue>::FailedWith(text.GetMessageString());
	}
	else
	{
		converted = value.ToValueType(type);
	}
	if (converted.HasFailed())
	{
		OrvaneLuaError(L, "%s - %s", kGetPreference, converted.GetMessage());
		lua_pushnil(L);
		return 1;
	}
	const PreferenceValue result = converted.GetValue();
	// The converted value's own type selects the push. Types other than boolean and string take
	// the default branch and reach Lua as a double.
	switch (result.GetType())
	{
	case PreferenceValue::kTypeBoolean:
		lua_pushboolean(L, result.ToBoolean().GetValue());
		break;
	case PreferenceValue::kTypeString:
	{
		// Every byte, NUL bytes included.
		const SharedPtr<std::string> text = result.ToString().GetValue();
		lua_pushlstring(L, text ? text->data() : "", text ? text->size() : 0);
		break;
	}
	default:
		lua_pushnumber(L, result.ToDouble().GetValue());
		break;
	}
	return 1;
}

// Step 1 of both writers: the category, refused when missing or read-only.
const char* ToWritableCategory(lua_State* L, const char* function, const char* readOnlyFormat)
{
	const char* category = ToNonEmptyString(L, 1);
	if (category == nullptr)
	{
		OrvaneLuaError(L, "%s - category name argument must be set to a non-empty string", function);
		return nullptr;
	}
	if (IsReadOnlyCategory(category))
	{
		// The format comes from the caller and must hold exactly two %s, for the function name and
		// then the category.
		OrvaneLuaError(L, readOnlyFormat, function, category);
		return nullptr;
	}
	return category;
}

// Turns the platform's result into one boolean for Lua. A failure is reported as an error and
// gives false; a success that carries a message is reported as a warning and still gives true.
int ReportWrite(lua_State* L, const char* function, const OperationResult& result)
{
	const char* message = result.GetMessage();
	if (result.HasFailed())
	{
		OrvaneLuaError(L, "%s - %s", function, message ? message : "");
	}
	else if (message != nullptr && message[0] != '\0')
	{
		OrvaneLuaWarning(L, "%s - %s", function, message);
	}
	lua_pushboolean(L, result.HasSucceeded());
	return 1;
}

// Gathers the usable entries first and hands them to the platform in a single call. An entry whose
// value cannot be converted is skipped with a warning, and a key that is not a non-empty string is
// skipped silently. With {volume = 0.5, [1] = "x"}, only volume goes on to conversion.
int SetPreferences(lua_State* L)
{
	const char* category =
		ToWritableCategory(L, kSetPreferences, "%s - Cannot write to category \"%s\". It is read-only.");
	if (category == nullptr)
	{
		lua_pushboolean(L, 0);
		return 1;
	}
	if (!lua_istable(L, 2))
	{
		OrvaneLuaError(L, "%s argument 2 must be set to a preference table", kSetPreferences);
		lua_pushboolean(L, 0);
		return 1;
	}
	PreferenceCollection values;
	// The nil starts the traversal. Each lua_next then leaves the key at -2 and its value at -1.
	lua_pushnil(L);
	while (lua_next(L, 2) != 0)
	{
		// The key is read only when it already is a string, so lua_next's traversal stays intact.
		const char* key = ToNonEmptyString(L, -2);
		if (key != nullptr)
		{
			const TypedResult<PreferenceValue> value = PreferenceValue::From(L, -1);
			if (value.HasFailed())
			{
				OrvaneLuaWarning(L, "%s - Cannot write to preference \"%s\". %s", kSetPreferences, key,
					value.GetMessage() ? value.GetMessage() : "");
			}
			else
			{
				values.Add(key, value.GetValue());
			}
		}
		// Pops the value alone; the key must stay on the stack for the next lua_next.
		lua_pop(L, 1);
	}
	// Also reached when the table had entries but none of them was usable, so the platform is not
	// called with an empty collection.
	if (values.GetCount() == 0)
	{
		OrvaneLuaWarning(L, "%s was given an empty preference table", kSetPreferences);
		lua_pushboolean(L, 0);
		return 1;
	}
	MPlatform* platform = LuaLibSystemFunctions::Platform(L);
	if (platform == nullptr)
	{
		lua_pushboolean(L, 0);
		return 1;
	}
	return ReportWrite(L, kSetPreferences, platform->SetPreferences(category, values));
}

int DeletePreferences(lua_State* L)
{
	const char* category =
		ToWritableCategory(L, kDeletePreferences, "%s - Cannot delete from category \"%s\". It is read-only.");
	if (category == nullptr)
	{
		lua_pushboolean(L, 0);
		return 1;
	}
	if (!lua_istable(L, 2))
	{
		OrvaneLuaError(L, "%s argument 2 must be set to an array of preference key strings", kDeletePreferences);
		lua_pushboolean(L, 0);
		return 1;
	}
	// Holds borrowed pointers, not copies, so the platform call below has to happen while the
	// table is still on the stack and unchanged.
	std::vector<const char*> keys;
	// The length is only a hint for the allocation. The loop visits every entry, so the values of
	// non-array keys are collected too: {a = "x"} names the preference x.
	keys.reserve(lua_objlen(L, 2));
	lua_pushnil(L);
	while (lua_next(L, 2) != 0)
	{
		// Here the table's values are the preference names, whereas SetPreferences takes them from
		// the keys.
		const char* key = ToNonEmptyString(L, -1);
		if (key == nullptr)
		{
			// The index serves the message only: {"a", 5} warns about key[2] and still deletes a.
			// An entry whose key is not a number is reported as 0.
			const int index = lua_type(L, -2) == LUA_TNUMBER ? int(lua_tointeger(L, -2)) : 0;
			OrvaneLuaWarning(L, "%s - preference key[%d] must be set to a non-empty string", kDeletePreferences, index);
		}
		else
		{
			// The string stays alive as a value of the table argument.
			keys.push_back(key);
		}
		lua_pop(L, 1);
	}
	if (keys.empty())
	{
		OrvaneLuaWarning(L, "%s was given an empty preference name array", kDeletePreferences);
		lua_pushboolean(L, 0);
		return 1;
	}
	MPlatform* platform = LuaLibSystemFunctions::Platform(L);
	if (platform == nullptr)
	{
		lua_pushboolean(L, 0);
		return 1;
	}
	return ReportWrite(L, kDeletePreferences, platform->DeletePreferences(category, keys.data(), unsigned(keys.size())));
}

// Stays registered so that a script calling the singular name is pointed to the plural one and
// gets false, instead of failing on a nil field.
int SetPreference(lua_State* L)
{
	OrvaneLuaError(L, "system.setPreference() function is not supported. Use the system.setPreferences() function instead.");
	lua_pushboolean(L, 0);
	return 1;
}

int DeletePreference(lua_State* L)
{
	OrvaneLuaError(
		L, "system.deletePreference() function is not supported. Use the system.deletePreferences() function instead.");
	lua_pushboolean(L, 0);
	return 1;
}

} // namespace

const luaL_Reg LuaLibSystemFunctions::kPreferences[] = {
	{"getPreference", GetPreference},
	{"setPreference", SetPreference},
	{"setPreferences", SetPreferences},
	{"deletePreference", DeletePreference},
	{"deletePreferences", DeletePreferences},
	{nullptr, nullptr},
};

} // namespace Vyr

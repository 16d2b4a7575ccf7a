// Conversion both ways. Lua to native walks tables with lua_next, keeping the tables on the
// current path so that a cycle is refused instead of recursing until the stack runs out.
#include "linux/Native/Vyr_LuaNativeValue.h"

#include "Core/Vyr_Log.h"
#include "Runtime/Vyr_LuaLibSystem.h"

#include "lauxlib.h"
#include "lua.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <fstream>
#include <iterator>
#include <set>

namespace Vyr
{

namespace
{

// U8_NEXT moves i past one character and sets c negative when the bytes are ill-formed. An empty
// string counts as valid.
bool IsValidUTF8(const std::string& bytes)
{
	const int32_t length = int32_t(bytes.size());
	for (int32_t i = 0; i < length;)
	{
		UChar32 c = 0;
		U8_NEXT(reinterpret_cast<const uint8_t*>(bytes.data()), i, length, c);
		if (c < 0)
		{
			return false;
		}
	}
	return true;
}

// Text from a string's bytes: UTF-8, else Mac OS Roman, else ASCII.
std::string DecodeText(const std::string& bytes)
{
	if (IsValidUTF8(bytes))
	{
		return bytes;
	}
	for (const char* encoding : {"macintosh", "US-ASCII"})
	{
		UErrorCode status = U_ZERO_ERROR;
		UConverter* from = ucnv_open(encoding, &status);
		if (U_FAILURE(status))
		{
			continue;
		}
		// With the stop callback, a byte that has no mapping becomes a failure and the next
		// encoding is tried; by default ICU would put in a substitute character.
		ucnv_setToUCallBack(from, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
		// Both encodings use one byte for each character, so one UTF-16 unit for each byte is
		// enough, plus one for the terminator.
		std::u16string wide(bytes.size() + 1, u'\0');
		const int32_t wideLength = ucnv_toUChars(from, reinterpret_cast<UChar*>(wide.data()), int32_t(wide.size()),
			bytes.data(), int32_t(bytes.size()), &status);
		ucnv_close(from);
		if (U_FAILURE(status))
		{
			continue;
		}
		// A UTF-16 unit needs at most 3 bytes in UTF-8 (a surrogate pair needs 4 for two units),
		// so 10 units get 31 bytes with the terminator.
		std::string text(size_t(wideLength) * 3 + 1, '\0');
		int32_t length = 0;
		u_strToUTF8(text.data(), int32_t(text.size()), &length, reinterpret_cast<const UChar*>(wide.data()), wideLength,
			&status);
		if (U_SUCCESS(status))
		{
			text.resize(size_t(length));
			return text;
		}
	}
	return LuaNativeValue::kUnrecognizedEncoding;
}

// ok tells an empty file from one that cannot be opened, as both return an empty string.
std::string ReadFile(const char* path, bool& ok)
{
	ok = false;
	if (path == nullptr)
	{
		return std::string();
	}
	std::ifstream file(path, std::ios::binary);
	ok = bool(file);
	return ok ? std::string(std::istreambuf_iterator<char>(file), {}) : std::string();
}

// Serves one conversion: ToValue, TableToValue and ToDictionary call each other and share fPath,
// the tables now being walked.
class Converter
{
public:
	explicit Converter(lua_State* L) :
		fL(L)
	{
	}

	NativeValue ToValue(int index)
	{
		switch (lua_type(fL, index))
		{
		case LUA_TBOOLEAN:
			return NativeValue::Boolean(lua_toboolean(fL, index) != 0);
		case LUA_TNUMBER:
			// Numbers are read without lua_tolstring, which would turn a numeric key into a string
			// in place and confuse lua_next.
			return NativeValue::Number(lua_tonumber(fL, index));
		case LUA_TSTRING:
		{
			size_t length = 0;
			const char* bytes = lua_tolstring(fL, index, &length);
			return NativeValue::String(DecodeText(std::string(bytes, length)));
		}
		case LUA_TTABLE:
			return TableToValue(index);
		default:
			return NativeValue();
		}
	}

	NativeValue ToDictionary(int index)
	{
		// The pointer identifies the table. With kMaxDepth at 100, a hundred tables may be open at
		// once and the next one inside them is refused. The index must not be relative to the top,
		// because the walk pushes onto the stack.
		const void* table = lua_topointer(fL, index);
		if (fPath.count(table) != 0 || int(fPath.size()) >= LuaNativeValue::kMaxDepth || !lua_checkstack(fL, 3))
		{
			Vyr_Log("WARNING: a table that contains itself (or nests too deep) cannot become a native value\n");
			return NativeValue();
		}
		fPath.insert(table);
		NativeValue::Dictionary entries;
		lua_pushnil(fL);
		while (lua_next(fL, index) != 0)
		{
			const int top = lua_gettop(fL);
			NativeValue key = ToValue(top - 1);
			NativeValue value = ToValue(top);
			const NativeValue::Kind kind = key.GetKind();
			// An entry is dropped, and the rest kept, when its value has no native form or its key
			// is a table or the like.
			if (!value.IsNull() &&
				(kind == NativeValue::kString || kind == NativeValue::kNumber || kind == NativeValue::kBoolean))
			{
				entries.emplace_back(std::move(key), std::move(value));
			}
			// Removes the value and leaves the key on top, where lua_next expects it.
			lua_settop(fL, top - 1);
		}
		// Only the current path counts, so a table reached twice side by side is converted twice
		// rather than refused.
		fPath.erase(table);
		return NativeValue::MakeDictionary(std::move(entries));
	}

private:
	NativeValue TableToValue(int index)
	{
		bool isImage = false;
		// A table that names a file becomes the file's bytes, or null if it cannot be read. On
		// success the path is on top of the stack and is popped after use.
		if (LuaLibSystem::ToFileArgTable(fL, index, isImage))
		{
			bool ok = false;
			std::string bytes = ReadFile(lua_tostring(fL, -1), ok);
			lua_pop(fL, 1);
			return ok ? NativeValue::Bytes(std::move(bytes), isImage) : NativeValue();
		}
		return ToDictionary(index);
	}

	lua_State* fL;
	std::set<const void*> fPath;
};

int Absolute(lua_State* L, int index)
{
	// With 5 values on the stack, -1 becomes 5. Pseudo-indices such as the registry do not depend
	// on the top and stay as they are.
	return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

} // namespace

const char LuaNativeValue::kUnrecognizedEncoding[] = "[unrecognized string encoding]";

NativeValue LuaNativeValue::ToValue(lua_State* L, int index)
{
	return Converter(L).ToValue(Absolute(L, index));
}

NativeValue LuaNativeValue::ToDictionary(lua_State* L, int index)
{
	if (index < 1 || !lua_istable(L, index))
	{
		return NativeValue();
	}
	// Goes straight to the table walk, so a table that names a file is taken as a plain dictionary
	// at this level.
	return Converter(L).ToDictionary(index);
}

void LuaNativeValue::CopyEntries(lua_State* L, const NativeValue& dictionary, int index)
{
	if (!lua_istable(L, index))
	{
		return;
	}
	// Fixed before the loop, because each pushed value would shift a relative index such as the -1
	// that PushTable passes.
	index = Absolute(L, index);
	for (const auto& [key, value] : dictionary.GetDictionary())
	{
		// Only strings have a text to name a field by.
		if (key.GetKind() == NativeValue::kString && PushValue(L, value) == 1)
		{
			lua_setfield(L, index, key.GetText().c_str());
		}
	}
}

int LuaNativeValue::PushTable(lua_State* L, const NativeValue& dictionary)
{
	lua_createtable(L, 0, int(dictionary.GetDictionary().size()));
	CopyEntries(L, dictionary, -1);
	return 1;
}

bool LuaNativeValue::PushArray(lua_State* L, const NativeValue& array)
{
	luaL_checkstack(L, 3, nullptr);
	lua_createtable(L, int(array.GetArray().size()), 0);
	bool complete = true;
	int k = 1;
	for (const NativeValue& element : array.GetArray())
	{
		if (PushValue(L, element) == 1)
		{
			lua_rawseti(L, -2, k);
		}
		else
		{
			complete = false;
		}
		// The index advances past a failed element too, so the others keep their places: a number,
		// file bytes and a number fill indices 1 and 3 and return false.
		++k;
	}
	return complete;
}

int LuaNativeValue::PushValue(lua_State* L, const NativeValue& value)
{
	switch (value.GetKind())
	{
	case NativeValue::kString:
		lua_pushlstring(L, value.GetText().data(), value.GetText().size());
		return 1;
	case NativeValue::kBoolean:
		lua_pushboolean(L, value.GetBoolean());
		return 1;
	case NativeValue::kNumber:
		lua_pushnumber(L, value.GetNumber());
		return 1;
	case NativeValue::kArray:
		// Gaps in a nested array are accepted: the table is on the stack either way, so one value
		// was pushed.
		PushArray(L, value);
		return 1;
	case NativeValue::kDictionary:
		return PushTable(L, value);
	default:
		return 0;
	}
}

std::optional<std::vector<std::string>> LuaNativeValue::ToStringList(lua_State* L, int index)
{
	if (lua_type(L, index) == LUA_TSTRING)
	{
		return std::vector<std::string>{lua_tostring(L, index)};
	}
	if (!lua_istable(L, index))
	{
		return std::nullopt;
	}
	const int count = int(lua_objlen(L, index));
	if (count <= 0)
	{
		return std::nullopt;
	}
	std::vector<std::string> list;
	index = Absolute(L, index);
	for (int i = 1; i <= count; ++i)
	{
		lua_rawgeti(L, index, i);
		// The strict type test skips numbers, so {"a", 5, "b"} gives "a" and "b". A table without
		// strings gives an empty list, not nullopt.
		if (lua_type(L, -1) == LUA_TSTRING)
		{
			list.emplace_back(lua_tostring(L, -1));
		}
		lua_pop(L, 1);
	}
	return list;
}

} // namespace Vyr

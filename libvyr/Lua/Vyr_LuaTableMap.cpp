/*
 * Keeps string, pointer and number entries in a Lua table that native code reaches through a
 * handle holding the state and the table's registry reference. The handle owns a private state,
 * borrows a caller's, or shares another map's. The public functions wrap keys and values in small
 * pushable types for SetEntry, WithValue, FindEntry or SetCurrent, which use raw access inside a
 * TableScope, so the Lua stack returns to its old height. Iterators remember the current entry and
 * find their place again by its key. A map that owns its state must be freed after its shares.
 */
#include "Lua/Vyr_LuaTableMap.h"

#include "lauxlib.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// With 8-byte words these are 4 times 8 and 7 times 8, so a field added to either struct can stop
// the build here.
static_assert(sizeof(Vyr_LuaTableMap) == 32, "the map handle is four words");
static_assert(sizeof(Vyr_LuaTableMapIterator) == 56, "the iterator is seven words");

namespace
{

// Pushes one key or value of the map's kinds; false when it cannot be a key.
struct Text
{
	const char* text;
	size_t length;
	bool Push(lua_State* L) const
	{
		if (!text)
		{
			return false;
		}
		lua_pushlstring(L, text, length);
		return true;
	}
};
// Null text gets length 0 but is still refused by Push, while an empty string is a valid key or
// value.
Text TextOf(const char* text)
{
	return {text, text ? std::strlen(text) : 0};
}
// Lua keeps only the address: the map neither owns nor frees what it points to.
struct Pointer
{
	const void* pointer;
	bool Push(lua_State* L) const
	{
		lua_pushlightuserdata(L, const_cast<void*>(pointer));
		return true;
	}
};
struct Number
{
	lua_Number number;
	// NaN is no table key.
	bool Push(lua_State* L) const
	{
		// A NaN value is turned down by the same test, so trying to store one leaves the old entry
		// as it was.
		if (std::isnan(number))
		{
			return false;
		}
		lua_pushnumber(L, number);
		return true;
	}
};
struct Integer
{
	lua_Integer integer;
	bool Push(lua_State* L) const
	{
		lua_pushinteger(L, integer);
		return true;
	}
};
// As a value this removes the entry, since a Lua table holds no nil values.
struct Nil
{
	bool Push(lua_State* L) const
	{
		lua_pushnil(L);
		return true;
	}
};

bool IsValid(const Vyr_LuaTableMap* map)
{
	return map && map->state && map->reference != LUA_NOREF;
}

// Keeps the stack height of the map's state across an operation, with the table pushed.
class TableScope
{
public:
	explicit TableScope(lua_State* L, int reference) :
		fState(L),
		fTop(lua_gettop(L))
	{
		lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
		// An absolute index, so it stays right while keys and values are pushed above the table.
		fTable = lua_gettop(L);
	}
	// Also drops half-finished pushes on early returns, so the users of a scope need not balance
	// their stack.
	~TableScope() { lua_settop(fState, fTop); }
	int Table() const { return fTable; }

private:
	lua_State* fState;
	int fTop;
	int fTable;
};

// Stores value under key and returns Lua's own text of a string key, or null for another kind of
// key or a refused write. That text stays valid while the entry remains, as the table keeps its
// keys alive. Both pushes come before the write, so a refused value leaves an existing entry
// unchanged.
template <typename Key, typename Value>
const char* SetEntry(Vyr_LuaTableMap* map, const Key& key, const Value& value)
{
	if (!IsValid(map))
	{
		return nullptr;
	}
	lua_State* L = map->state;
	TableScope scope(L, map->reference);
	if (!key.Push(L))
	{
		return nullptr;
	}
	// The type test matters: lua_tostring turns a number on the stack into a string in place, and
	// key 3 would then be stored as the string "3".
	const char* interned = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
	if (!value.Push(L))
	{
		return nullptr;
	}
	lua_rawset(L, scope.Table());
	return interned;
}

// Runs read with the entry's value on top of the stack (nil when missing).
template <typename Key, typename Read>
auto WithValue(Vyr_LuaTableMap* map, const Key& key, Read read) -> decltype(read(nullptr))
{
	// A null state tells read that there is no value, so each read function must accept it. A
	// refused key is answered the same way.
	if (!IsValid(map))
	{
		return read(nullptr);
	}
	lua_State* L = map->state;
	TableScope scope(L, map->reference);
	if (!key.Push(L))
	{
		return read(nullptr);
	}
	lua_rawget(L, scope.Table());
	// The result is worked out before the scope clears the stack. A string result points into
	// Lua's own text, which lives on because the table still holds it.
	return read(L);
}

const char* StringValue(lua_State* L, size_t* length)
{
	// Numbers are not converted: an entry holding the number 12 reads as null with length 0, not
	// as "12".
	if (!L || lua_type(L, -1) != LUA_TSTRING)
	{
		if (length)
		{
			*length = 0;
		}
		return nullptr;
	}
	return lua_tolstring(L, -1, length);
}

void* PointerValue(lua_State* L)
{
	const int type = L ? lua_type(L, -1) : LUA_TNONE;
	return type == LUA_TLIGHTUSERDATA || type == LUA_TUSERDATA ? lua_touserdata(L, -1) : nullptr;
}

lua_Number NumberValue(lua_State* L)
{
	// Strings are not parsed: an entry holding "12" reads as 0, just like a missing one.
	return L && lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
}

lua_Integer IntegerValue(lua_State* L)
{
	return L && lua_type(L, -1) == LUA_TNUMBER ? lua_tointeger(L, -1) : 0;
}

void* AllocateHandle(lua_Alloc allocator, void* allocatorData)
{
	// A null block with a new size asks a lua_Alloc for memory; in FreeHandle the new size 0 gives
	// it back.
	return allocator ? allocator(allocatorData, nullptr, 0, sizeof(Vyr_LuaTableMap))
					 : std::malloc(sizeof(Vyr_LuaTableMap));
}

void FreeHandle(Vyr_LuaTableMap* map)
{
	if (map->allocator)
	{
		map->allocator(map->allocatorData, map, sizeof(Vyr_LuaTableMap), 0);
	}
	else
	{
		std::free(map);
	}
}

// Makes the handle before the table, so a failed handle allocation leaves the Lua stack and the
// registry untouched. luaL_ref then pops the table and anchors it in the registry, which keeps it
// from being collected. The two sizes are room made in advance, not limits.
Vyr_LuaTableMap* NewMap(lua_State* L, lua_Alloc allocator, void* allocatorData, int arraySize, int hashSize)
{
	void* memory = AllocateHandle(allocator, allocatorData);
	if (!memory)
	{
		return nullptr;
	}
	lua_createtable(L, arraySize, hashSize);
	auto* map = static_cast<Vyr_LuaTableMap*>(memory);
	map->state = L;
	map->allocator = allocator;
	map->allocatorData = allocatorData;
	map->reference = luaL_ref(L, LUA_REGISTRYINDEX);
	return map;
}

// Gives the map a state of its own, with the caller's allocator serving both state and handle. If
// the handle cannot be made the state is closed here, since no one else has its address.
Vyr_LuaTableMap* NewPrivateMap(lua_Alloc allocator, void* allocatorData, int arraySize, int hashSize)
{
	lua_State* L = allocator ? lua_newstate(allocator, allocatorData) : luaL_newstate();
	if (!L)
	{
		return nullptr;
	}
	Vyr_LuaTableMap* map = NewMap(L, allocator, allocatorData, arraySize, hashSize);
	if (!map)
	{
		lua_close(L);
	}
	return map;
}

// Walks the table, calling visit with the key at -2 and the value at -1.
template <typename Visit>
size_t Walk(Vyr_LuaTableMap* map, Visit visit)
{
	if (!IsValid(map))
	{
		return 0;
	}
	lua_State* L = map->state;
	TableScope scope(L, map->reference);
	size_t count = 0;
	lua_pushnil(L);
	while (lua_next(L, scope.Table()))
	{
		// visit must leave the key in place and unconverted, because lua_next continues from it.
		// Indexes start at 0, and count ends as the number of entries.
		visit(L, count++);
		lua_pop(L, 1);
	}
	return count;
}

// Iterators.

constexpr int kNoType = -1;

// LUA_NOREF marks an iterator without a place in a table, which IsUsable turns down. An iterator
// that walked off the end keeps its map's reference instead.
Vyr_LuaTableMapIterator NotFound(Vyr_LuaTableMap* map)
{
	Vyr_LuaTableMapIterator iterator{};
	iterator.map = map;
	iterator.reference = LUA_NOREF;
	iterator.keyType = kNoType;
	iterator.valueType = kNoType;
	iterator.isAtEnd = true;
	return iterator;
}

bool IsSupportedType(int type)
{
	return type == LUA_TLIGHTUSERDATA || type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TUSERDATA;
}

// Reads one stack value into the iterator's fields. lua_tolstring is reached only for real
// strings, so a number key is not converted under a running walk. The text points at Lua's own
// string and is not the iterator's to free.
void ReadSlot(lua_State* L, int index, int& type, Vyr_LuaTableMapSlot& slot, const char*& text)
{
	type = lua_type(L, index);
	slot.length = 0;
	text = nullptr;
	switch (type)
	{
	case LUA_TLIGHTUSERDATA:
	case LUA_TUSERDATA:
		slot.pointer = lua_touserdata(L, index);
		break;
	case LUA_TNUMBER:
		slot.number = lua_tonumber(L, index);
		break;
	case LUA_TSTRING:
		text = lua_tolstring(L, index, &slot.length);
		break;
	default:
		break;
	}
}

// Stands the iterator on the entry whose key is at -2 and value at -1, or at the end.
void StandOn(Vyr_LuaTableMapIterator* iterator, lua_State* L, bool found)
{
	// The map and the reference stay as they are, so an iterator at the end still equals another
	// one at the end of the same map.
	if (!found)
	{
		iterator->isAtEnd = true;
		iterator->keyType = kNoType;
		iterator->valueType = kNoType;
		iterator->keyText = nullptr;
		iterator->valueText = nullptr;
		return;
	}
	iterator->isAtEnd = false;
	ReadSlot(L, -2, iterator->keyType, iterator->key, iterator->keyText);
	ReadSlot(L, -1, iterator->valueType, iterator->value, iterator->valueText);
}

bool IsUsable(const Vyr_LuaTableMapIterator* iterator)
{
	return iterator && iterator->reference != LUA_NOREF && IsValid(iterator->map) &&
		iterator->reference == iterator->map->reference;
}

// Pushes the iterator's current key; a full userdata key is found again by its address.
bool PushCurrentKey(const Vyr_LuaTableMapIterator* iterator, lua_State* L, int table)
{
	switch (iterator->keyType)
	{
	case LUA_TLIGHTUSERDATA:
		return Pointer{iterator->key.pointer}.Push(L);
	case LUA_TNUMBER:
		return Number{iterator->key.number}.Push(L);
	case LUA_TSTRING:
		return Text{iterator->keyText, iterator->key.length}.Push(L);
	case LUA_TUSERDATA:
		// Lua cannot push a full userdata from its address, so a walk looks for the key itself, at
		// a cost that grows with the table. Popping the value leaves the key on top, both as the
		// result and as the place lua_next continues from.
		lua_pushnil(L);
		while (lua_next(L, table))
		{
			lua_pop(L, 1);
			if (lua_type(L, -1) == LUA_TUSERDATA && lua_touserdata(L, -1) == iterator->key.pointer)
			{
				return true;
			}
		}
		return false;
	default:
		return false;
	}
}

// lua_next raises an error for a key no longer in the table, so it runs protected:
// arguments (table, key), results (key, value) or (nil, nil) at the end.
int ProtectedNext(lua_State* L)
{
	if (lua_next(L, 1))
	{
		return 2;
	}
	lua_pushnil(L);
	lua_pushnil(L);
	return 2;
}

// Leaves the entry after the current key on the stack (key, value); false at the end.
bool PushFollowing(const Vyr_LuaTableMapIterator* iterator, lua_State* L, int table)
{
	const int top = lua_gettop(L);
	lua_pushcfunction(L, ProtectedNext);
	lua_pushvalue(L, table);
	// The stack holds function, table, key for the call. If the key cannot be pushed, the call
	// fails or the walk is over, lua_settop clears what is left: an unfinished call, an error
	// message or two nils.
	if (!PushCurrentKey(iterator, L, table) || lua_pcall(L, 2, 2, 0) != 0 || lua_isnil(L, -2))
	{
		lua_settop(L, top);
		return false;
	}
	return true;
}

// Overwrites the value under the iterator's key. Assigning to a present key does not disturb
// lua_next, so the iterator can step on afterwards. Null text or NaN is refused and the old value
// stays.
template <typename Value>
void SetCurrent(Vyr_LuaTableMapIterator* iterator, const Value& value)
{
	if (!IsUsable(iterator) || iterator->isAtEnd || !IsSupportedType(iterator->keyType))
	{
		return;
	}
	lua_State* L = iterator->map->state;
	TableScope scope(L, iterator->reference);
	if (!PushCurrentKey(iterator, L, scope.Table()) || !value.Push(L))
	{
		return;
	}
	lua_rawset(L, scope.Table());
	// Reads the entry back, so that the iterator's value text points at Lua's string and not into
	// the caller's buffer.
	Vyr_LuaTableMapIteratorRefresh(iterator);
}

template <typename Key>
Vyr_LuaTableMapIterator FindEntry(Vyr_LuaTableMap* map, const Key& key)
{
	Vyr_LuaTableMapIterator iterator = NotFound(map);
	if (!IsValid(map))
	{
		return iterator;
	}
	lua_State* L = map->state;
	TableScope scope(L, map->reference);
	if (!key.Push(L))
	{
		return iterator;
	}
	// lua_rawget replaces the key on top with the value. Looking up a copy leaves the key at -2
	// and the value at -1, as StandOn expects.
	lua_pushvalue(L, -1);
	lua_rawget(L, scope.Table());
	if (lua_isnil(L, -1))
	{
		// The reference is still LUA_NOREF here, so a failed search is invalid and not merely at
		// the end.
		return iterator;
	}
	iterator.reference = map->reference;
	StandOn(&iterator, L, true);
	return iterator;
}

} // namespace

Vyr_LuaTableMap* Vyr_LuaTableMapCreate()
{
	return NewPrivateMap(nullptr, nullptr, 0, 0);
}

Vyr_LuaTableMap* Vyr_LuaTableMapCreateWithAllocator(lua_Alloc allocator, void* allocatorData)
{
	return NewPrivateMap(allocator, allocatorData, 0, 0);
}

// The sizes only save the table from growing step by step; more entries than that still fit.
Vyr_LuaTableMap* Vyr_LuaTableMapCreateWithSizes(int arraySize, int hashSize)
{
	return NewPrivateMap(nullptr, nullptr, arraySize, hashSize);
}

Vyr_LuaTableMap* Vyr_LuaTableMapCreateWithAllocatorAndSizes(
	lua_Alloc allocator, void* allocatorData, int arraySize, int hashSize)
{
	return NewPrivateMap(allocator, allocatorData, arraySize, hashSize);
}

// The state stays the caller's. Release this map with Vyr_LuaTableMapFreeShare, as
// Vyr_LuaTableMapFree would close the whole state.
Vyr_LuaTableMap* Vyr_LuaTableMapCreateInState(lua_State* L)
{
	return L ? NewMap(L, nullptr, nullptr, 0, 0) : nullptr;
}

// Shares the state and the allocator, not the entries: the new map starts with an empty table and
// a reference of its own.
Vyr_LuaTableMap* Vyr_LuaTableMapCreateShare(Vyr_LuaTableMap* map)
{
	return IsValid(map) ? NewMap(map->state, map->allocator, map->allocatorData, 0, 0) : nullptr;
}

// Meant for a map that owns its state. Closing the state frees the tables of its shares too, so
// they must be released first, while their state pointer still works.
void Vyr_LuaTableMapFree(Vyr_LuaTableMap* map)
{
	if (!map)
	{
		return;
	}
	if (map->state)
	{
		lua_close(map->state);
	}
	// The handle was allocated outside the state, so lua_close does not free it.
	FreeHandle(map);
}

// Gives back just this map's table and leaves the state open for its other users. The full
// collection frees the table's memory now instead of in some later cycle, and its cost grows with
// everything the state holds.
void Vyr_LuaTableMapFreeShare(Vyr_LuaTableMap* map)
{
	if (!map)
	{
		return;
	}
	if (map->state)
	{
		luaL_unref(map->state, LUA_REGISTRYINDEX, map->reference);
		lua_gc(map->state, LUA_GCCOLLECT, 0);
	}
	FreeHandle(map);
}

const char* Vyr_LuaTableMapSetStringByString(Vyr_LuaTableMap* map, const char* key, const char* value)
{
	return SetEntry(map, TextOf(key), TextOf(value));
}

// The lengths let text hold zero bytes: a three-byte key with a zero in the middle is kept whole,
// while the form without lengths would stop at the first byte.
const char* Vyr_LuaTableMapSetStringLengthByStringLength(
	Vyr_LuaTableMap* map, const char* key, size_t keyLength, const char* value, size_t valueLength)
{
	return SetEntry(map, Text{key, keyLength}, Text{value, valueLength});
}

// A null value is stored as a null light userdata, which is not nil: the entry exists, although
// reading its pointer gives null.
const char* Vyr_LuaTableMapSetPointerByString(Vyr_LuaTableMap* map, const char* key, const void* value)
{
	return SetEntry(map, TextOf(key), Pointer{value});
}

const char* Vyr_LuaTableMapSetNumberByString(Vyr_LuaTableMap* map, const char* key, lua_Number value)
{
	return SetEntry(map, TextOf(key), Number{value});
}

const char* Vyr_LuaTableMapSetIntegerByString(Vyr_LuaTableMap* map, const char* key, lua_Integer value)
{
	return SetEntry(map, TextOf(key), Integer{value});
}

const char* Vyr_LuaTableMapSetPointerByStringLength(
	Vyr_LuaTableMap* map, const char* key, size_t keyLength, const void* value)
{
	return SetEntry(map, Text{key, keyLength}, Pointer{value});
}

const char* Vyr_LuaTableMapSetNumberByStringLength(
	Vyr_LuaTableMap* map, const char* key, size_t keyLength, lua_Number value)
{
	return SetEntry(map, Text{key, keyLength}, Number{value});
}

const char* Vyr_LuaTableMapSetIntegerByStringLength(
	Vyr_LuaTableMap* map, const char* key, size_t keyLength, lua_Integer value)
{
	return SetEntry(map, Text{key, keyLength}, Integer{value});
}

// The generated setters return nothing, since only a string key has a Lua text to hand back.
// MakeKey is an expression that uses the generated function's parameter key.
#define VYR_LUA_TABLE_MAP_SETTERS_BY(KeyName, KeyType, MakeKey) \
	void Vyr_LuaTableMapSetStringBy##KeyName(Vyr_LuaTableMap* map, KeyType key, const char* value) \
	{ \
		SetEntry(map, MakeKey, TextOf(value)); \
	} \
	void Vyr_LuaTableMapSetStringLengthBy##KeyName( \
		Vyr_LuaTableMap* map, KeyType key, const char* value, size_t valueLength) \
	{ \
		SetEntry(map, MakeKey, Text{value, valueLength}); \
	} \
	void Vyr_LuaTableMapSetPointerBy##KeyName(Vyr_LuaTableMap* map, KeyType key, const void* value) \
	{ \
		SetEntry(map, MakeKey, Pointer{value}); \
	} \
	void Vyr_LuaTableMapSetNumberBy##KeyName(Vyr_LuaTableMap* map, KeyType key, lua_Number value) \
	{ \
		SetEntry(map, MakeKey, Number{value}); \
	} \
	void Vyr_LuaTableMapSetIntegerBy##KeyName(Vyr_LuaTableMap* map, KeyType key, lua_Integer value) \
	{ \
		SetEntry(map, MakeKey, Integer{value}); \
	}
// Number and integer keys meet in the same entries: a value set by integer 3 is found by number
// 3.0. A NaN key stores nothing.
VYR_LUA_TABLE_MAP_SETTERS_BY(Pointer, const void*, Pointer{key})
VYR_LUA_TABLE_MAP_SETTERS_BY(Number, lua_Number, Number{key})
VYR_LUA_TABLE_MAP_SETTERS_BY(Integer, lua_Integer, Integer{key})
#undef VYR_LUA_TABLE_MAP_SETTERS_BY

#define VYR_LUA_TABLE_MAP_KEYED_BY(KeyName, MakeKey, ...) \
	const char* Vyr_LuaTableMapGetStringBy##KeyName(Vyr_LuaTableMap* map, __VA_ARGS__) \
	{ \
		return WithValue(map, MakeKey, [](lua_State* L) { return StringValue(L, nullptr); }); \
	} \
	const char* Vyr_LuaTableMapGetStringLengthBy##KeyName(Vyr_LuaTableMap* map, __VA_ARGS__, size_t* valueLength) \
	{ \
		return WithValue(map, MakeKey, [valueLength](lua_State* L) { return StringValue(L, valueLength); }); \
	} \
	void* Vyr_LuaTableMapGetPointerBy##KeyName(Vyr_LuaTableMap* map, __VA_ARGS__) \
	{ \
		return WithValue(map, MakeKey, PointerValue); \
	} \
	lua_Number Vyr_LuaTableMapGetNumberBy##KeyName(Vyr_LuaTableMap* map, __VA_ARGS__) \
	{ \
		return WithValue(map, MakeKey, NumberValue); \
	} \
	lua_Integer Vyr_LuaTableMapGetIntegerBy##KeyName(Vyr_LuaTableMap* map, __VA_ARGS__) \
	{ \
		return WithValue(map, MakeKey, IntegerValue); \
	} \
	void Vyr_LuaTableMapRemove##KeyName(Vyr_LuaTableMap* map, __VA_ARGS__) \
	{ \
		SetEntry(map, MakeKey, Nil{}); \
	} \
	bool Vyr_LuaTableMapHas##KeyName(Vyr_LuaTableMap* map, __VA_ARGS__) \
	{ \
		return WithValue(map, MakeKey, [](lua_State* L) { return L && !lua_isnil(L, -1); }); \
	} \
	Vyr_LuaTableMapIterator Vyr_LuaTableMapFind##KeyName(Vyr_LuaTableMap* map, __VA_ARGS__) \
	{ \
		return FindEntry(map, MakeKey); \
	}
VYR_LUA_TABLE_MAP_KEYED_BY(String, TextOf(key), const char* key)
VYR_LUA_TABLE_MAP_KEYED_BY(StringLength, (Text{key, keyLength}), const char* key, size_t keyLength)
VYR_LUA_TABLE_MAP_KEYED_BY(Pointer, Pointer{key}, const void* key)
VYR_LUA_TABLE_MAP_KEYED_BY(Number, Number{key}, lua_Number key)
VYR_LUA_TABLE_MAP_KEYED_BY(Integer, Integer{key}, lua_Integer key)
#undef VYR_LUA_TABLE_MAP_KEYED_BY

void Vyr_LuaTableMapClear(Vyr_LuaTableMap* map)
{
	if (!IsValid(map))
	{
		return;
	}
	// Empties the table but keeps it, along with the room it has grown to, which suits a map that
	// is filled again.
	lua_State* L = map->state;
	TableScope scope(L, map->reference);
	// Assigning nil to present keys is allowed during a walk.
	lua_pushnil(L);
	while (lua_next(L, scope.Table()))
	{
		lua_pop(L, 1);
		// lua_rawset uses up this copy and the nil; the key below it stays for the next lua_next.
		lua_pushvalue(L, -1);
		lua_pushnil(L);
		lua_rawset(L, scope.Table());
	}
}

void Vyr_LuaTableMapReset(Vyr_LuaTableMap* map)
{
	if (!IsValid(map))
	{
		return;
	}
	// Puts a new table under the same reference number, so the handle stays valid. The old table
	// then has no anchor here, and the full collection can free it with its entries.
	lua_newtable(map->state);
	lua_rawseti(map->state, LUA_REGISTRYINDEX, map->reference);
	lua_gc(map->state, LUA_GCCOLLECT, 0);
}

bool Vyr_LuaTableMapIsEmpty(Vyr_LuaTableMap* map)
{
	if (!IsValid(map))
	{
		return true;
	}
	TableScope scope(map->state, map->reference);
	lua_pushnil(map->state);
	// One step is enough to tell, and the scope drops the key and value it may have pushed.
	return lua_next(map->state, scope.Table()) == 0;
}

// Lua keeps no entry count for a table, so each call walks the whole of it.
size_t Vyr_LuaTableMapCount(Vyr_LuaTableMap* map)
{
	return Walk(map, [](lua_State*, size_t) {});
}

// Returns the number of entries, not of slots filled: with 5 entries and capacity 3 it writes 3
// and returns 5, and with null keys it only counts. The order is that of lua_next.
size_t Vyr_LuaTableMapCopyKeysString(Vyr_LuaTableMap* map, const char** keys, size_t capacity)
{
	return Walk(map,
		[&](lua_State* L, size_t index)
		{
			if (keys && index < capacity)
			{
				// A key of another kind takes its slot as null. Converting a number key here would
				// change the key Walk continues from.
				keys[index] = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : nullptr;
			}
		});
}

size_t Vyr_LuaTableMapCopyKeysPointer(Vyr_LuaTableMap* map, void** keys, size_t capacity)
{
	return Walk(map,
		[&](lua_State* L, size_t index)
		{
			if (keys && index < capacity)
			{
				// PointerValue reads the top of the stack, so the key is copied there and popped
				// again before Walk removes the value.
				lua_pushvalue(L, -2);
				keys[index] = PointerValue(L);
				lua_pop(L, 1);
			}
		});
}

// A key that is not a number gives 0, which looks the same as the key 0.
size_t Vyr_LuaTableMapCopyKeysNumber(Vyr_LuaTableMap* map, lua_Number* keys, size_t capacity)
{
	return Walk(map,
		[&](lua_State* L, size_t index)
		{
			if (keys && index < capacity)
			{
				keys[index] = lua_type(L, -2) == LUA_TNUMBER ? lua_tonumber(L, -2) : 0;
			}
		});
}

size_t Vyr_LuaTableMapCopyKeysInteger(Vyr_LuaTableMap* map, lua_Integer* keys, size_t capacity)
{
	return Walk(map,
		[&](lua_State* L, size_t index)
		{
			if (keys && index < capacity)
			{
				keys[index] = lua_type(L, -2) == LUA_TNUMBER ? lua_tointeger(L, -2) : 0;
			}
		});
}

// Starts on the first entry itself, so use that entry before calling Vyr_LuaTableMapIteratorNext.
// An empty valid map gives an iterator at the end that is not invalid; an invalid map gives one
// that is both.
Vyr_LuaTableMapIterator Vyr_LuaTableMapBegin(Vyr_LuaTableMap* map)
{
	if (!IsValid(map))
	{
		return NotFound(map);
	}
	Vyr_LuaTableMapIterator iterator = NotFound(map);
	iterator.reference = map->reference;
	lua_State* L = map->state;
	TableScope scope(L, map->reference);
	lua_pushnil(L);
	StandOn(&iterator, L, lua_next(L, scope.Table()) != 0);
	return iterator;
}

bool Vyr_LuaTableMapIteratorIsInvalid(const Vyr_LuaTableMapIterator* iterator)
{
	return !iterator || iterator->reference == LUA_NOREF;
}

bool Vyr_LuaTableMapIteratorIsAtEnd(const Vyr_LuaTableMapIterator* iterator)
{
	return !iterator || iterator->isAtEnd;
}

bool Vyr_LuaTableMapIteratorNext(Vyr_LuaTableMapIterator* iterator)
{
	if (!IsUsable(iterator))
	{
		return false;
	}
	// After a removal the iterator already stands on the following entry. In a walk over a, b, c,
	// removing b moves it to c, and this call only clears the flag, so c is not skipped.
	if (iterator->isPending)
	{
		iterator->isPending = false;
		return !iterator->isAtEnd;
	}
	if (iterator->isAtEnd)
	{
		return false;
	}
	lua_State* L = iterator->map->state;
	TableScope scope(L, iterator->reference);
	// StandOn must read the entry before the scope ends, as the key and value are still on the
	// stack.
	StandOn(iterator, L, PushFollowing(iterator, L, scope.Table()));
	return !iterator->isAtEnd;
}

void Vyr_LuaTableMapIteratorRemoveCurrent(Vyr_LuaTableMapIterator* iterator)
{
	if (!IsUsable(iterator) || iterator->isAtEnd)
	{
		return;
	}
	lua_State* L = iterator->map->state;
	TableScope scope(L, iterator->reference);
	// The following entry is looked up while the current key is still in the table, since lua_next
	// needs a present key to continue from.
	const bool hasFollowing = PushFollowing(iterator, L, scope.Table());
	if (!PushCurrentKey(iterator, L, scope.Table()))
	{
		return;
	}
	lua_pushnil(L);
	// Takes the current key and the nil off the stack, which brings the following key and value
	// back to -2 and -1 for StandOn.
	lua_rawset(L, scope.Table());
	StandOn(iterator, L, hasFollowing);
	iterator->isPending = true;
}

void Vyr_LuaTableMapIteratorRefresh(Vyr_LuaTableMapIterator* iterator)
{
	if (!IsUsable(iterator) || iterator->isAtEnd)
	{
		return;
	}
	lua_State* L = iterator->map->state;
	TableScope scope(L, iterator->reference);
	if (!PushCurrentKey(iterator, L, scope.Table()))
	{
		return;
	}
	// If a string, number or light userdata key has left the table, the lookup gives nil: the
	// iterator stays on that key, and its value getters answer null or 0.
	lua_pushvalue(L, -1);
	lua_rawget(L, scope.Table());
	StandOn(iterator, L, true);
}

bool Vyr_LuaTableMapIteratorEqual(const Vyr_LuaTableMapIterator* a, const Vyr_LuaTableMapIterator* b)
{
	if (!a || !b)
	{
		return !a && !b;
	}
	// A failed search has LUA_NOREF while a finished walk keeps the map's reference, so these two
	// differ although both are at the end.
	if (a->map != b->map || a->reference != b->reference)
	{
		return false;
	}
	if (a->isAtEnd || b->isAtEnd)
	{
		return a->isAtEnd && b->isAtEnd;
	}
	if (a->keyType != b->keyType)
	{
		return false;
	}
	switch (a->keyType)
	{
	case LUA_TLIGHTUSERDATA:
	case LUA_TUSERDATA:
		return a->key.pointer == b->key.pointer;
	case LUA_TNUMBER:
		return a->key.number == b->key.number;
	case LUA_TSTRING:
		// Comparing the lengths first keeps memcmp inside both texts, and zero bytes within them
		// count.
		return a->key.length == b->key.length && std::memcmp(a->keyText, b->keyText, a->key.length) == 0;
	default:
		return false;
	}
}

int Vyr_LuaTableMapIteratorGetKeyType(const Vyr_LuaTableMapIterator* iterator)
{
	return iterator && !iterator->isAtEnd ? iterator->keyType : kNoType;
}

int Vyr_LuaTableMapIteratorGetValueType(const Vyr_LuaTableMapIterator* iterator)
{
	return iterator && !iterator->isAtEnd ? iterator->valueType : kNoType;
}

const char* Vyr_LuaTableMapIteratorGetKeyString(const Vyr_LuaTableMapIterator* iterator)
{
	return Vyr_LuaTableMapIteratorGetKeyStringLength(iterator, nullptr);
}

// The length is set whenever a place for it is given, to 0 without a string key, so it can be read
// before the result is tested. The text belongs to Lua.
const char* Vyr_LuaTableMapIteratorGetKeyStringLength(const Vyr_LuaTableMapIterator* iterator, size_t* length)
{
	const bool isString = Vyr_LuaTableMapIteratorGetKeyType(iterator) == LUA_TSTRING;
	if (length)
	{
		*length = isString ? iterator->key.length : 0;
	}
	return isString ? iterator->keyText : nullptr;
}

const void* Vyr_LuaTableMapIteratorGetKeyPointer(const Vyr_LuaTableMapIterator* iterator)
{
	const int type = Vyr_LuaTableMapIteratorGetKeyType(iterator);
	return type == LUA_TLIGHTUSERDATA || type == LUA_TUSERDATA ? iterator->key.pointer : nullptr;
}

lua_Number Vyr_LuaTableMapIteratorGetKeyNumber(const Vyr_LuaTableMapIterator* iterator)
{
	// The type getter also answers for a null iterator and for the end, so the key is read only on
	// a real entry.
	return Vyr_LuaTableMapIteratorGetKeyType(iterator) == LUA_TNUMBER ? iterator->key.number : 0;
}

lua_Integer Vyr_LuaTableMapIteratorGetKeyInteger(const Vyr_LuaTableMapIterator* iterator)
{
	// The cast cuts toward zero: key 2.7 gives 2, and a key that is not a number gives 0.
	return static_cast<lua_Integer>(Vyr_LuaTableMapIteratorGetKeyNumber(iterator));
}

const char* Vyr_LuaTableMapIteratorGetString(const Vyr_LuaTableMapIterator* iterator)
{
	return Vyr_LuaTableMapIteratorGetStringLength(iterator, nullptr);
}

const char* Vyr_LuaTableMapIteratorGetStringLength(const Vyr_LuaTableMapIterator* iterator, size_t* length)
{
	const bool isString = Vyr_LuaTableMapIteratorGetValueType(iterator) == LUA_TSTRING;
	if (length)
	{
		*length = isString ? iterator->value.length : 0;
	}
	return isString ? iterator->valueText : nullptr;
}

void* Vyr_LuaTableMapIteratorGetPointer(const Vyr_LuaTableMapIterator* iterator)
{
	return Vyr_LuaTableMapIteratorGetValueType(iterator) == LUA_TLIGHTUSERDATA
		? const_cast<void*>(iterator->value.pointer)
		: nullptr;
}

lua_Number Vyr_LuaTableMapIteratorGetNumber(const Vyr_LuaTableMapIterator* iterator)
{
	return Vyr_LuaTableMapIteratorGetValueType(iterator) == LUA_TNUMBER ? iterator->value.number : 0;
}

lua_Integer Vyr_LuaTableMapIteratorGetInteger(const Vyr_LuaTableMapIterator* iterator)
{
	return static_cast<lua_Integer>(Vyr_LuaTableMapIteratorGetNumber(iterator));
}

// This setter and those below report nothing: a refused value, an iterator at the end or an
// unusable one leaves the table unchanged.
void Vyr_LuaTableMapIteratorSetString(Vyr_LuaTableMapIterator* iterator, const char* value)
{
	SetCurrent(iterator, TextOf(value));
}

void Vyr_LuaTableMapIteratorSetStringLength(Vyr_LuaTableMapIterator* iterator, const char* value, size_t length)
{
	SetCurrent(iterator, Text{value, length});
}

void Vyr_LuaTableMapIteratorSetPointer(Vyr_LuaTableMapIterator* iterator, const void* value)
{
	SetCurrent(iterator, Pointer{value});
}

void Vyr_LuaTableMapIteratorSetNumber(Vyr_LuaTableMapIterator* iterator, lua_Number value)
{
	SetCurrent(iterator, Number{value});
}

void Vyr_LuaTableMapIteratorSetInteger(Vyr_LuaTableMapIterator* iterator, lua_Integer value)
{
	SetCurrent(iterator, Integer{value});
}

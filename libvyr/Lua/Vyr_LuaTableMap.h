// Vyr_LuaTableMap: a dictionary for native code keyed by strings, pointers or numbers,
// stored in a Lua table held by a registry reference. Lua does the hashing, the string
// interning and the collection. Text pointers it returns point into Lua strings and stay
// valid while their entry exists.
#pragma once

#include "lua.h"

#include <cstddef>

struct Vyr_LuaTableMap
{
	lua_State* state;
	lua_Alloc allocator; // for the handle and a private state; null for the C heap
	void* allocatorData;
	int reference; // LUA_NOREF (-2) marks an invalid map
};

// A key or value: a pointer, a number, or the length of a string.
union Vyr_LuaTableMapSlot
{
	const void* pointer;
	lua_Number number;
	size_t length;
};

struct Vyr_LuaTableMapIterator
{
	Vyr_LuaTableMapSlot key;
	const char* keyText;
	Vyr_LuaTableMapSlot value;
	const char* valueText;
	Vyr_LuaTableMap* map;
	int reference;
	int keyType; // Lua type code, -1 for none
	int valueType; // Lua type code, -1 for none
	bool isAtEnd;
	bool isPending; // already on the entry that the next advance must return
};

// Maps with a private state: free them with Vyr_LuaTableMapFree.
Vyr_LuaTableMap* Vyr_LuaTableMapCreate();
Vyr_LuaTableMap* Vyr_LuaTableMapCreateWithAllocator(lua_Alloc allocator, void* allocatorData);
Vyr_LuaTableMap* Vyr_LuaTableMapCreateWithSizes(int arraySize, int hashSize);
Vyr_LuaTableMap* Vyr_LuaTableMapCreateWithAllocatorAndSizes(
	lua_Alloc allocator, void* allocatorData, int arraySize, int hashSize);
// Maps in a state owned elsewhere: free them with Vyr_LuaTableMapFreeShare.
Vyr_LuaTableMap* Vyr_LuaTableMapCreateInState(lua_State* L);
Vyr_LuaTableMap* Vyr_LuaTableMapCreateShare(Vyr_LuaTableMap* map);
void Vyr_LuaTableMapFree(Vyr_LuaTableMap* map);
void Vyr_LuaTableMapFreeShare(Vyr_LuaTableMap* map);

// Setters with a string key return the interned key text (null when nothing was set).
const char* Vyr_LuaTableMapSetStringByString(Vyr_LuaTableMap* map, const char* key, const char* value);
const char* Vyr_LuaTableMapSetStringLengthByStringLength(
	Vyr_LuaTableMap* map, const char* key, size_t keyLength, const char* value, size_t valueLength);
const char* Vyr_LuaTableMapSetPointerByString(Vyr_LuaTableMap* map, const char* key, const void* value);
const char* Vyr_LuaTableMapSetNumberByString(Vyr_LuaTableMap* map, const char* key, lua_Number value);
const char* Vyr_LuaTableMapSetIntegerByString(Vyr_LuaTableMap* map, const char* key, lua_Integer value);
const char* Vyr_LuaTableMapSetPointerByStringLength(
	Vyr_LuaTableMap* map, const char* key, size_t keyLength, const void* value);
const char* Vyr_LuaTableMapSetNumberByStringLength(
	Vyr_LuaTableMap* map, const char* key, size_t keyLength, lua_Number value);
const char* Vyr_LuaTableMapSetIntegerByStringLength(
	Vyr_LuaTableMap* map, const char* key, size_t keyLength, lua_Integer value);

#define VYR_LUA_TABLE_MAP_SETTERS_BY(KeyName, KeyType) \
	void Vyr_LuaTableMapSetStringBy##KeyName(Vyr_LuaTableMap* map, KeyType key, const char* value); \
	void Vyr_LuaTableMapSetStringLengthBy##KeyName( \
		Vyr_LuaTableMap* map, KeyType key, const char* value, size_t valueLength); \
	void Vyr_LuaTableMapSetPointerBy##KeyName(Vyr_LuaTableMap* map, KeyType key, const void* value); \
	void Vyr_LuaTableMapSetNumberBy##KeyName(Vyr_LuaTableMap* map, KeyType key, lua_Number value); \
	void Vyr_LuaTableMapSetIntegerBy##KeyName(Vyr_LuaTableMap* map, KeyType key, lua_Integer value);
VYR_LUA_TABLE_MAP_SETTERS_BY(Pointer, const void*)
VYR_LUA_TABLE_MAP_SETTERS_BY(Number, lua_Number)
VYR_LUA_TABLE_MAP_SETTERS_BY(Integer, lua_Integer)
#undef VYR_LUA_TABLE_MAP_SETTERS_BY

// Getters: a missing entry, or one of another kind, gives null or 0.
#define VYR_LUA_TABLE_MAP_GETTERS_BY(KeyName, ...) \
	const char* Vyr_LuaTableMapGetStringBy##KeyName(Vyr_LuaTableMap* map, __VA_ARGS__); \
	const char* Vyr_LuaTableMapGetStringLengthBy##KeyName(Vyr_LuaTableMap* map, __VA_ARGS__, size_t* valueLength); \
	void* Vyr_LuaTableMapGetPointerBy##KeyName(Vyr_LuaTableMap* map, __VA_ARGS__); \
	lua_Number Vyr_LuaTableMapGetNumberBy##KeyName(Vyr_LuaTableMap* map, __VA_ARGS__); \
	lua_Integer Vyr_LuaTableMapGetIntegerBy##KeyName(Vyr_LuaTableMap* map, __VA_ARGS__);
VYR_LUA_TABLE_MAP_GETTERS_BY(String, const char* key)
VYR_LUA_TABLE_MAP_GETTERS_BY(StringLength, const char* key, size_t keyLength)
VYR_LUA_TABLE_MAP_GETTERS_BY(Pointer, const void* key)
VYR_LUA_TABLE_MAP_GETTERS_BY(Number, lua_Number key)
VYR_LUA_TABLE_MAP_GETTERS_BY(Integer, lua_Integer key)
#undef VYR_LUA_TABLE_MAP_GETTERS_BY

#define VYR_LUA_TABLE_MAP_KEY_OPERATIONS(KeyName, ...) \
	void Vyr_LuaTableMapRemove##KeyName(Vyr_LuaTableMap* map, __VA_ARGS__); \
	bool Vyr_LuaTableMapHas##KeyName(Vyr_LuaTableMap* map, __VA_ARGS__); \
	Vyr_LuaTableMapIterator Vyr_LuaTableMapFind##KeyName(Vyr_LuaTableMap* map, __VA_ARGS__);
VYR_LUA_TABLE_MAP_KEY_OPERATIONS(String, const char* key)
VYR_LUA_TABLE_MAP_KEY_OPERATIONS(StringLength, const char* key, size_t keyLength)
VYR_LUA_TABLE_MAP_KEY_OPERATIONS(Pointer, const void* key)
VYR_LUA_TABLE_MAP_KEY_OPERATIONS(Number, lua_Number key)
VYR_LUA_TABLE_MAP_KEY_OPERATIONS(Integer, lua_Integer key)
#undef VYR_LUA_TABLE_MAP_KEY_OPERATIONS

void Vyr_LuaTableMapClear(Vyr_LuaTableMap* map);
// Replaces the table by a new empty one under the same reference.
void Vyr_LuaTableMapReset(Vyr_LuaTableMap* map);
bool Vyr_LuaTableMapIsEmpty(Vyr_LuaTableMap* map);
size_t Vyr_LuaTableMapCount(Vyr_LuaTableMap* map);
// Write up to capacity keys in walk order (null or 0 for a key of another kind) and
// return the number of entries.
size_t Vyr_LuaTableMapCopyKeysString(Vyr_LuaTableMap* map, const char** keys, size_t capacity);
size_t Vyr_LuaTableMapCopyKeysPointer(Vyr_LuaTableMap* map, void** keys, size_t capacity);
size_t Vyr_LuaTableMapCopyKeysNumber(Vyr_LuaTableMap* map, lua_Number* keys, size_t capacity);
size_t Vyr_LuaTableMapCopyKeysInteger(Vyr_LuaTableMap* map, lua_Integer* keys, size_t capacity);

Vyr_LuaTableMapIterator Vyr_LuaTableMapBegin(Vyr_LuaTableMap* map);
bool Vyr_LuaTableMapIteratorIsInvalid(const Vyr_LuaTableMapIterator* iterator);
bool Vyr_LuaTableMapIteratorIsAtEnd(const Vyr_LuaTableMapIterator* iterator);
// Advances in the table's walk order; true while it stands on an entry.
bool Vyr_LuaTableMapIteratorNext(Vyr_LuaTableMapIterator* iterator);
// Removes the current entry and stands on the following one, which the next advance returns.
void Vyr_LuaTableMapIteratorRemoveCurrent(Vyr_LuaTableMapIterator* iterator);
// Re-reads the value of the current key.
void Vyr_LuaTableMapIteratorRefresh(Vyr_LuaTableMapIterator* iterator);
bool Vyr_LuaTableMapIteratorEqual(const Vyr_LuaTableMapIterator* a, const Vyr_LuaTableMapIterator* b);

int Vyr_LuaTableMapIteratorGetKeyType(const Vyr_LuaTableMapIterator* iterator);
int Vyr_LuaTableMapIteratorGetValueType(const Vyr_LuaTableMapIterator* iterator);
const char* Vyr_LuaTableMapIteratorGetKeyString(const Vyr_LuaTableMapIterator* iterator);
const char* Vyr_LuaTableMapIteratorGetKeyStringLength(const Vyr_LuaTableMapIterator* iterator, size_t* length);
const void* Vyr_LuaTableMapIteratorGetKeyPointer(const Vyr_LuaTableMapIterator* iterator);
lua_Number Vyr_LuaTableMapIteratorGetKeyNumber(const Vyr_LuaTableMapIterator* iterator);
lua_Integer Vyr_LuaTableMapIteratorGetKeyInteger(const Vyr_LuaTableMapIterator* iterator);
const char* Vyr_LuaTableMapIteratorGetString(const Vyr_LuaTableMapIterator* iterator);
const char* Vyr_LuaTableMapIteratorGetStringLength(const Vyr_LuaTableMapIterator* iterator, size_t* length);
// The value when it is a light userdata, else null.
void* Vyr_LuaTableMapIteratorGetPointer(const Vyr_LuaTableMapIterator* iterator);
lua_Number Vyr_LuaTableMapIteratorGetNumber(const Vyr_LuaTableMapIterator* iterator);
lua_Integer Vyr_LuaTableMapIteratorGetInteger(const Vyr_LuaTableMapIterator* iterator);

// Write a value for the current key and update the iterator.
void Vyr_LuaTableMapIteratorSetString(Vyr_LuaTableMapIterator* iterator, const char* value);
void Vyr_LuaTableMapIteratorSetStringLength(Vyr_LuaTableMapIterator* iterator, const char* value, size_t length);
void Vyr_LuaTableMapIteratorSetPointer(Vyr_LuaTableMapIterator* iterator, const void* value);
void Vyr_LuaTableMapIteratorSetNumber(Vyr_LuaTableMapIterator* iterator, lua_Number value);
void Vyr_LuaTableMapIteratorSetInteger(Vyr_LuaTableMapIterator* iterator, lua_Integer value);

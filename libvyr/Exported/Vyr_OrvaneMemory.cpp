// Memory proxies: a userdata whose environment holds [1] the wrapped userdata (when the
// proxy wraps one), [2] a copy of the callback set, [3] an integer and [4] the marker
// that tells proxies from other userdata. Lookup slots keep bound proxies in the registry.

#include "orvane/OrvaneMemory.h"

#include "Core/Vyr_Log.h"
#include "Lua/Vyr_LuaIndexChecks.h"

#include <algorithm>
#include <cstring>

namespace
{

// Lends native code the bytes behind Lua values through a structure of function pointers.
// OrvaneMemoryCreateInterface makes a proxy from a callback set; a value leads to its proxy by a
// "__memory" metafield or, as an encoded light userdata, by a lookup slot, and strings share a
// built-in proxy. OrvaneMemoryAcquireInterface finds the proxy, copies its callbacks, lets
// getObject fill the state words and then installs the working operations. For the encoded route
// the order is create, bind, push the encoding, acquire. Marker, slots and string proxy are kept
// in the Lua registry.
constexpr const char kMarkerKey[] = "DummyMemoryMetatable";
constexpr const char kSlotsKey[] = "MemoryBindLookupSlots";
constexpr const char kStringProxyKey[] = "MemoryStringProxy";

enum EnvironmentEntry
{
	kWrapped = 1,
	kCallbacks = 2,
	kInteger = 3,
	kMarker = 4,
};

// The mask covers bits 0, 1, 14 and 15, of which 0 and 15 must be set. That leaves bits 2 to 13
// for a 12-bit slot id and bits 16 upward for the context.
constexpr uintptr_t kEncodingMask = 0xC003;
constexpr uintptr_t kEncodingBits = 0x8001;

// The marker's address, made on first use when create is set; null otherwise.
const void* Marker(lua_State* L, bool create)
{
	lua_getfield(L, LUA_REGISTRYINDEX, kMarkerKey);
	if (lua_isnil(L, -1) && create)
	{
		lua_pop(L, 1);
		// luaL_newmetatable also stores the table in the registry, which keeps it alive and its
		// address unique.
		luaL_newmetatable(L, kMarkerKey);
	}
	const void* marker = lua_istable(L, -1) ? lua_topointer(L, -1) : nullptr;
	lua_pop(L, 1);
	return marker;
}

bool IsProxy(lua_State* L, int index)
{
	if (lua_type(L, index) != LUA_TUSERDATA)
	{
		return false;
	}
	// Without a marker no proxy has been made in this Lua state yet, so the answer is no.
	const void* marker = Marker(L, false);
	if (!marker)
	{
		return false;
	}
	lua_getfenv(L, index);
	bool result = false;
	if (lua_istable(L, -1))
	{
		lua_rawgeti(L, -1, kMarker);
		// Another userdata may have an environment too, but its entry 4 does not hold this
		// address.
		result = lua_islightuserdata(L, -1) && lua_touserdata(L, -1) == marker;
		lua_pop(L, 1);
	}
	lua_pop(L, 1);
	return result;
}

// Pushes the slot table, made on first use when create is set (else nil when missing).
void PushSlots(lua_State* L, bool create)
{
	lua_getfield(L, LUA_REGISTRYINDEX, kSlotsKey);
	if (lua_isnil(L, -1) && create)
	{
		lua_pop(L, 1);
		lua_createtable(L, 16, 0);
		lua_pushvalue(L, -1);
		lua_setfield(L, LUA_REGISTRYINDEX, kSlotsKey);
	}
}

bool IsBound(lua_State* L, unsigned id)
{
	if (id >= kOrvaneMemoryLookupSlots)
	{
		return false;
	}
	PushSlots(L, false);
	bool bound = false;
	if (lua_istable(L, -1))
	{
		// Ids count from 0 and Lua arrays from 1, so id 0 is entry 1.
		lua_rawgeti(L, -1, int(id) + 1);
		bound = !lua_isnil(L, -1);
		lua_pop(L, 1);
	}
	lua_pop(L, 1);
	return bound;
}

// Pushes a new proxy for a valid set; with a negative data size it wraps the userdata at wrapped.
void PushProxy(lua_State* L, const OrvaneMemoryCallbackSet& callbacks, int wrapped)
{
	const void* marker = Marker(L, true);
	// A negative size gives a block of 0 bytes; that zero size later makes the acquire look for a
	// wrapped userdata.
	lua_newuserdata(L, size_t(std::max(callbacks.dataSize, 0)));
	lua_createtable(L, 4, 0);
	// 0 means nothing to wrap. The index must be absolute, since two values have been pushed by
	// now.
	if (wrapped)
	{
		lua_pushvalue(L, wrapped);
		lua_rawseti(L, -2, kWrapped);
	}
	// The set is copied into a userdata owned by the environment, so the caller's structure need
	// not outlive the call.
	void* copy = lua_newuserdata(L, sizeof(OrvaneMemoryCallbackSet));
	std::memcpy(copy, &callbacks, sizeof(OrvaneMemoryCallbackSet));
	lua_rawseti(L, -2, kCallbacks);
	lua_pushinteger(L, 0);
	lua_rawseti(L, -2, kInteger);
	lua_pushlightuserdata(L, const_cast<void*>(marker));
	lua_rawseti(L, -2, kMarker);
	// Pops the environment and leaves the proxy on top.
	lua_setfenv(L, -2);
}

// Keeps the string's address in word 0 and its length in word 1. The address holds only while the
// string stays reachable, so the caller must keep it so during use.
int GetStringObject(lua_State* L, int index, uintptr_t* state)
{
	size_t length = 0;
	const char* bytes = lua_tolstring(L, index, &length);
	if (!bytes)
	{
		return 0;
	}
	state[0] = reinterpret_cast<uintptr_t>(bytes);
	state[1] = length;
	return 1;
}

const void* GetStringBytes(uintptr_t* state)
{
	return reinterpret_cast<const void*>(state[0]);
}

size_t GetStringLength(uintptr_t* state)
{
	return state[1];
}

void PushStringProxy(lua_State* L)
{
	lua_getfield(L, LUA_REGISTRYINDEX, kStringProxyKey);
	if (!lua_isnil(L, -1))
	{
		return;
	}
	lua_pop(L, 1);
	// The other callbacks stay null, so string memory can be neither written nor resized.
	OrvaneMemoryCallbackSet callbacks = {};
	callbacks.getReadableBytes = GetStringBytes;
	callbacks.getByteCount = GetStringLength;
	callbacks.getObject = GetStringObject;
	PushProxy(L, callbacks, 0);
	// lua_setfield pops one value; the copy keeps the proxy on the stack for the caller.
	lua_pushvalue(L, -1);
	lua_setfield(L, LUA_REGISTRYINDEX, kStringProxyKey);
}

// In this and the following operations, a callback missing from the set turns into null or 0
// instead of a call through a null pointer.
const void* ReadableBytes(OrvaneMemoryInterface* self)
{
	return self->callbacks.getReadableBytes ? self->callbacks.getReadableBytes(self->state) : nullptr;
}

void* WriteableBytes(OrvaneMemoryInterface* self)
{
	return self->callbacks.getWriteableBytes ? self->callbacks.getWriteableBytes(self->state) : nullptr;
}

size_t ByteCount(OrvaneMemoryInterface* self)
{
	return self->callbacks.getByteCount ? self->callbacks.getByteCount(self->state) : 0;
}

int Resize(OrvaneMemoryInterface* self, size_t size, int writable)
{
	return self->callbacks.resize ? self->callbacks.resize(self->state, size, writable) : 0;
}

bool HasAtLeast(OrvaneMemoryInterface* self, size_t size, int writable)
{
	// The resize callback runs only when the memory is too small: with 8 bytes a request for 4
	// passes at once, one for 16 asks for a resize. Its nonzero answer is taken as success without
	// counting again.
	return ByteCount(self) >= size || Resize(self, size, writable);
}

const void* ReadableBytesOfSize(OrvaneMemoryInterface* self, size_t size)
{
	return HasAtLeast(self, size, 0) ? ReadableBytes(self) : nullptr;
}

void* WriteableBytesOfSize(OrvaneMemoryInterface* self, size_t size)
{
	return HasAtLeast(self, size, 1) ? WriteableBytes(self) : nullptr;
}

void CopyBytesTo(OrvaneMemoryInterface* self, void* destination, size_t destinationSize, int keepTail)
{
	if (!destination)
	{
		return;
	}
	size_t count = ByteCount(self);
	// Never reads past the source or writes past the destination: 10 bytes into 4 copies 4.
	size_t n = std::min(count, destinationSize);
	const void* source = n > 0 ? ReadableBytes(self) : nullptr;
	if (source)
	{
		std::memcpy(destination, source, n);
	}
	else
	{
		// Without a readable pointer nothing was copied, so the whole destination counts as tail.
		n = 0;
	}
	// With 3 bytes copied into 8, bytes 3 to 7 are cleared unless the caller wants them kept.
	if (!keepTail && n < destinationSize)
	{
		std::memset(static_cast<char*>(destination) + n, 0, destinationSize - n);
	}
}

uintptr_t Extra1(OrvaneMemoryInterface* self)
{
	return self->callbacks.extra1 ? self->callbacks.extra1(self->state) : 0;
}

uintptr_t Extra2(OrvaneMemoryInterface* self, uintptr_t a, uintptr_t b)
{
	return self->callbacks.extra2 ? self->callbacks.extra2(self->state, a, b) : 0;
}

uintptr_t Extra3(OrvaneMemoryInterface* self, uintptr_t a, uintptr_t b)
{
	return self->callbacks.extra3 ? self->callbacks.extra3(self->state, a, b) : 0;
}

// These replacements fill a structure that was not acquired, so that calls through its pointers
// get null or 0.
const void* NoReadableBytes(OrvaneMemoryInterface*)
{
	return nullptr;
}
const void* NoReadableBytesOfSize(OrvaneMemoryInterface*, size_t)
{
	return nullptr;
}
// Unlike CopyBytesTo this leaves the destination untouched and clears no tail.
void NoCopy(OrvaneMemoryInterface*, void*, size_t, int)
{
}
void* NoWriteableBytes(OrvaneMemoryInterface*)
{
	return nullptr;
}
void* NoWriteableBytesOfSize(OrvaneMemoryInterface*, size_t)
{
	return nullptr;
}
int NoResize(OrvaneMemoryInterface*, size_t, int)
{
	return 0;
}
size_t NoByteCount(OrvaneMemoryInterface*)
{
	return 0;
}
uintptr_t NoExtra1(OrvaneMemoryInterface*)
{
	return 0;
}
uintptr_t NoExtra(OrvaneMemoryInterface*, uintptr_t, uintptr_t)
{
	return 0;
}

void SetHarmless(OrvaneMemoryInterface* memory)
{
	// The clearing also wipes callbacks and state, so it must come before the pointers are set.
	std::memset(memory, 0, sizeof(*memory));
	memory->getReadableBytes = NoReadableBytes;
	memory->getReadableBytesOfSize = NoReadableBytesOfSize;
	memory->copyBytesTo = NoCopy;
	memory->getWriteableBytes = NoWriteableBytes;
	memory->getWriteableBytesOfSize = NoWriteableBytesOfSize;
	memory->resize = NoResize;
	memory->getByteCount = NoByteCount;
	memory->extra1 = NoExtra1;
	memory->extra2 = NoExtra;
	memory->extra3 = NoExtra;
}

void SetOperations(OrvaneMemoryInterface* memory)
{
	memory->getReadableBytes = ReadableBytes;
	memory->getReadableBytesOfSize = ReadableBytesOfSize;
	memory->copyBytesTo = CopyBytesTo;
	memory->getWriteableBytes = WriteableBytes;
	memory->getWriteableBytesOfSize = WriteableBytesOfSize;
	memory->resize = Resize;
	memory->getByteCount = ByteCount;
	memory->extra1 = Extra1;
	memory->extra2 = Extra2;
	memory->extra3 = Extra3;
}

// Pushes the proxy that lends the memory of the value at index and sets the state words
// that tell the proxy how it was reached; pushes nothing and answers false when none does.
bool PushProxyFor(lua_State* L, int index, uintptr_t* state)
{
	if (lua_islightuserdata(L, index))
	{
		uintptr_t value = reinterpret_cast<uintptr_t>(lua_touserdata(L, index));
		unsigned id = unsigned((value >> 2) & 0xFFF);
		// Some other light userdata could match the bit pattern by chance, so the id must also
		// name a bound slot.
		if ((value & kEncodingMask) != kEncodingBits || !IsBound(L, id))
		{
			return false;
		}
		PushSlots(L, false);
		lua_rawgeti(L, -1, int(id) + 1);
		lua_remove(L, -2);
		// Word 0 tells getObject the route: 1 for a lookup slot, with id and context in the next
		// two words, and 0 for a metafield.
		state[0] = 1;
		state[1] = id;
		state[2] = (value >> 16) & 0xFFFFFFFFu;
		return true;
	}
	if (lua_type(L, index) == LUA_TSTRING)
	{
		PushStringProxy(L);
		return true;
	}
	// Nothing is pushed when the field is missing, so the pop below is needed only for a field
	// that is not a proxy.
	if (luaL_getmetafield(L, index, "__memory"))
	{
		if (IsProxy(L, -1))
		{
			state[0] = 0;
			return true;
		}
		lua_pop(L, 1);
	}
	return false;
}

bool IsValidCallbackSet(lua_State* L, const OrvaneMemoryCallbackSet* callbacks)
{
	if (!callbacks)
	{
		return false;
	}
	if (!callbacks->getReadableBytes && !callbacks->getWriteableBytes)
	{
		Vyr_Log("WARNING: Interface must have either `getReadableBytes()` or `getWriteableBytes()` callback (or both)\n");
		return false;
	}
	if (!callbacks->getByteCount)
	{
		Vyr_Log("WARNING: Interface must have `getByteCount()` callback\n");
		return false;
	}
	// The acquire calls getObject without a null test, so a set lacking it is refused here.
	if (!callbacks->getObject)
	{
		Vyr_Log("WARNING: Interface must have `getObject()`\n");
		return false;
	}
	// A negative size means "wrap the userdata on top", which therefore has to be there.
	if (callbacks->dataSize < 0 && lua_type(L, -1) != LUA_TUSERDATA)
	{
		Vyr_Log("WARNING: `dataSize` < 0 but item on top of stack is not a userdata\n");
		return false;
	}
	return true;
}

} // namespace

extern "C"
{
	int OrvaneMemoryCreateInterface(lua_State* L, const OrvaneMemoryCallbackSet* callbacks)
	{
		if (!L || !IsValidCallbackSet(L, callbacks))
		{
			return 0;
		}
		if (callbacks->dataSize < 0)
		{
			int wrapped = lua_gettop(L);
			PushProxy(L, *callbacks, wrapped);
			// The proxy takes the place of the userdata it wraps, so the height is unchanged; the
			// environment keeps the wrapped one alive. Without wrapping, the stack grows by one.
			lua_replace(L, wrapped);
		}
		else
		{
			PushProxy(L, *callbacks, 0);
		}
		return 1;
	}

	int OrvaneMemoryBindLookupSlot(lua_State* L, unsigned short* id)
	{
		if (!L || !id)
		{
			return 0;
		}
		if (lua_gettop(L) < 1 || !IsProxy(L, -1))
		{
			Vyr_Log("WARNING: Expected memory proxy on top of stack\n");
			return 0;
		}
		PushSlots(L, true);
		// The length n is a border, meaning entry n + 1 is nil, so no bound slot is overwritten.
		// With entries 1 to 3 filled, the proxy goes to entry 4 and gets id 3.
		size_t n = lua_objlen(L, -1);
		if (n >= kOrvaneMemoryLookupSlots)
		{
			Vyr_Log("WARNING: Lookup slots all bound\n");
			lua_pop(L, 2);
			return 0;
		}
		lua_pushvalue(L, -2);
		lua_rawseti(L, -2, int(n) + 1);
		// Removes the slot table and the proxy, which the slot now keeps alive. A value that is
		// not a proxy is left on the stack by the check above.
		lua_pop(L, 2);
		*id = static_cast<unsigned short>(n);
		return 1;
	}

	int OrvaneMemoryReleaseLookupSlot(lua_State* L, unsigned short id)
	{
		if (!L)
		{
			return 0;
		}
		if (!IsBound(L, id))
		{
			Vyr_Log("WARNING: Attempt to release lookup slot %u, but not bound\n", unsigned(id));
			return 0;
		}
		PushSlots(L, false);
		lua_pushnil(L);
		// Encodings pushed earlier for this id stop resolving while the slot is empty, and resolve
		// to the new proxy once it is bound again.
		lua_rawseti(L, -2, int(id) + 1);
		lua_pop(L, 1);
		return 1;
	}

	int OrvaneMemoryPushLookupEncoding(lua_State* L, unsigned short id, unsigned context)
	{
		if (!L)
		{
			return 0;
		}
		if (!IsBound(L, id))
		{
			Vyr_Log("WARNING: Attempt to push lookup encoding (context = %u), but id = %u not bound\n", context, unsigned(id));
			return 0;
		}
		// For id 5 and context 7 this is 0x8001 | 0x14 | 0x70000 = 0x78015. PushProxyFor shifts it
		// right by 2 and masks to get 5, and by 16 to get 7.
		uintptr_t value = kEncodingBits | (uintptr_t(id) << 2) | (uintptr_t(context) << 16);
		lua_pushlightuserdata(L, reinterpret_cast<void*>(value));
		return 1;
	}

	int OrvaneMemoryAcquireInterface(lua_State* L, int index, OrvaneMemoryInterface* memoryInterface)
	{
		if (!memoryInterface)
		{
			return 0;
		}
		// Done before the other checks, so that the structure can be called through even when the
		// acquire fails. It also zeroes the state words that PushProxyFor leaves unset.
		SetHarmless(memoryInterface);
		if (!L || !Vyr::IsStackIndex(L, index))
		{
			return 0;
		}
		index = OrvaneLuaNormalize(L, index);
		int top = lua_gettop(L);
		uintptr_t* state = memoryInterface->state;
		if (!PushProxyFor(L, index, state))
		{
			lua_settop(L, top);
			return 0;
		}
		int proxy = lua_gettop(L);
		lua_getfenv(L, proxy);
		int environment = lua_gettop(L);
		lua_rawgeti(L, environment, kCallbacks);
		std::memcpy(&memoryInterface->callbacks, lua_touserdata(L, -1), sizeof(OrvaneMemoryCallbackSet));
		lua_rawgeti(L, environment, kInteger);
		uintptr_t integer = uintptr_t(lua_tointeger(L, -1));
		void* data = lua_touserdata(L, proxy);
		size_t dataSize = lua_objlen(L, proxy);
		// A proxy without bytes of its own lends those of the userdata it wraps; if it wraps none,
		// the size stays 0.
		if (dataSize == 0)
		{
			lua_rawgeti(L, environment, kWrapped);
			if (lua_type(L, -1) == LUA_TUSERDATA)
			{
				data = lua_touserdata(L, -1);
				dataSize = lua_objlen(L, -1);
			}
		}
		lua_settop(L, top);
		state[8] = 0;
		// Words 16 to 18 give the callbacks the data block, its size and the proxy's integer, and
		// must be set before getObject runs. The block stays valid only while its userdata is
		// reachable.
		state[16] = reinterpret_cast<uintptr_t>(data);
		state[17] = dataSize;
		state[18] = integer;
		if (!memoryInterface->callbacks.getObject(L, index, state))
		{
			Vyr_Log("WARNING: Failed to get object memory\n");
			lua_settop(L, top);
			// getObject may have filled part of the state before failing; this wipes it together
			// with the callbacks.
			SetHarmless(memoryInterface);
			return 0;
		}
		// Drops whatever getObject pushed, so memory it lends must be kept alive by something
		// other than those values.
		lua_settop(L, top);
		// The working operations are installed last, once getObject has filled the state they
		// read.
		SetOperations(memoryInterface);
		return 1;
	}

} // extern "C"

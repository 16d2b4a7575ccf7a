// OrvaneMemory*: proxies, lookup slots and their encoding, and the acquired operations.

#include "ExportedFixture.h"

#include "orvane/OrvaneMemory.h"

#include <cstring>

namespace VyrTest
{
namespace
{

using ExportedMemory = ExportedTest;

// An object of 4 bytes held in the proxy's own data block (state word 16).
const void* BlockBytes(uintptr_t* state)
{
	return reinterpret_cast<const void*>(state[16]);
}
size_t FourBytes(uintptr_t*)
{
	return 4;
}
int AcceptObject(lua_State*, int, uintptr_t*)
{
	// Success without touching the state words, so the tests see what the library itself put
	// there.
	return 1;
}
int RefuseObject(lua_State*, int, uintptr_t*)
{
	// Answering 0 makes the acquisition fail, even though the proxy itself is valid.
	return 0;
}

// A set that passes validation, with the callbacks not named here left null. A dataSize of 0 or
// more asks for a block of that many bytes inside the proxy, while -1 wraps the userdata on top of
// the stack.
OrvaneMemoryCallbackSet BlockCallbacks(int dataSize)
{
	OrvaneMemoryCallbackSet callbacks = {};
	callbacks.getReadableBytes = BlockBytes;
	callbacks.getByteCount = FourBytes;
	callbacks.getObject = AcceptObject;
	callbacks.dataSize = dataSize;
	return callbacks;
}

// Filled with 0xAB rather than zeros, so that a field the acquisition forgets to set cannot pass
// for a null pointer or a zero word.
OrvaneMemoryInterface NewInterface()
{
	OrvaneMemoryInterface memory;
	std::memset(&memory, 0xAB, sizeof(memory));
	return memory;
}

// A Lua string is readable but immutable, so there are no writeable bytes and resizing is refused.
// Asking for 13 of its 12 bytes gives null instead of a short block. The string stays on the
// stack, which keeps its bytes alive.
TEST_F(ExportedMemory, StringsLendTheirBytes)
{
	lua_pushlstring(L, "twelve bytes", 12);
	OrvaneMemoryInterface memory = NewInterface();
	ASSERT_EQ(1, OrvaneMemoryAcquireInterface(L, -1, &memory));
	EXPECT_EQ(0, std::memcmp("twelve bytes", memory.getReadableBytes(&memory), 12));
	EXPECT_EQ(12u, memory.getByteCount(&memory));
	EXPECT_EQ(nullptr, memory.getWriteableBytes(&memory));
	EXPECT_EQ(0, memory.resize(&memory, 20, 0));
	EXPECT_EQ(nullptr, memory.getReadableBytesOfSize(&memory, 13));
	EXPECT_NE(nullptr, memory.getReadableBytesOfSize(&memory, 12));
	EXPECT_EQ(0u, memory.extra1(&memory));
	EXPECT_EQ(1, lua_gettop(L));
}

// Each case spoils one field of a valid set, so the warning can only come from that field.
TEST_F(ExportedMemory, InvalidCallbackSetsAreRefused)
{
	struct Case
	{
		void (*change)(OrvaneMemoryCallbackSet&);
		const char* warning;
	};
	const Case cases[] = {
		{[](OrvaneMemoryCallbackSet& c)
			{ c.getReadableBytes = nullptr; },
			"WARNING: Interface must have either `getReadableBytes()` or `getWriteableBytes()` callback (or both)\n"},
		{[](OrvaneMemoryCallbackSet& c)
			{ c.getByteCount = nullptr; },
			"WARNING: Interface must have `getByteCount()` callback\n"},
		{[](OrvaneMemoryCallbackSet& c)
			{ c.getObject = nullptr; },
			"WARNING: Interface must have `getObject()`\n"},
		{[](OrvaneMemoryCallbackSet& c)
			{ c.dataSize = -1; },
			"WARNING: `dataSize` < 0 but item on top of stack is not a userdata\n"},
	};
	// The integer serves two ends: it is the non-userdata that the dataSize of -1 trips over, and
	// it shows that a refusal leaves the stack alone.
	lua_pushinteger(L, 1);
	for (const Case& c : cases)
	{
		OrvaneMemoryCallbackSet callbacks = BlockCallbacks(4);
		c.change(callbacks);
		// The comparison below is with the whole log, so earlier warnings have to go first.
		log.clear();
		EXPECT_EQ(0, OrvaneMemoryCreateInterface(L, &callbacks));
		EXPECT_EQ(c.warning, log);
		EXPECT_EQ(1, lua_gettop(L));
	}
	EXPECT_EQ(0, OrvaneMemoryCreateInterface(L, nullptr));
	EXPECT_EQ(0, OrvaneMemoryCreateInterface(nullptr, nullptr));
}

TEST_F(ExportedMemory, ProxyDataBlocks)
{
	OrvaneMemoryCallbackSet own = BlockCallbacks(16);
	ASSERT_EQ(1, OrvaneMemoryCreateInterface(L, &own));
	unsigned short id = 0;
	// Binding pops the proxy and stores its slot number in id, from which the encoding is then
	// made.
	ASSERT_EQ(1, OrvaneMemoryBindLookupSlot(L, &id));
	ASSERT_EQ(1, OrvaneMemoryPushLookupEncoding(L, id, 0));
	OrvaneMemoryInterface memory = NewInterface();
	ASSERT_EQ(1, OrvaneMemoryAcquireInterface(L, -1, &memory));
	// Word 16 holds the address of the data block and word 17 its size, here the 16 bytes asked
	// for.
	EXPECT_NE(0u, memory.state[16]);
	EXPECT_EQ(16u, memory.state[17]);
	EXPECT_EQ(0u, memory.state[18]);
	EXPECT_EQ(0u, memory.state[8]);
	lua_settop(L, 0);

	void* wrapped = lua_newuserdata(L, 32);
	OrvaneMemoryCallbackSet wrapping = BlockCallbacks(-1);
	ASSERT_EQ(1, OrvaneMemoryCreateInterface(L, &wrapping));
	// The proxy has taken the place of the userdata it wraps, so the count stays at 1.
	EXPECT_EQ(1, lua_gettop(L));
	ASSERT_EQ(1, OrvaneMemoryBindLookupSlot(L, &id));
	ASSERT_EQ(1, OrvaneMemoryPushLookupEncoding(L, id, 0));
	memory = NewInterface();
	ASSERT_EQ(1, OrvaneMemoryAcquireInterface(L, -1, &memory));
	// The block is the userdata's own memory, not a copy: same address, and its full 32 bytes.
	EXPECT_EQ(reinterpret_cast<uintptr_t>(wrapped), memory.state[16]);
	EXPECT_EQ(32u, memory.state[17]);
	lua_settop(L, 0);
}

TEST_F(ExportedMemory, LookupEncodingNamesTheSlotAndTheContext)
{
	OrvaneMemoryCallbackSet callbacks = BlockCallbacks(4);
	OrvaneMemoryCreateInterface(L, &callbacks);
	OrvaneMemoryCreateInterface(L, &callbacks);
	// Both start at 9, a value neither bind should give, so the checks prove that the numbers were
	// written.
	unsigned short first = 9, second = 9;
	ASSERT_EQ(1, OrvaneMemoryBindLookupSlot(L, &first));
	ASSERT_EQ(1, OrvaneMemoryBindLookupSlot(L, &second));
	EXPECT_EQ(0, first);
	EXPECT_EQ(1, second);
	EXPECT_EQ(0, lua_gettop(L));

	ASSERT_EQ(1, OrvaneMemoryPushLookupEncoding(L, second, 7));
	uintptr_t bits = reinterpret_cast<uintptr_t>(lua_touserdata(L, -1));
	// Bits 0 and 15 are the marker, the slot starts at bit 2 and the context at bit 16. For slot 1
	// and context 7 that is 0x8001 + 0x4 + 0x70000 = 0x78005.
	EXPECT_EQ(uintptr_t(0x8001 | (1 << 2) | (7u << 16)), bits);
	OrvaneMemoryInterface memory = NewInterface();
	ASSERT_EQ(1, OrvaneMemoryAcquireInterface(L, -1, &memory));
	EXPECT_EQ(1u, memory.state[0]);
	EXPECT_EQ(1u, memory.state[1]);
	// The context packed into the encoding comes back to the callbacks in word 2.
	EXPECT_EQ(7u, memory.state[2]);

	EXPECT_EQ(1, OrvaneMemoryReleaseLookupSlot(L, second));
	// The encoding still on the stack now names an empty slot. The acquisition fails, yet it
	// leaves callbacks that can be called and that answer null and 0.
	EXPECT_EQ(0, OrvaneMemoryAcquireInterface(L, -1, &memory));
	EXPECT_EQ(nullptr, memory.getReadableBytes(&memory));
	EXPECT_EQ(0u, memory.getByteCount(&memory));
	EXPECT_EQ(0, OrvaneMemoryReleaseLookupSlot(L, second));
	EXPECT_TRUE(Logged("WARNING: Attempt to release lookup slot 1, but not bound\n")) << log;
	EXPECT_EQ(0, OrvaneMemoryPushLookupEncoding(L, second, 3));
	EXPECT_TRUE(Logged("WARNING: Attempt to push lookup encoding (context = 3), but id = 1 not bound\n")) << log;
	EXPECT_EQ(1, lua_gettop(L));

	// A light userdata without the encoding's marker bits is no lookup.
	lua_pushlightuserdata(L, reinterpret_cast<void*>(bits & ~uintptr_t(0x8000)));
	EXPECT_EQ(0, OrvaneMemoryAcquireInterface(L, -1, &memory));
	lua_settop(L, 0);
}

// Slots are numbered from 0, so the last of the 4095 is 4094.
TEST_F(ExportedMemory, SlotsRunOutAt4095)
{
	OrvaneMemoryCallbackSet callbacks = BlockCallbacks(0);
	unsigned short id = 0;
	for (int i = 0; i < kOrvaneMemoryLookupSlots; ++i)
	{
		OrvaneMemoryCreateInterface(L, &callbacks);
		ASSERT_EQ(1, OrvaneMemoryBindLookupSlot(L, &id)) << i;
	}
	EXPECT_EQ(4094, id);
	OrvaneMemoryCreateInterface(L, &callbacks);
	// With no slot free the proxy is popped all the same, as the empty stack below shows.
	EXPECT_EQ(0, OrvaneMemoryBindLookupSlot(L, &id));
	EXPECT_TRUE(Logged("WARNING: Lookup slots all bound\n")) << log;
	EXPECT_EQ(0, lua_gettop(L));
	// A released slot is bound again.
	ASSERT_EQ(1, OrvaneMemoryReleaseLookupSlot(L, 4094));
	OrvaneMemoryCreateInterface(L, &callbacks);
	// 4094 is the only free slot, so the new proxy has to get exactly that number.
	ASSERT_EQ(1, OrvaneMemoryBindLookupSlot(L, &id));
	EXPECT_EQ(4094, id);
}

// A plain userdata is not accepted as a proxy and, unlike a proxy that finds no free slot, it
// stays on the stack.
TEST_F(ExportedMemory, BindNeedsAProxy)
{
	lua_newuserdata(L, 8);
	unsigned short id = 0;
	EXPECT_EQ(0, OrvaneMemoryBindLookupSlot(L, &id));
	EXPECT_TRUE(Logged("WARNING: Expected memory proxy on top of stack\n")) << log;
	EXPECT_EQ(1, lua_gettop(L));
	EXPECT_EQ(0, OrvaneMemoryBindLookupSlot(L, nullptr));
}

// An object can offer its memory without a lookup slot, through a proxy in its metatable's
// "__memory" field.
TEST_F(ExportedMemory, MemoryFieldOfAMetatable)
{
	OrvaneMemoryCallbackSet callbacks = BlockCallbacks(4);
	lua_newtable(L);
	lua_newtable(L);
	OrvaneMemoryCreateInterface(L, &callbacks);
	// The proxy's userdata pointer is its data block, so these bytes are what the callbacks will
	// lend.
	std::memcpy(lua_touserdata(L, -1), "abcd", 4);
	lua_setfield(L, -2, "__memory");
	lua_setmetatable(L, -2);
	OrvaneMemoryInterface memory = NewInterface();
	ASSERT_EQ(1, OrvaneMemoryAcquireInterface(L, 1, &memory));
	EXPECT_EQ(0u, memory.state[0]);

	char destination[8];
	std::memset(destination, 'x', sizeof(destination));
	// Only 4 of the 8 bytes have a source. A last argument of 1 leaves the remainder untouched,
	// while 0 fills it with zeros.
	memory.copyBytesTo(&memory, destination, sizeof(destination), 1);
	EXPECT_EQ(0, std::memcmp("abcdxxxx", destination, 8));
	memory.copyBytesTo(&memory, destination, sizeof(destination), 0);
	EXPECT_EQ(0, std::memcmp("abcd\0\0\0\0", destination, 8));
	EXPECT_EQ(1, lua_gettop(L));
}

TEST_F(ExportedMemory, RefusedObjectsAndBadRecords)
{
	OrvaneMemoryCallbackSet callbacks = BlockCallbacks(4);
	callbacks.getObject = RefuseObject;
	OrvaneMemoryCreateInterface(L, &callbacks);
	unsigned short id = 0;
	OrvaneMemoryBindLookupSlot(L, &id);
	OrvaneMemoryPushLookupEncoding(L, id, 0);
	OrvaneMemoryInterface memory = NewInterface();
	EXPECT_EQ(0, OrvaneMemoryAcquireInterface(L, -1, &memory));
	EXPECT_TRUE(Logged("WARNING: Failed to get object memory\n")) << log;
	// A refused acquisition still fills in the record: the call is valid and answers null.
	EXPECT_EQ(nullptr, memory.getWriteableBytesOfSize(&memory, 1));

	// Neither a number, an index past the top nor a null record can be acquired, and the stack
	// keeps just the encoding and this number.
	lua_pushinteger(L, 3);
	EXPECT_EQ(0, OrvaneMemoryAcquireInterface(L, -1, &memory));
	EXPECT_EQ(0, OrvaneMemoryAcquireInterface(L, 5, &memory));
	EXPECT_EQ(0, OrvaneMemoryAcquireInterface(L, 1, nullptr));
	EXPECT_EQ(2, lua_gettop(L));
}

} // namespace
} // namespace VyrTest

// C linkage matches the plug-in's unmangled symbols, since it is compiled as C.
extern "C" int TestPluginPushMemoryProxy(lua_State* L);
extern "C" size_t TestPluginReadMemory(lua_State* L, int index, char* destination, size_t size);

namespace VyrTest
{
namespace
{

// Checks that the record layout agrees across languages in both directions: the library reads a
// proxy made by the plug-in, then the plug-in reads a string lent by the library.
TEST_F(ExportedMemory, APluginWrittenInCToTheRecordLayoutMakesAndReadsProxies)
{
	ASSERT_EQ(1, TestPluginPushMemoryProxy(L));
	lua_newtable(L);
	// The proxy is copied into the metatable's field, and the metatable is then copied in the same
	// way, so both originals stay on the stack below the object.
	lua_pushvalue(L, -2);
	lua_setfield(L, -2, "__memory");
	lua_newtable(L);
	lua_pushvalue(L, -2);
	lua_setmetatable(L, -2);

	OrvaneMemoryInterface memory = NewInterface();
	ASSERT_EQ(1, OrvaneMemoryAcquireInterface(L, -1, &memory));
	EXPECT_EQ(13u, memory.getByteCount(&memory));
	EXPECT_EQ(0, std::memcmp("plug-in bytes", memory.getReadableBytes(&memory), 13));
	// The plug-in's own callbacks leave 42 here, where AcceptObject writes nothing.
	EXPECT_EQ(42u, memory.state[0]);

	char text[16];
	lua_pushlstring(L, "engine string", 13);
	EXPECT_EQ(13u, TestPluginReadMemory(L, -1, text, sizeof(text)));
	// Building a std::string from the buffer needs a terminating zero, so the plug-in has to add
	// one after the 13 bytes; the 16-byte buffer has room for it.
	EXPECT_EQ(std::string("engine string"), std::string(text));
}

} // namespace
} // namespace VyrTest

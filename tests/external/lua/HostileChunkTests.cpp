// Damaged precompiled chunks: counts and lengths that the bytes cannot back are
// refused before the loader allocates for them, and a chunk that does load is sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lauxlib.h"
#include "lua.h"

namespace
{

const std::string kEngineHeader("\x1bLua\x51\x00\x01\x04\x04\x04\x08\x00", 12);
// The low six bits, 0x1E, are opcode 30, RETURN, and bit 23 sets B to 1, which returns B - 1 = 0
// values.
constexpr uint32_t kReturnNothing = 0x0080001E; // RETURN 0 1
constexpr char kStringConstant = 4;

// Writes a chunk field by field in the engine's format (little-endian).
class Chunk
{
public:
	Chunk() :
		fBytes(kEngineHeader)
	{
	}
	Chunk& Word(uint32_t value)
	{
		fBytes.append(reinterpret_cast<const char*>(&value), 4);
		return *this;
	}
	Chunk& Int(int32_t value) { return Word(static_cast<uint32_t>(value)); }
	Chunk& Byte(char value)
	{
		fBytes += value;
		return *this;
	}
	// The length counts the NUL: "=t" is written as 3, two characters and a zero byte. Word(0)
	// writes an absent string instead.
	Chunk& Str(const std::string& text)
	{
		Word(static_cast<uint32_t>(text.size() + 1));
		fBytes += text;
		fBytes += '\0';
		return *this;
	}
	// Source "=t", lines 0 and 0, the given upvalue count, vararg, 2 stack slots.
	Chunk& Prologue(char upvalues = 0)
	{
		return Str("=t").Int(0).Int(0).Byte(upvalues).Byte(0).Byte(2).Byte(2);
	}
	Chunk& Code() { return Int(1).Word(kReturnNothing); }
	Chunk& NoConstantsOrFunctions() { return Int(0).Int(0); }
	Chunk& NoDebug() { return Int(0).Int(0).Int(0); }
	// The reference lasts as long as the builder, so a temporary's bytes must be used or copied
	// within the same expression.
	const std::string& Bytes() const { return fBytes; }

private:
	std::string fBytes;
};

// A state whose allocator keeps the high-water mark of its memory.
struct CountedState
{
	size_t current = 0;
	size_t peak = 0;
	lua_State* L = nullptr;

	// Follows lua_Alloc's contract: size 0 frees, and a failed realloc leaves the old block and
	// the counts alone.
	static void* Allocate(void* ud, void* block, size_t oldSize, size_t newSize)
	{
		auto* self = static_cast<CountedState*>(ud);
		if (newSize == 0)
		{
			std::free(block);
			self->current -= oldSize;
			return nullptr;
		}
		void* grown = std::realloc(block, newSize);
		if (grown)
		{
			// When a block shrinks, the unsigned difference wraps and the sum still comes out
			// right: going from 100 to 40 bytes takes 60 off current.
			self->current += newSize - oldSize;
			self->peak = std::max(self->peak, self->current);
		}
		return grown;
	}
	// Lua keeps this as the allocator's argument and allocates during lua_newstate, so the object
	// must stay at its address and its counters must be set first, as the member initialisers do.
	CountedState() { L = lua_newstate(Allocate, this); }
	~CountedState() { lua_close(L); }
};

struct Loaded
{
	int status;
	std::string message;
	size_t grownBy;
};

// grownBy is the rise of the peak over its height after the state was created, so memory freed
// again during the load can still count.
Loaded Load(const std::string& bytes)
{
	CountedState state;
	size_t before = state.peak;
	int status = luaL_loadbuffer(state.L, bytes.data(), bytes.size(), "=t");
	std::string message = lua_isstring(state.L, -1) ? lua_tostring(state.L, -1) : "";
	size_t grownBy = state.peak - before;
	lua_settop(state.L, 0);
	lua_gc(state.L, LUA_GCCOLLECT, 0); // a half-loaded function must be collectable
	return {status, message, grownBy};
}

// Shows that the builder's fields are sound, so that the refusals below come from the damaged
// field alone.
TEST(HostileChunk, TheBuilderMakesALoadableChunk)
{
	Loaded loaded = Load(Chunk().Prologue().Code().NoConstantsOrFunctions().NoDebug().Bytes());
	EXPECT_EQ(loaded.status, 0) << loaded.message;
}

struct Case
{
	const char* name;
	std::string bytes;
	const char* message;
};

class HostileChunkCase : public ::testing::TestWithParam<Case>
{
};

TEST_P(HostileChunkCase, IsRefusedWithoutAllocatingForIt)
{
	Loaded loaded = Load(GetParam().bytes);
	EXPECT_EQ(loaded.status, LUA_ERRSYNTAX);
	EXPECT_EQ(loaded.message, std::string("t: ") + GetParam().message + " in precompiled chunk");
	// An instruction takes 4 bytes, so believing a count of 100000000 would ask for 400 MB, far
	// over this limit.
	EXPECT_LT(loaded.grownBy, 64u * 1024u);
}

// Each chunk is sound up to its bad field. INT_MAX is refused as a count outright, while INT_MAX -
// 2 passes that check and fails only because the bytes run out.
INSTANTIATE_TEST_SUITE_P(Chunks, HostileChunkCase,
	::testing::Values(
		Case{"EmptyStringConstant",
			Chunk().Prologue().Code().Int(1).Byte(kStringConstant).Word(0).Int(0).NoDebug().Bytes(), "bad constant"},
		Case{"HundredMillionConstants", Chunk().Prologue().Code().Int(100000000).Bytes(), "unexpected end"},
		Case{"HundredMillionInstructions", Chunk().Prologue().Int(100000000).Bytes(), "unexpected end"},
		Case{"HundredMillionFunctions", Chunk().Prologue().Code().Int(0).Int(100000000).Bytes(), "unexpected end"},
		Case{"HundredMillionLines", Chunk().Prologue().Code().NoConstantsOrFunctions().Int(100000000).Bytes(),
			"unexpected end"},
		Case{"HundredMillionLocals",
			Chunk().Prologue().Code().NoConstantsOrFunctions().Int(0).Int(100000000).Bytes(), "unexpected end"},
		Case{"IntMaxInstructions", Chunk().Prologue().Int(INT_MAX).Bytes(), "bad integer"},
		Case{"IntMaxConstants", Chunk().Prologue().Code().Int(INT_MAX).Bytes(), "bad integer"},
		Case{"LargestCountAccepted", Chunk().Prologue().Int(INT_MAX - 2).Bytes(), "unexpected end"},
		Case{"FourGigabyteString", Chunk().Word(0xfffffffe).Bytes(), "unexpected end"},
		Case{"FourGigabyteConstant",
			Chunk().Prologue().Code().Int(1).Byte(kStringConstant).Word(0xfffffffe).Bytes(), "unexpected end"},
		Case{"LocalWithoutAName",
			Chunk().Prologue().Code().NoConstantsOrFunctions().Int(0).Int(1).Word(0).Int(0).Int(1).Int(0).Bytes(),
			"bad local name"},
		Case{"FewerUpvalueNamesThanUpvalues",
			Chunk().Prologue(3).Code().NoConstantsOrFunctions().Int(0).Int(0).Int(1).Str("u").Bytes(),
			"bad upvalue names"},
		Case{"UpvalueWithoutAName",
			Chunk().Prologue(1).Code().NoConstantsOrFunctions().Int(0).Int(0).Int(1).Word(0).Bytes(),
			"bad upvalue names"}),
	[](const ::testing::TestParamInfo<Case>& info)
	{ return std::string(info.param.name); });

// The other side of the refusals: a large count that the bytes do back must load.
TEST(HostileChunk, ManyRealConstantsStillLoad)
{
	std::string code = "return {";
	for (int i = 0; i < 3000; ++i)
	{
		code += "'k" + std::to_string(i) + "',";
	}
	code += "}";
	lua_State* L = luaL_newstate();
	ASSERT_EQ(luaL_loadstring(L, code.c_str()), 0);
	std::string bytes;
	lua_dump(
		L,
		[](lua_State*, const void* p, size_t size, void* ud) -> int
		{
			static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
			return 0;
		},
		&bytes);
	lua_settop(L, 0);
	ASSERT_EQ(luaL_loadbuffer(L, bytes.data(), bytes.size(), "=many"), 0);
	ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
	// Lua tables count from 1, so entry 3000 holds the last string, made with i = 2999.
	lua_rawgeti(L, -1, 3000);
	EXPECT_STREQ(lua_tostring(L, -1), "k2999");
	lua_close(L);
}

} // namespace

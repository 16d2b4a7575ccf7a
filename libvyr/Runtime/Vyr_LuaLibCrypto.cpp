/*
 * Gives scripts a table with two functions and one light userdata constant per algorithm. Digest
 * and Hmac turn the constant back into an algorithm number, ask the platform's crypto object for
 * the digest length, compute into a buffer of that size and pass it to PushResult. A length of
 * zero is the one failure signal: it covers a wrong constant, a missing platform and an algorithm
 * for which the platform reports no length.
 */
#include "Runtime/Vyr_LuaLibCrypto.h"

#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaContext.h"
#include "Platform/Vyr_MCrypto.h"
#include "Platform/Vyr_MPlatform.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <vector>

namespace Vyr
{

namespace
{

// Initialize makes the constants from this base and ToAlgorithm reads them back with it, so both
// must use the same array.
const char kAlgorithmsBase[] = "0123456";

int ToAlgorithm(lua_State* L, int index)
{
	if (lua_type(L, index) != LUA_TLIGHTUSERDATA)
	{
		return -1;
	}
	return EnumForUserdata(kAlgorithmsBase, lua_touserdata(L, index), MCrypto::kNumAlgorithms, -1);
}

int PushResult(lua_State* L, const std::vector<unsigned char>& bytes, bool raw)
{
	if (raw)
	{
		lua_pushlstring(L, reinterpret_cast<const char*>(bytes.data()), bytes.size());
		return 1;
	}
	static const char kDigits[] = "0123456789abcdef";
	// Each byte takes two characters, high half first: 0x3a becomes "3a".
	std::vector<char> text(bytes.size() * 2);
	for (size_t i = 0; i < bytes.size(); ++i)
	{
		text[2 * i] = kDigits[bytes[i] >> 4];
		text[2 * i + 1] = kDigits[bytes[i] & 0xf];
	}
	lua_pushlstring(L, text.data(), text.size());
	return 1;
}

// The result points into Lua's string without copying it, so it is good only while the argument
// stays on the stack. A value that is neither string nor number raises a Lua error.
MCrypto::Data ToData(lua_State* L, int index)
{
	size_t length = 0;
	const char* bytes = luaL_checklstring(L, index, &length);
	return MCrypto::Data{reinterpret_cast<const unsigned char*>(bytes), length};
}

// 0 for an unknown algorithm.
unsigned DigestLength(MPlatform* platform, int algorithm)
{
	return platform != nullptr && algorithm >= 0 ? platform->GetCrypto().GetDigestLength(algorithm) : 0;
}

int Digest(lua_State* L)
{
	const int algorithm = ToAlgorithm(L, 1);
	const MCrypto::Data data = ToData(L, 2);
	MPlatform* platform = LuaContext::GetPlatform(L);
	const unsigned length = DigestLength(platform, algorithm);
	if (length == 0)
	{
		OrvaneLuaError(L, "crypto.digest() unknown message digest algorithm. No bytes returned");
		return 0;
	}
	std::vector<unsigned char> output(length);
	platform->GetCrypto().CalculateDigest(algorithm, data, output.data());
	// A missing third argument counts as false, so hexadecimal text is the default.
	return PushResult(L, output, lua_toboolean(L, 3) != 0);
}

int Hmac(lua_State* L)
{
	const int algorithm = ToAlgorithm(L, 1);
	const MCrypto::Data data = ToData(L, 2);
	const MCrypto::Data key = ToData(L, 3);
	MPlatform* platform = LuaContext::GetPlatform(L);
	const unsigned length = DigestLength(platform, algorithm);
	if (length == 0)
	{
		OrvaneLuaError(L, "crypto.hmac() unknown HMAC digest algorithm. No bytes returned");
		return 0;
	}
	std::vector<unsigned char> output(length);
	// Scripts pass the data before the key; the platform call takes the key first.
	platform->GetCrypto().CalculateHMAC(algorithm, key, data, output.data());
	return PushResult(L, output, lua_toboolean(L, 4) != 0);
}

} // namespace

int LuaLibCrypto::Initialize(lua_State* L)
{
	static const luaL_Reg kFunctions[] = {
		{"digest", Digest},
		{"hmac", Hmac},
		{nullptr, nullptr},
	};
	luaL_register(L, "crypto", kFunctions);
	// Indexed by algorithm number, so the order must match that of MCrypto and there must be a
	// name for each of its algorithms.
	static const char* const kNames[] = {"md4", "md5", "sha1", "sha224", "sha256", "sha384", "sha512"};
	for (int i = 0; i < MCrypto::kNumAlgorithms; ++i)
	{
		lua_pushlightuserdata(L, UserdataForEnum(kAlgorithmsBase, i));
		lua_setfield(L, -2, kNames[i]);
	}
	return 1;
}

} // namespace Vyr

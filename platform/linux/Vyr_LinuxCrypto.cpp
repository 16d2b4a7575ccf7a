/*
 * Computes digests and HMACs by handing the caller's bytes to nettle. A call looks its algorithm
 * number up with HashFor, then runs nettle's set-up, update and digest steps on scratch memory
 * made for that call. A number with no hash gives length 0 and leaves the output untouched.
 */
#include "linux/Vyr_LinuxCrypto.h"

#include <nettle/hmac.h>
#include <nettle/nettle-meta.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace Vyr
{

namespace
{

// Found by name in the library's own list, which is a call: the library is then loaded only
// when a digest is first asked for.
const nettle_hash* HashFor(int algorithm)
{
	// The position in this table is the algorithm number, so its order must match MCrypto's
	// numbering.
	static const char* const kNames[] = {"md4", "md5", "sha1", "sha224", "sha256", "sha384", "sha512"};
	static const nettle_hash* sHashes[MCrypto::kNumAlgorithms] = {};
	static std::once_flag sFound;
	if (algorithm < 0 || algorithm >= MCrypto::kNumAlgorithms)
	{
		return nullptr;
	}
	// Fills the table once even when several threads ask first; a name nettle lacks leaves its
	// entry null.
	std::call_once(sFound, []
		{
		for (const nettle_hash* const* hash = nettle_get_hashes(); *hash; ++hash)
		{
			for (int i = 0; i < MCrypto::kNumAlgorithms; ++i)
			{
				if (std::strcmp((*hash)->name, kNames[i]) == 0)
				{
					sHashes[i] = *hash;
				}
			}
		} });
	return sHashes[algorithm];
}

} // namespace

unsigned int LinuxCrypto::GetDigestLength(int algorithm) const
{
	const nettle_hash* hash = HashFor(algorithm);
	return hash != nullptr ? hash->digest_size : 0;
}

void LinuxCrypto::CalculateDigest(int algorithm, const Data& data, unsigned char* output) const
{
	const nettle_hash* hash = HashFor(algorithm);
	if (hash == nullptr)
	{
		return;
	}
	std::vector<unsigned char> context(hash->context_size);
	hash->init(context.data());
	hash->update(context.data(), data.length, data.bytes);
	// Writes digest_size bytes, so output must have room for GetDigestLength(algorithm) of them.
	hash->digest(context.data(), hash->digest_size, output);
}

void LinuxCrypto::CalculateHMAC(int algorithm, const Data& key, const Data& data, unsigned char* output) const
{
	const nettle_hash* hash = HashFor(algorithm);
	if (hash == nullptr)
	{
		return;
	}
	std::vector<unsigned char> outer(hash->context_size), inner(hash->context_size), state(hash->context_size);
	// outer and inner hold the keyed states and state takes the message; the digest step needs all
	// three.
	hmac_set_key(outer.data(), inner.data(), state.data(), hash, key.length, key.bytes);
	hmac_update(state.data(), hash, data.length, data.bytes);
	hmac_digest(outer.data(), inner.data(), state.data(), hash, hash->digest_size, output);
}

} // namespace Vyr

#include "linux/Vyr_LinuxCrypto.h"

#include <nettle/hmac.h>
#include <nettle/nettle-meta.h>

#include <vector>

namespace Vyr
{

namespace
{

const nettle_hash* HashFor(int algorithm)
{
	static const nettle_hash* const kHashes[] = {
		&nettle_md4,
		&nettle_md5,
		&nettle_sha1,
		&nettle_sha224,
		&nettle_sha256,
		&nettle_sha384,
		&nettle_sha512,
	};
	return algorithm >= 0 && algorithm < MCrypto::kNumAlgorithms ? kHashes[algorithm] : nullptr;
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
	hmac_set_key(outer.data(), inner.data(), state.data(), hash, key.length, key.bytes);
	hmac_update(state.data(), hash, data.length, data.bytes);
	hmac_digest(outer.data(), inner.data(), state.data(), hash, hash->digest_size, output);
}

} // namespace Vyr

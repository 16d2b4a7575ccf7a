// Vyr::MCrypto: message digests and HMACs computed by the platform for the crypto library.
#pragma once

#include <cstddef>

namespace Vyr
{

class MCrypto
{
public:
	// Algorithm codes.
	enum Algorithm
	{
		kMD4Algorithm = 0,
		kMD5Algorithm,
		kSHA1Algorithm,
		kSHA224Algorithm,
		kSHA256Algorithm,
		kSHA384Algorithm,
		kSHA512Algorithm,
		kNumAlgorithms
	};

	struct Data
	{
		const unsigned char* bytes;
		size_t length;
	};

	virtual ~MCrypto() = default;

	// Bytes of the algorithm's digest; 0 for an unknown code.
	virtual unsigned int GetDigestLength(int algorithm) const = 0;
	// Writes GetDigestLength(algorithm) bytes to output; nothing for an unknown code.
	virtual void CalculateDigest(int algorithm, const Data& data, unsigned char* output) const = 0;
	virtual void CalculateHMAC(int algorithm, const Data& key, const Data& data, unsigned char* output) const = 0;
};

} // namespace Vyr

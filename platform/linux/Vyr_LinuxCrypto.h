// Vyr::LinuxCrypto: the platform's digests and HMACs (RFC 2104) over nettle, MD4 included.
#pragma once

#include "Platform/Vyr_MCrypto.h"

namespace Vyr
{

class LinuxCrypto : public MCrypto
{
public:
	unsigned int GetDigestLength(int algorithm) const override;
	void CalculateDigest(int algorithm, const Data& data, unsigned char* output) const override;
	void CalculateHMAC(int algorithm, const Data& key, const Data& data, unsigned char* output) const override;
};

} // namespace Vyr

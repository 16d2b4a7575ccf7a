// SHA-256 of bytes and of files as lower-case hex: the names of stored assets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include <openssl/evp.h>

namespace Cloud {

// The hash of bytes given piece by piece, as a download receives them.
class ContentDigest {
public:
    ContentDigest();
    void add(const void* data, std::size_t size);
    // Ends the digest.
    std::string hex();

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context_;
};

std::string contentHash(std::span<const std::uint8_t> bytes);
// Throws CloudError(assetFileNotFound) when the file cannot be read.
std::string fileContentHash(const std::filesystem::path& file);

// How an error names an asset file: one of a store's own assets folder by its hash alone (where the
// store keeps its files is none of a client's business), any other by its path.
std::string assetFileName(const std::filesystem::path& file, const std::filesystem::path& assetsFolder);

} // namespace Cloud

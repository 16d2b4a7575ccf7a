/*
 * Computes SHA-256 hashes as hex text, either over bytes in memory or over a file read in blocks.
 * Both free functions feed one ContentDigest and take its hex() once at the end.
 */
#include "ContentHash.h"

#include "CloudError.h"

#include <fstream>
#include <vector>

namespace Cloud {

ContentDigest::ContentDigest()
    : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free)
{
    if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1) {
        throw CloudError(ErrorCode::internalError, "Cannot start a SHA-256 digest");
    }
}

void ContentDigest::add(const void* data, std::size_t size)
{
    EVP_DigestUpdate(context_.get(), data, size);
}

// Each byte gives two digits, high half first: 0xA7 becomes "a7", so the 32 bytes of SHA-256 give
// 64 characters. Nothing restarts the context, so add() must not follow.
std::string ContentDigest::hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_.get(), digest, &length);
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out;
}

std::string contentHash(std::span<const std::uint8_t> bytes)
{
    ContentDigest digest;
    digest.add(bytes.data(), bytes.size());
    return digest.hex();
}

std::string fileContentHash(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw CloudError(ErrorCode::assetFileNotFound, "Cannot read the asset file " + file.string());
    }
    ContentDigest digest;
    std::vector<char> buffer(1 << 16);
    // The last read usually falls short and fails, yet gcount still holds its bytes: a file of
    // 100000 bytes is added as 65536 and then 34464.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        digest.add(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        throw CloudError(ErrorCode::assetFileNotFound, "Cannot read the asset file " + file.string());
    }
    return digest.hex();
}

std::string assetFileName(const std::filesystem::path& file, const std::filesystem::path& assetsFolder)
{
    return file.parent_path() == assetsFolder ? file.filename().string() : file.string();
}

} // namespace Cloud

// SHA-256 of bytes and of files as lower-case hex: the names of stored assets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace Cloud {

std::string contentHash(std::span<const std::uint8_t> bytes);
// Throws CloudError(assetFileNotFound) when the file cannot be read.
std::string fileContentHash(const std::filesystem::path& file);

} // namespace Cloud

/*
 * Turns local files into upload records and handles lists of them. The public constructor has
 * describe() read the file, then delegates to the private one, which fills the const members from
 * the resulting hash and size. Records, totals and progress use those stored values.
 */
#include "Asset.h"

#include "KXFileManager.h"
#include "QDHashing.h"

#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <system_error>

namespace {

// Reads the whole file once for its hash, then takes its size from its attributes.
std::pair<std::string, std::uint64_t> describe(const std::filesystem::path& url)
{
    std::ifstream in(url, std::ios::binary);
    if (!in) {
        throw std::filesystem::filesystem_error("cannot read the asset file", url,
            std::make_error_code(std::errc::no_such_file_or_directory));
    }
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw std::filesystem::filesystem_error("cannot read the asset file", url, std::make_error_code(std::errc::io_error));
    }
    Data digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    EVP_Digest(content.data(), content.size(), digest.data(), &length, EVP_sha256(), nullptr);
    // The buffer has room for the largest digest; SHA-256 fills 32 bytes, which give the 64
    // digits.
    digest.resize(length);
    return { hex(digest), KXFileManager::attributesAtPath(url.string()).size };
}

} // namespace

Asset::Asset(const URL& url, std::string path, std::string type)
    : Asset(url, std::move(path), std::move(type), describe(url))
{
}

Asset::Asset(const URL& url, std::string path, std::string type, std::pair<std::string, std::uint64_t> content)
    : path(std::move(path))
    , hash(std::move(content.first))
    , bytes(content.second)
    , type(std::move(type))
    , assetURL_(url)
{
}

std::uint64_t Asset::transferBytes() const
{
    // The fraction of a byte is dropped: 0.5 of 1001 bytes gives 500.
    return static_cast<std::uint64_t>(std::clamp(transferPercent(), 0.0, 1.0) * static_cast<double>(bytes));
}

std::string Asset::hashpath() const
{
    // Without the leading :: the member of the same name would hide the free function.
    return ::hashpath(path);
}

// The URLs are read through the virtual getters at call time, while hash and bytes stay as they
// were at construction.
Cloud::Record Asset::ckRecord() const
{
    Cloud::Record record(type, path);
    record.fields["path"] = path;
    record.fields["hash"] = hash;
    record.fields["bytes"] = static_cast<std::int64_t>(bytes);
    record.fields["hashpath"] = hashpath();
    record.fields["asset"] = Cloud::AssetFile { assetURL(), {}, 0 };
    if (iconURL()) {
        record.fields["icon"] = Cloud::AssetFile { *iconURL(), {}, 0 };
    }
    return record;
}

std::vector<Assets> splitAssets(const Assets& assets, int assetsPerGroup)
{
    std::vector<Assets> groups;
    Assets current;
    for (const auto& asset : assets) {
        // A full group is closed only when another asset follows, so 4 assets in groups of 2 give
        // two groups with no empty third. A negative size never matches and keeps everything in
        // one group.
        if (assetsPerGroup >= 0 && current.size() == static_cast<std::size_t>(assetsPerGroup)) {
            groups.push_back(std::move(current));
            // A moved-from vector has unspecified contents, so it is cleared before reuse.
            current.clear();
        }
        current.push_back(asset);
    }
    groups.push_back(std::move(current));
    return groups;
}

std::vector<Cloud::Record> ckRecords(const Assets& assets)
{
    std::vector<Cloud::Record> records;
    for (const auto& asset : assets) {
        records.push_back(asset->ckRecord());
    }
    return records;
}

std::map<std::string, std::shared_ptr<Asset>> assetsByPath(const Assets& assets)
{
    std::map<std::string, std::shared_ptr<Asset>> table;
    for (const auto& asset : assets) {
        table.insert_or_assign(asset->path, asset);
    }
    return table;
}

std::uint64_t totalBytes(const Assets& assets)
{
    std::uint64_t sum = 0;
    for (const auto& asset : assets) {
        sum += asset->bytes;
    }
    return sum;
}

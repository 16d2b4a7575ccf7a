// A file that exists in the cloud container as the store knows it, with its download progress.
// Two infos are equal when their paths are.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CloudRecord.h"
#include "QDFoundation.h"

class AssetInfo {
public:
    AssetInfo(std::string path, std::string hash, std::uint64_t bytes, std::string type, Date cloudModificationDate,
        std::string hashpath);
    AssetInfo(const AssetInfo& other);
    AssetInfo& operator=(const AssetInfo&) = delete;
    virtual ~AssetInfo() = default;

    // Missing or mistyped fields take their defaults; the path is the record name.
    static std::shared_ptr<AssetInfo> fromRecord(const Cloud::Record& record);

    // Earlier than any real date.
    static Date distantPast();

    const std::string path;
    const std::string hash;
    const std::uint64_t bytes;
    const std::string type;
    const Date cloudModificationDate;
    const std::string hashpath;

    // A fraction from 0 to 1, written by the download while it runs.
    virtual double progress() const { return progress_.load(); }
    virtual void setProgress(double value) { progress_.store(value); }
    virtual std::uint64_t progressBytes() const;

    bool operator==(const AssetInfo& other) const { return path == other.path; }

private:
    std::atomic<double> progress_ { 0 };
};

using AssetInfos = std::vector<std::shared_ptr<AssetInfo>>;

// Strict: a missing key, a null or a value of another kind fails with JSONDecodingError.
void to_json(nlohmann::json& json, const AssetInfo& info);
std::shared_ptr<AssetInfo> assetInfoFromJson(const nlohmann::json& json);

std::uint64_t totalBytes(const AssetInfos& infos);
std::uint64_t totalProgressBytes(const AssetInfos& infos);
std::vector<std::string> paths(const AssetInfos& infos);
Date latestCloudModificationDate(const AssetInfos& infos);

// Hashing and equality by path, for sets of infos.
struct AssetInfoPathHash {
    std::size_t operator()(const std::shared_ptr<AssetInfo>& info) const { return std::hash<std::string>()(info->path); }
};
struct AssetInfoPathEqual {
    bool operator()(const std::shared_ptr<AssetInfo>& a, const std::shared_ptr<AssetInfo>& b) const { return *a == *b; }
};

// Between the cloud layer's dates and the packages' dates.
Date dateFromCloud(Cloud::Date date);
Cloud::Date cloudDate(Date date);

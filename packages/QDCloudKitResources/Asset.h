// A local file to be uploaded as an asset record: read once when made, with its SHA-256 and size.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CloudRecord.h"

class Asset {
public:
    using URL = std::filesystem::path;

    // Throws the platform's error (std::filesystem::filesystem_error) when the file cannot be read.
    Asset(const URL& url, std::string path, std::string type);
    virtual ~Asset() = default;

    const std::string path;
    const std::string hash; // 64 upper-case hexadecimal digits
    const std::uint64_t bytes;
    const std::string type;

    virtual const URL& assetURL() const { return assetURL_; }
    virtual void setAssetURL(URL url) { assetURL_ = std::move(url); }
    virtual const std::optional<URL>& iconURL() const { return iconURL_; }
    virtual void setIconURL(std::optional<URL> url) { iconURL_ = std::move(url); }
    // The upload's fraction from 0 to 1.
    virtual double transferPercent() const { return transferPercent_; }
    virtual void setTransferPercent(double value) { transferPercent_ = value; }
    virtual std::uint64_t transferBytes() const;
    virtual const std::string& id() const { return path; }
    virtual std::string hashpath() const;

    // A new record carrying the file; the file is not read again.
    virtual Cloud::Record ckRecord() const;

private:
    Asset(const URL& url, std::string path, std::string type, std::pair<std::string, std::uint64_t> content);

    URL assetURL_;
    std::optional<URL> iconURL_;
    double transferPercent_ = 0;
};

using Assets = std::vector<std::shared_ptr<Asset>>;

// Groups of n in order, the last holding the rest; the result always ends with the current group,
// so an empty list gives one empty group.
std::vector<Assets> splitAssets(const Assets& assets, int assetsPerGroup);
std::vector<Cloud::Record> ckRecords(const Assets& assets);
// The later of two assets with one path wins.
std::map<std::string, std::shared_ptr<Asset>> assetsByPath(const Assets& assets);
std::uint64_t totalBytes(const Assets& assets);

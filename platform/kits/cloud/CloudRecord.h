// A record of the public database: type, name, server modification time, text, integer and asset fields.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace Cloud {

// Seconds since 1970 as a floating-point count, so that dates long before 1970 fit.
using Date = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

Date dateFromUnixSeconds(double seconds);
double unixSeconds(Date date);

struct RecordID {
    std::string recordName;
    friend bool operator==(const RecordID&, const RecordID&) = default;
};

// A downloaded file that exists only for the records that carry it: removed with the last of them.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path path)
        : path_(std::move(path))
    {
    }
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

private:
    std::filesystem::path path_;
};

// A file carried by a record. A fetched asset is a readable local file; an asset to save names the
// local file to upload. `contentHash` (lower-case SHA-256 hex) and `size` are filled by the database.
// `temporary` is set when the database made the file for this fetch alone.
struct AssetFile {
    std::filesystem::path fileURL;
    std::string contentHash;
    std::uint64_t size = 0;
    std::shared_ptr<const TemporaryFile> temporary = nullptr;
};

using FieldValue = std::variant<std::string, std::int64_t, AssetFile>;

struct Record {
    std::string recordType;
    RecordID recordID;
    // Absent until the database has saved the record.
    std::optional<Date> modificationDate;
    std::map<std::string, FieldValue> fields;

    Record() = default;
    Record(std::string type, std::string name)
        : recordType(std::move(type))
        , recordID { std::move(name) }
    {
    }

    const std::string& recordName() const { return recordID.recordName; }
    const std::string* string(const std::string& key) const;
    const std::int64_t* integer(const std::string& key) const;
    const AssetFile* asset(const std::string& key) const;
};

} // namespace Cloud

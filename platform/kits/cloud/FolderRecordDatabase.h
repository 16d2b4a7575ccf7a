// A game's database in the container folder: databases/public, or databases/private/<user>, each
// with one folder per zone (named by the hash of its name and owner) holding one JSON file per
// record (named by the hash of the record's name). Assets live with the menus' assets, by content
// hash, in the container's "assets" folder. The cloud server answers from the same folders.
#pragma once

#include "RecordDatabase.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace Cloud {

class FolderRecordDatabase final : public RecordDatabase {
public:
    // `user` is the signed-in user: the owner of a private database and the creator of what is
    // saved; a private database without one refuses every call with notAuthenticated.
    FolderRecordDatabase(std::filesystem::path container, DatabaseScope scope, std::optional<std::string> user,
        std::function<Date()> now = {});

    std::vector<TypedRecordResult> fetch(const std::vector<TypedRecordID>& ids, const DesiredKeys& desiredKeys,
        const TypedFetchProgress& progress = {}, const TypedResultHandler& perRecord = {}) override;
    TypedRecord save(const TypedRecord& record) override;
    void remove(const TypedRecordID& id) override;
    std::vector<TypedRecord> query(const std::string& recordType, const std::string& predicate,
        const std::vector<TypedValue>& arguments, const ZoneID& zone) override;
    void saveZone(const ZoneID& zone) override;
    // The query's matches handed over one at a time, in record-name order.
    void queryEach(const std::string& recordType, const std::string& predicate, const std::vector<TypedValue>& arguments,
        const ZoneID& zone, const std::function<void(TypedRecord&&)>& each);

    // The stored file of an asset.
    std::filesystem::path assetPath(const std::string& contentHash) const;

private:
    std::filesystem::path base() const;
    std::filesystem::path zoneFolder(const ZoneID& zone) const;
    std::filesystem::path recordPath(const TypedRecordID& id) const;
    // Throws zoneNotFound for a zone never saved (the default zone always exists).
    void requireZone(const ZoneID& zone) const;
    std::optional<TypedRecord> load(const std::filesystem::path& file) const;
    // Copies a local file into the container's assets, by content hash.
    void storeAsset(AssetFile& asset) const;
    Date now() const;

    const std::filesystem::path container_;
    const DatabaseScope scope_;
    const std::optional<std::string> user_;
    const std::function<Date()> now_;
};

} // namespace Cloud

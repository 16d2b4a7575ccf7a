/*
 * Keeps typed records as JSON files in a container folder and answers each call straight from
 * disk, with nothing cached between calls. The scope and user choose a base folder, hashes of the
 * zone and record names give the path below it, and load() turns a file back into a record whose
 * assets point into the container's assets folder. Calls that touch records take one lock shared
 * by the process, then check the zone, then use the files. An existing record is replaced only by
 * a caller holding its current change tag, so callers go on with the record that save() returns.
 */
#include "FolderRecordDatabase.h"

#include "QDBoundedJSON.h"

#include "Account.h"
#include "AtomicFile.h"
#include "ContentHash.h"
#include "RecordJson.h"
#include "RecordPredicate.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>

namespace Cloud {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Every database of every container in this process, and every answer of the server, saves in
// turn: a save reads the stored record's tag and writes the new one as one step.
std::mutex& recordsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string hashOf(const std::string& text)
{
    return contentHash({ reinterpret_cast<const std::uint8_t*>(text.data()), text.size() });
}

// No key list keeps every field, while an empty list removes them all. Only the fields are cut;
// the record's ID, dates and change tag stay.
void keepDesired(TypedRecord& record, const DesiredKeys& desiredKeys)
{
    if (desiredKeys) {
        std::erase_if(record.fields, [&](const auto& field) {
            return std::find(desiredKeys->begin(), desiredKeys->end(), field.first) == desiredKeys->end();
        });
    }
}

} // namespace

FolderRecordDatabase::FolderRecordDatabase(fs::path container, DatabaseScope scope, std::optional<std::string> user,
    std::function<Date()> now)
    : container_(std::move(container))
    , scope_(scope)
    , user_(std::move(user))
    , now_(std::move(now))
{
}

Date FolderRecordDatabase::now() const
{
    return now_ ? now_() : std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now());
}

fs::path FolderRecordDatabase::assetPath(const std::string& contentHash) const
{
    return container_ / "assets" / contentHash;
}

// The public folder needs no user. The private one uses the user's name itself as a folder name,
// not a hash, so the name must pass isFolderName() before it joins the path.
fs::path FolderRecordDatabase::base() const
{
    if (scope_ == DatabaseScope::publicScope) {
        return container_ / "databases" / "public";
    }
    if (!user_ || !isFolderName(*user_)) {
        throw CloudError(ErrorCode::notAuthenticated, "No user is signed in to the cloud");
    }
    return container_ / "databases" / "private" / *user_;
}

fs::path FolderRecordDatabase::zoneFolder(const ZoneID& zone) const
{
    // The newline keeps the two parts apart: without it, zone "ab" of owner "c" and zone "a" of
    // owner "bc" would share a folder.
    return base() / "zones" / hashOf(zone.zoneName + "\n" + zone.ownerName);
}

fs::path FolderRecordDatabase::recordPath(const TypedRecordID& id) const
{
    return zoneFolder(id.zone) / "records" / (hashOf(id.recordName) + ".json");
}

// The default zone's folder is made on first use, even by a fetch. Any other zone counts as
// existing once its "records" folder is there, which saveZone() makes.
void FolderRecordDatabase::requireZone(const ZoneID& zone) const
{
    const fs::path folder = zoneFolder(zone);
    if (zone == ZoneID {}) {
        fs::create_directories(folder / "records");
        return;
    }
    std::error_code missing;
    if (!fs::is_directory(folder / "records", missing)) {
        throw CloudError(ErrorCode::zoneNotFound, "Zone does not exist: " + zone.zoneName);
    }
}

// A file that cannot be opened, is not JSON or does not describe a record gives nullopt, so
// callers see one kind of absence. Asset paths are worked out again from the content hash rather
// than taken from the file.
std::optional<TypedRecord> FolderRecordDatabase::load(const fs::path& file) const
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const json stored = QDBoundedJSON::parse(text);
    if (stored.is_discarded()) {
        return std::nullopt;
    }
    try {
        TypedRecord record = typedRecordFromJson(stored);
        for (auto* asset : assetsOf(record)) {
            asset->fileURL = assetPath(asset->contentHash);
        }
        return record;
    } catch (const CloudError&) {
        return std::nullopt;
    }
}

std::vector<TypedRecordResult> FolderRecordDatabase::fetch(const std::vector<TypedRecordID>& ids,
    const DesiredKeys& desiredKeys, const TypedFetchProgress& progress, const TypedResultHandler& perRecord)
{
    std::vector<TypedRecordResult> results;
    for (const auto& id : ids) {
        TypedRecordResult result { id, std::nullopt, std::nullopt };
        try {
            // The lock covers one record and ends with the try block, so the handlers below run
            // without it and other calls can get in between two records.
            std::lock_guard lock(recordsMutex());
            requireZone(id.zone);
            auto record = load(recordPath(id));
            // The ID inside the file must match as well; a file found at the hashed path is not
            // enough.
            if (!record || record->recordID != id) {
                throw CloudError(ErrorCode::unknownItem, "Record not found: " + id.recordName);
            }
            keepDesired(*record, desiredKeys);
            result.record = std::move(record);
        } catch (const CloudError& error) {
            result.error = error;
        }
        if (result.record && progress) {
            progress(id, 1.0);
        }
        if (perRecord) {
            perRecord(result);
        }
        // The result is moved away here, so this has to stay after the handlers that read it.
        results.push_back(std::move(result));
    }
    return results;
}

void FolderRecordDatabase::storeAsset(AssetFile& asset) const
{
    const fs::path stored = assetPath(asset.contentHash);
    std::error_code error;
    // An asset whose hash is already stored needs no local file: the record is pointed at the
    // stored copy. The hash must have the right form before it is looked up as a file name.
    if (!asset.contentHash.empty() && isContentHash(asset.contentHash) && fs::is_regular_file(stored, error)) {
        asset.fileURL = stored;
        asset.size = fs::file_size(stored, error);
        return;
    }
    std::ifstream in(asset.fileURL, std::ios::binary);
    if (!in) {
        throw CloudError(ErrorCode::assetFileNotFound, "Cannot read the asset file " + assetFileName(asset.fileURL, container_ / "assets"));
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The hash is taken from the bytes just read and replaces whatever the caller had set.
    asset.contentHash = hashOf(bytes);
    asset.size = bytes.size();
    asset.fileURL = assetPath(asset.contentHash);
    fs::create_directories(asset.fileURL.parent_path());
    // The name is the hash of the content, so a file already there holds the same bytes. Assets
    // are stored outside the records lock, so two saves may both reach the write, with equal
    // content.
    if (!fs::exists(asset.fileURL, error)) {
        writeFileAtomically(asset.fileURL, bytes);
    }
}

TypedRecord FolderRecordDatabase::save(const TypedRecord& record)
{
    if (!isRecordType(record.recordType)) {
        throw CloudError(ErrorCode::invalidArguments, "Not a record type: " + record.recordType);
    }
    if (record.recordID.recordName.empty()) {
        throw CloudError(ErrorCode::invalidArguments, "A record needs a name");
    }
    TypedRecord stored = record;
    for (auto* asset : assetsOf(stored)) {
        storeAsset(*asset);
    }
    std::lock_guard lock(recordsMutex());
    requireZone(record.recordID.zone);
    const fs::path file = recordPath(record.recordID);
    const auto existing = load(file);
    // Two callers fetch a record with tag "a"; the first save gives it tag "b", and the second,
    // still holding "a", is refused. A new record with an empty tag is refused likewise if the
    // name is taken. With nothing stored, any tag is accepted.
    if (existing && existing->changeTag != record.changeTag) {
        throw CloudError(ErrorCode::serverRecordChanged, "The record to insert already exists or changed on the server: " + record.recordID.recordName);
    }
    const Date saved = now();
    std::optional<TypedRecordID> userRecord;
    if (user_) {
        userRecord = TypedRecordID { "_" + Account::identityToken(*user_).substr(0, 32), {} };
    }
    // Creation date and creator come from the stored record, so a caller cannot change them by
    // saving.
    stored.creationDate = existing ? existing->creationDate : saved;
    stored.creatorUserRecordID = existing ? existing->creatorUserRecordID : userRecord;
    stored.modificationDate = saved;
    stored.lastModifiedUserRecordID = userRecord;
    stored.changeTag = randomSuffix();
    std::string text;
    try {
        // dump() throws on text that is not UTF-8. Doing this before the write leaves the stored
        // file as it was.
        text = typedRecordToJson(stored).dump();
    } catch (const json::exception&) {
        throw CloudError(ErrorCode::invalidArguments, "Record text is not valid UTF-8: " + record.recordID.recordName);
    }
    writeFileAtomically(file, text);
    return stored;
}

// No change tag is compared, so a removal goes ahead even if the record changed since it was
// fetched.
void FolderRecordDatabase::remove(const TypedRecordID& id)
{
    std::lock_guard lock(recordsMutex());
    requireZone(id.zone);
    std::error_code error;
    if (!fs::remove(recordPath(id), error)) {
        throw CloudError(ErrorCode::unknownItem, "Record not found: " + id.recordName);
    }
}

std::vector<TypedRecord> FolderRecordDatabase::query(const std::string& recordType, const std::string& predicate,
    const std::vector<TypedValue>& arguments, const ZoneID& zone)
{
    std::vector<TypedRecord> found;
    queryEach(recordType, predicate, arguments, zone, [&](TypedRecord&& record) { found.push_back(std::move(record)); });
    return found;
}

void FolderRecordDatabase::queryEach(const std::string& recordType, const std::string& predicateText,
    const std::vector<TypedValue>& arguments, const ZoneID& zone, const std::function<void(TypedRecord&&)>& each)
{
    if (!isRecordType(recordType)) {
        throw CloudError(ErrorCode::invalidArguments, "Not a record type: " + recordType);
    }
    const RecordPredicate predicate = RecordPredicate::parse(predicateText, arguments);
    // Held until the last match is handed over, so `each` must not call this or another
    // FolderRecordDatabase on the same thread: the mutex is not recursive.
    std::lock_guard lock(recordsMutex());
    requireZone(zone);
    // The matches' names first, then each read again in name order: one record is held at a time.
    std::vector<std::pair<std::string, fs::path>> matches;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(zoneFolder(zone) / "records", error)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        const auto record = load(entry.path());
        if (record && record->recordType == recordType && predicate.matches(*record)) {
            matches.emplace_back(record->recordID.recordName, entry.path());
        }
    }
    // Directory order is unspecified; sorting the pairs puts the matches in record-name order.
    std::sort(matches.begin(), matches.end());
    for (const auto& [name, file] : matches) {
        if (auto record = load(file)) {
            each(std::move(*record));
        }
    }
}

void FolderRecordDatabase::saveZone(const ZoneID& zone)
{
    if (zone.zoneName.empty()) {
        throw CloudError(ErrorCode::invalidArguments, "A zone needs a name");
    }
    std::lock_guard lock(recordsMutex());
    const fs::path folder = zoneFolder(zone);
    // Saving a zone again keeps its records: existing folders are left alone and only zone.json is
    // rewritten.
    fs::create_directories(folder / "records");
    writeFileAtomically(folder / "zone.json", zoneToJson(zone).dump());
}

} // namespace Cloud

/*
 * Stores records as JSON files under "records" and their assets under "assets", each asset named
 * by the hash of its content. Public operations pass through enterCall(), which counts them and
 * applies the delay and the failures that a caller has set up. Fetches load single files, queries
 * go through page() over a cached scan of the folder, and modify() checks all the saves, stores
 * their assets and only then writes records. mutex_ guards the counters, delays and planned
 * failures, scanMutex_ the scan cache and query snapshots, and writeMutex_ lets one modify() run
 * at a time.
 */
#include "FolderDatabase.h"

#include "QDBoundedJSON.h"

#include "AtomicFile.h"
#include "ContentHash.h"
#include "RecordJson.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace Cloud {

namespace fs = std::filesystem;
using nlohmann::json;


// Without a key list the record keeps all its fields, while an empty list removes all of them. The
// ID, type and modification date stay either way.
Record withDesiredKeys(Record record, const DesiredKeys& desiredKeys)
{
    if (!desiredKeys) {
        return record;
    }
    std::erase_if(record.fields, [&](const auto& field) {
        return std::find(desiredKeys->begin(), desiredKeys->end(), field.first) == desiredKeys->end();
    });
    return record;
}

// What a cursor carries between pages. It holds the whole query and not just a snapshot name, so
// the next page can still be found after the snapshot has been dropped.
struct FolderDatabase::CursorState {
    Query query;
    std::size_t offset = 0;
    // The matches of the first page, kept for the pages that follow; found again by offset when gone.
    std::string snapshot;

    std::string token() const
    {
        json out = { { "recordType", query.recordType }, { "prefix", query.hashpathPrefix }, { "offset", offset },
            { "snapshot", snapshot } };
        if (query.modifiedAfter) {
            out["modifiedAfter"] = unixSeconds(*query.modifiedAfter);
        }
        return out.dump();
    }

    static CursorState parse(const std::string& token)
    {
        const json in = QDBoundedJSON::parse(token);
        // The token comes back from the caller, so the type of each needed value is checked before
        // it is read. Requiring an unsigned number refuses a negative offset such as -1, which
        // would otherwise turn into a huge position.
        if (!in.is_object() || !in.contains("recordType") || !in["recordType"].is_string() || !in.contains("prefix") || !in["prefix"].is_string() || !in.contains("offset") || !in["offset"].is_number_unsigned() || (in.contains("modifiedAfter") && !in["modifiedAfter"].is_number())) {
            throw CloudError(ErrorCode::invalidArguments, "The query cursor is not valid");
        }
        CursorState state;
        state.query.recordType = in["recordType"].get<std::string>();
        state.query.hashpathPrefix = in["prefix"].get<std::string>();
        if (in.contains("modifiedAfter")) {
            state.query.modifiedAfter = dateFromUnixSeconds(in["modifiedAfter"].get<double>());
        }
        state.offset = in["offset"].get<std::size_t>();
        // The snapshot is optional: without one the name stays empty, and page() scans the records
        // again.
        if (in.contains("snapshot") && in["snapshot"].is_string()) {
            state.snapshot = in["snapshot"].get<std::string>();
        }
        return state;
    }
};

// Creating the folders throws if the file system refuses, so a database object does not exist
// without them. An empty clock function is allowed, and now() then uses the system clock.
FolderDatabase::FolderDatabase(fs::path root, std::function<Date()> now)
    : root_(std::move(root))
    , now_(std::move(now))
{
    fs::create_directories(root_ / "records");
    fs::create_directories(root_ / "assets");
}

FolderDatabase::~FolderDatabase()
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    delayChanged_.notify_all();
}

Date FolderDatabase::now() const
{
    return now_ ? now_() : std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now());
}

fs::path FolderDatabase::assetPath(const std::string& hash) const
{
    return root_ / "assets" / hash;
}

// Record names never become paths: each record file is named by the hash of its name.
fs::path FolderDatabase::recordPath(const std::string& recordName) const
{
    return root_ / "records" / (contentHash({ reinterpret_cast<const std::uint8_t*>(recordName.data()), recordName.size() }) + ".json");
}

void FolderDatabase::setPageSize(int records)
{
    // At least one record per page, because a page size of 0 would give cursors that never move
    // forward.
    pageSize_ = std::max(1, records);
}

FolderDatabaseCalls FolderDatabase::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

// Replaces any earlier plan. With a count of 2 the next two calls throw the error and the third
// runs normally; a count of 0 cancels the plan.
void FolderDatabase::failNextCalls(const CloudError& error, int count)
{
    std::lock_guard lock(mutex_);
    callFailure_ = error;
    failuresLeft_ = count;
}

// The failure is consulted by fetchEachRecord(), and so by fetchRecords(), and lasts until it is
// cleared. fetchRecord(), queries and modify() do not look at it.
void FolderDatabase::failRecord(const std::string& recordName, const CloudError& error)
{
    std::lock_guard lock(mutex_);
    recordFailures_.insert_or_assign(recordName, error);
}

void FolderDatabase::clearRecordFailures()
{
    std::lock_guard lock(mutex_);
    recordFailures_.clear();
}

void FolderDatabase::setDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(mutex_);
    delay_ = delay;
}

// A zero delay covers the calls still to come, and the new generation number ends the waits
// already in progress. Because the waiters compare generations, setting a new delay straight
// afterwards does not put them back to sleep.
void FolderDatabase::releaseDelays()
{
    {
        std::lock_guard lock(mutex_);
        delay_ = std::chrono::milliseconds(0);
        ++delayGeneration_;
    }
    delayChanged_.notify_all();
}

// Runs first in each operation. It counts, then waits, then throws, so a call that is made to fail
// is still counted and delayed.
void FolderDatabase::enterCall(int FolderDatabaseCalls::*counter)
{
    std::unique_lock lock(mutex_);
    ++(calls_.*counter);
    if (delay_.count() > 0) {
        const auto generation = delayGeneration_;
        // The wait releases mutex_, so other calls can enter and releaseDelays() can take the lock
        // meanwhile. The call goes on in the same way whether the time ran out or the wait was
        // ended early.
        delayChanged_.wait_for(lock, delay_, [&] { return closing_ || delayGeneration_ != generation; });
    }
    if (failuresLeft_ > 0) {
        --failuresLeft_;
        throw *callFailure_;
    }
}

// A file that cannot be opened, parsed or turned into a record counts as no record, so one damaged
// file does not stop a whole scan.
std::optional<Record> FolderDatabase::loadFile(const fs::path& file) const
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
        Record record = recordFromJson(stored);
        for (auto& [key, value] : record.fields) {
            if (auto* asset = std::get_if<AssetFile>(&value)) {
                // The path is built anew from the hash, so records stay valid when the root folder
                // is moved.
                asset->fileURL = assetPath(asset->contentHash);
            }
        }
        return record;
    } catch (const CloudError&) {
        return std::nullopt;
    }
}

std::optional<Record> FolderDatabase::load(const std::string& recordName) const
{
    auto record = loadFile(recordPath(recordName));
    // The file is found by the hash of the name, so the name stored inside is compared too. A file
    // that holds some other record counts as not found.
    if (record && record->recordName() != recordName) {
        return std::nullopt;
    }
    return record;
}

// Gives one result per requested ID in the order asked, repeated IDs included. Progress is
// reported only for records that were found, just before their result is handed over.
std::vector<RecordResult> FolderDatabase::fetchRecords(const std::vector<RecordID>& ids,
    const DesiredKeys& desiredKeys, const RecordProgress& progress, const RecordResultHandler& perRecord)
{
    std::vector<RecordResult> results;
    fetchEachRecord(ids, desiredKeys, [&](const RecordResult& result) {
        if (result.record && progress) {
            progress(result.recordID, 1.0);
        }
        if (perRecord) {
            perRecord(result);
        }
        results.push_back(result);
    });
    return results;
}

void FolderDatabase::fetchEachRecord(const std::vector<RecordID>& ids, const DesiredKeys& desiredKeys,
    const RecordResultHandler& perRecord)
{
    enterCall(&FolderDatabaseCalls::fetchRecords);
    std::map<std::string, CloudError> failures;
    {
        std::lock_guard lock(mutex_);
        // Works on a copy so that mutex_ is free while records load and perRecord runs; the
        // handler may then change the planned failures without blocking. Such changes take effect
        // from the next fetch.
        failures = recordFailures_;
    }
    for (const auto& id : ids) {
        RecordResult result { id, std::nullopt, std::nullopt };
        // A planned failure wins over a record that exists. Failures of single records travel in
        // their results, so the remaining IDs are still handled, whereas fetchRecord() throws.
        if (const auto failure = failures.find(id.recordName); failure != failures.end()) {
            result.error = failure->second;
        } else if (auto record = load(id.recordName)) {
            result.record = withDesiredKeys(std::move(*record), desiredKeys);
        } else {
            result.error = CloudError(ErrorCode::unknownItem, "Record not found: " + id.recordName);
        }
        perRecord(result);
    }
}

Record FolderDatabase::fetchRecord(const RecordID& id)
{
    enterCall(&FolderDatabaseCalls::fetchRecord);
    if (auto record = load(id.recordName)) {
        return *record;
    }
    throw CloudError(ErrorCode::unknownItem, "Record not found: " + id.recordName);
}

// Delivers the matches from offset onwards and returns a cursor if more remain. With 5 matches and
// a page size of 2, the pages end at 2, 4 and 5, and the last one returns no cursor.
std::optional<QueryCursor> FolderDatabase::page(const Query& query, std::size_t offset,
    const DesiredKeys& desiredKeys, int resultsLimit, const std::string& snapshotName,
    const RecordResultHandler& perRecord)
{
    if (!isRecordType(query.recordType)) {
        throw CloudError(ErrorCode::invalidArguments, "Not a record type: " + query.recordType);
    }
    // The lock is held until the page is delivered, perRecord included, so a slow handler holds up
    // other queries on this object.
    std::lock_guard lock(scanMutex_);
    std::shared_ptr<const std::vector<Record>> matches;
    std::string snapshot = snapshotName;
    // Later pages read the list saved by the first one, so changes to records in between neither
    // skip nor repeat a match. If the snapshot is gone, a fresh scan takes its place and the
    // offset counts in the new list.
    if (const auto kept = snapshots_.find(snapshot); !snapshot.empty() && kept != snapshots_.end()) {
        matches = kept->second;
    } else {
        auto found = std::make_shared<std::vector<Record>>();
        for (const auto& [file, scanned] : scanRecords()) {
            const Record* record = scanned.record ? &*scanned.record : nullptr;
            if (!record || record->recordType != query.recordType) {
                continue;
            }
            const std::string* hashpath = record->string("hashpath");
            // A record without a hashpath string does not match, not even with an empty prefix.
            if (!hashpath || !hashpath->starts_with(query.hashpathPrefix)) {
                continue;
            }
            // Only strictly later dates match, and a record without a date is left out whenever a
            // limit is given.
            if (query.modifiedAfter && !(record->modificationDate && *record->modificationDate > *query.modifiedAfter)) {
                continue;
            }
            found->push_back(*record);
        }
        // The scan is ordered by hashed file names. Sorting by record name gives a fixed order, so
        // an offset keeps its meaning when the list has to be built again.
        std::sort(found->begin(), found->end(),
            [](const Record& a, const Record& b) { return a.recordName() < b.recordName(); });
        matches = std::move(found);
        snapshot.clear();
    }

    // An offset equal to the size is allowed and gives an empty last page. Refusing larger ones
    // also keeps the subtraction below from wrapping around.
    if (offset > matches->size()) {
        throw CloudError(ErrorCode::invalidArguments, "The query cursor is not valid");
    }
    // The caller's limit can shrink a page but not enlarge it: with a page size of 100, a limit of
    // 20 gives 20, while 500 or 0 gives 100.
    const std::size_t size = static_cast<std::size_t>(resultsLimit > 0 ? std::min(resultsLimit, pageSize_.load()) : pageSize_.load());
    const std::size_t end = offset + std::min(size, matches->size() - offset);
    for (std::size_t i = offset; i < end; ++i) {
        perRecord({ (*matches)[i].recordID, withDesiredKeys((*matches)[i], desiredKeys), {} });
    }
    if (end < matches->size()) {
        // A snapshot is saved only when a further page exists and the matches came from a scan;
        // following pages keep its name. Past the maximum, the oldest snapshot goes first, and
        // cursors that name it fall back to a new scan.
        if (snapshot.empty()) {
            snapshot = randomSuffix();
            snapshotOrder_.push_back(snapshot);
            snapshots_.emplace(snapshot, matches);
            if (snapshotOrder_.size() > maximumSnapshots) {
                snapshots_.erase(snapshotOrder_.front());
                snapshotOrder_.pop_front();
            }
        }
        return QueryCursor { CursorState { query, end, snapshot }.token() };
    }
    return std::nullopt;
}

// A query reads every record, so the parsed records are kept and a file is read again only when
// the directory shows it replaced (another inode, time or size), by this object or another process.
const std::map<std::string, FolderDatabase::ScannedRecord>& FolderDatabase::scanRecords()
{
    const fs::path folder = root_ / "records";
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) {
        scanned_.clear();
        return scanned_;
    }
    // Built from what the folder holds now, so entries of deleted files disappear when this map
    // replaces the old one.
    std::map<std::string, ScannedRecord> current;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (!name.ends_with(".json") || name.front() == '.') {
            continue;
        }
        struct stat info { };
        // Links are not followed and anything but a regular file is skipped. An entry that
        // vanished since it was listed fails here and is skipped as well.
        if (::fstatat(::dirfd(directory), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
            continue;
        }
        // The stamp is taken before the file is read. If the file is replaced in between, the
        // cache holds newer content under the older stamp, and the next scan sees a difference and
        // reads it again.
        ScannedRecord stamp { info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_size, std::nullopt };
        const auto known = scanned_.find(name);
        if (known != scanned_.end() && known->second.sameFile(stamp)) {
            current.emplace(name, std::move(known->second));
            continue;
        }
        // A file that gives no record is cached with an empty one, so it is not parsed again until
        // it changes; page() passes over such entries.
        stamp.record = loadFile(folder / name);
        current.emplace(name, std::move(stamp));
    }
    ::closedir(directory);
    scanned_ = std::move(current);
    return scanned_;
}

QueryPage FolderDatabase::query(const Query& query, const DesiredKeys& desiredKeys, int resultsLimit)
{
    QueryPage result;
    result.cursor = queryEach(query, desiredKeys, resultsLimit,
        [&](const RecordResult& found) { result.results.push_back(found); });
    return result;
}

QueryPage FolderDatabase::continueQuery(const QueryCursor& cursor, const DesiredKeys& desiredKeys, int resultsLimit)
{
    QueryPage result;
    result.cursor = continueQueryEach(cursor, desiredKeys, resultsLimit,
        [&](const RecordResult& found) { result.results.push_back(found); });
    return result;
}

std::optional<QueryCursor> FolderDatabase::queryEach(const Query& query, const DesiredKeys& desiredKeys,
    int resultsLimit, const RecordResultHandler& perRecord)
{
    enterCall(&FolderDatabaseCalls::query);
    // Offset 0 with no snapshot name makes page() scan the folder, so a new query sees the current
    // records.
    return page(query, 0, desiredKeys, resultsLimit, {}, perRecord);
}

std::optional<QueryCursor> FolderDatabase::continueQueryEach(const QueryCursor& cursor,
    const DesiredKeys& desiredKeys, int resultsLimit, const RecordResultHandler& perRecord)
{
    // Comes before the token is parsed, so a planned failure is thrown even when the cursor is
    // invalid.
    enterCall(&FolderDatabaseCalls::continueQuery);
    const CursorState state = CursorState::parse(cursor.token);
    return page(state.query, state.offset, desiredKeys, resultsLimit, state.snapshot, perRecord);
}

// Copies the assets of a record into the store and returns the record with their new paths, hashes
// and sizes. The first pass only adds up the sizes, which gives progress its total and finds an
// unreadable file before anything is copied.
Record FolderDatabase::storeAssets(const Record& record, const RecordProgress& progress)
{
    Record stored = record;
    std::uint64_t total = 0;
    for (const auto& [key, value] : record.fields) {
        if (const auto* asset = std::get_if<AssetFile>(&value)) {
            std::error_code error;
            const auto size = fs::file_size(asset->fileURL, error);
            if (error) {
                throw CloudError(ErrorCode::assetFileNotFound, "Cannot read the asset file " + assetFileName(asset->fileURL, root_ / "assets"));
            }
            total += size;
        }
    }
    std::uint64_t done = 0;
    for (auto& [key, value] : stored.fields) {
        auto* asset = std::get_if<AssetFile>(&value);
        if (!asset) {
            continue;
        }
        const std::string name = asset->fileURL.filename().string();
        // An asset that already lies in the store under a hash name is used as it is, which is the
        // usual case for a fetched record saved again. Its size still counts as done, or progress
        // would lag behind the total.
        if (asset->fileURL.parent_path() == root_ / "assets" && isContentHash(name) && fs::exists(asset->fileURL)) {
            asset->contentHash = name;
            asset->size = fs::file_size(asset->fileURL);
            done += asset->size;
            continue;
        }
        std::ifstream in(asset->fileURL, std::ios::binary);
        if (!in) {
            throw CloudError(ErrorCode::assetFileNotFound, "Cannot read the asset file " + assetFileName(asset->fileURL, root_ / "assets"));
        }
        // The final name is known only once the content is hashed. The temporary lies in the
        // assets folder itself, so the rename stays within one directory and does not have to
        // copy.
        const fs::path temporary = root_ / "assets" / (".incoming-" + randomSuffix());
        std::string hash;
        std::uint64_t size = 0;
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            std::vector<char> buffer(1 << 16);
            while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
                out.write(buffer.data(), in.gcount());
                size += static_cast<std::uint64_t>(in.gcount());
                done += static_cast<std::uint64_t>(in.gcount());
                if (progress && total > 0) {
                    // Assets of 300 and 100 bytes report 0.75 after the first and 1.0 after the
                    // second. The cap matters if a file has grown since its size was taken.
                    progress(record.recordID, std::min(1.0, static_cast<double>(done) / static_cast<double>(total)));
                }
            }
            if (in.bad() || !out.flush()) {
                out.close();
                std::error_code ignored;
                fs::remove(temporary, ignored);
                throw CloudError(ErrorCode::internalError, "Cannot store the asset file " + asset->fileURL.string());
            }
        }
        // The stream was closed by the end of the block above, so all bytes are in the file.
        // Hashing the stored copy and not the source makes the name match what was stored, even if
        // the source changed meanwhile.
        hash = fileContentHash(temporary);
        // Equal content gives an equal name, so an asset stored before is simply replaced by the
        // same bytes.
        fs::rename(temporary, assetPath(hash));
        asset->contentHash = hash;
        asset->size = size;
        asset->fileURL = assetPath(hash);
    }
    // Reported even for a record without assets, so a caller that waits for 1.0 gets it.
    if (progress) {
        progress(record.recordID, 1.0);
    }
    return stored;
}

void FolderDatabase::writeRecord(const Record& record)
{
    std::string text;
    try {
        // dump() throws on text that is not valid UTF-8. This happens before the file is touched,
        // so the stored record stays as it was.
        text = recordToJson(record).dump();
    } catch (const json::exception&) {
        throw CloudError(ErrorCode::invalidArguments, "Record text is not valid UTF-8: " + record.recordName());
    }
    writeFileAtomically(recordPath(record.recordName()), text);
}

ModifyResult FolderDatabase::modify(const std::vector<Record>& saves, const std::vector<RecordID>& deletes,
    SavePolicy policy, bool atomic, const RecordProgress& progress)
{
    enterCall(&FolderDatabaseCalls::modify);
    // Held from the comparison of dates to the last write, so two calls on this object cannot both
    // pass the check against the same stored record. It is taken after enterCall(), so a delayed
    // call does not block others.
    std::lock_guard writing(writeMutex_);

    ModifyResult result;
    std::vector<std::optional<Record>> existing;
    bool anyFailed = false;
    for (const auto& record : saves) {
        RecordResult outcome { record.recordID, std::nullopt, std::nullopt };
        // One entry is added per save, even for a save that fails, because the later loops use the
        // same index for saves, existing, prepared and result.saved.
        existing.push_back(load(record.recordName()));
        if (!isRecordType(record.recordType)) {
            outcome.error = CloudError(ErrorCode::invalidArguments, "Not a record type: " + record.recordType);
        } else if (policy == SavePolicy::ifServerRecordUnchanged && existing.back() && existing.back()->modificationDate != record.modificationDate) {
            outcome.error = CloudError(ErrorCode::serverRecordChanged, "The record changed on the server: " + record.recordName());
        } else {
            for (const auto& [key, value] : record.fields) {
                const auto* asset = std::get_if<AssetFile>(&value);
                if (asset && !fs::is_regular_file(asset->fileURL)) {
                    outcome.error = CloudError(ErrorCode::assetFileNotFound,
                        "Cannot read the asset file " + assetFileName(asset->fileURL, root_ / "assets"));
                }
            }
        }
        anyFailed = anyFailed || outcome.error.has_value();
        result.saved.push_back(std::move(outcome));
    }
    // An atomic call stops here before any asset, record or deletion is carried out, and the
    // message quotes the first failure.
    if (atomic && anyFailed) {
        const auto failed = std::find_if(result.saved.begin(), result.saved.end(), [](auto& r) { return r.error; });
        throw CloudError(ErrorCode::partialFailure, std::string("Nothing was saved: ") + failed->error->what());
    }

    // The assets of all the records are stored before the first record is written. If one fails in
    // an atomic call, no record has changed, although assets already copied stay in the store;
    // otherwise only that record is marked as failed.
    std::vector<Record> prepared(saves.size());
    for (std::size_t i = 0; i < saves.size(); ++i) {
        if (result.saved[i].error) {
            continue;
        }
        try {
            prepared[i] = storeAssets(saves[i], progress);
        } catch (const CloudError& error) {
            if (atomic) {
                throw;
            }
            result.saved[i].error = error;
        }
    }
    for (std::size_t i = 0; i < saves.size(); ++i) {
        if (result.saved[i].error) {
            continue;
        }
        Record stored = std::move(prepared[i]);
        // Lays the given fields over the stored ones: stored a=1, b=2 with a save of b=3 becomes
        // a=1, b=3. Under the other policies the saved fields replace the old set, so a field left
        // out is gone.
        if (policy == SavePolicy::changedKeys && existing[i]) {
            auto merged = existing[i]->fields;
            for (auto& [key, value] : stored.fields) {
                merged.insert_or_assign(key, std::move(value));
            }
            stored.fields = std::move(merged);
        }
        // The date comes from this database and not from the caller. It is returned with the
        // record, so saving that result again passes the unchanged check as long as nobody else
        // has written it.
        stored.modificationDate = now();
        writeRecord(stored);
        result.saved[i].record = std::move(stored);
    }
    // Deletions come after the saves, so an ID in both lists ends up deleted. A record that does
    // not exist is reported as deleted too, and the asset files of a deleted record stay in the
    // store.
    for (const auto& id : deletes) {
        std::error_code ignored;
        fs::remove(recordPath(id.recordName), ignored);
        result.deleted.push_back({ id, std::nullopt, std::nullopt });
    }
    return result;
}

} // namespace Cloud

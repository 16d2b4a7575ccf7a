/*
 * Talks to the cloud server over HTTP: record calls post JSON and parse a JSON answer, while
 * assets travel as separate raw transfers addressed by content hash. Curl handles come from idle
 * pools guarded by one mutex, so calls on different threads can reuse them. The curl callbacks
 * fill sinks with a size limit, and refusing a chunk is how they end a transfer that grows too
 * large. A save uploads its assets before it posts the records; a query posts first and then
 * passes the page's results to Fetch for their assets.
 */
#include "HttpDatabase.h"

#include "QDBoundedJSON.h"

#include "ContentHash.h"
#include "HttpFetch.h"
#include "HttpHandle.h"
#include "RecordJson.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace Cloud {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Shared by all databases in the process, so curl's global setup runs once even when several are
// constructed at the same time.
void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A page without a results array is an error, but one without a text cursor is simply the last
// page.
QueryPage pageFrom(const json& answer)
{
    QueryPage page;
    if (!answer.contains("results") || !answer["results"].is_array()) {
        throw CloudError(ErrorCode::serverRejectedRequest, "The server's page has no results");
    }
    for (const auto& result : answer["results"]) {
        page.results.push_back(resultFromJson(result));
    }
    if (answer.contains("cursor") && answer["cursor"].is_string()) {
        page.cursor = QueryCursor { answer["cursor"].get<std::string>() };
    }
    return page;
}

} // namespace

// Strings are checked for UTF-8 only when they are written out, so bad record text shows up here
// and is reported as the caller's mistake.
std::string dump(const json& body)
{
    try {
        return body.dump();
    } catch (const json::exception&) {
        throw CloudError(ErrorCode::invalidArguments, "Record text is not valid UTF-8");
    }
}

json parseAnswer(const std::string& body)
{
    json answer = QDBoundedJSON::parse(body);
    // An array or a bare value is refused too, since callers look up members by name.
    if (answer.is_discarded() || !answer.is_object()) {
        throw CloudError(ErrorCode::serverRejectedRequest, "The server's answer is not JSON");
    }
    return answer;
}

std::size_t appendText(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* sink = static_cast<TextSink*>(user);
    const std::size_t bytes = size * count;
    // The whole chunk is refused, not cut: with a limit of 1000 and 900 bytes held, a chunk of 200
    // leaves the text at 900. Returning less than was offered makes curl fail the transfer, and
    // the flag lets post() tell why.
    if (sink->text.size() + bytes > sink->limit) {
        sink->overflowed = true;
        return 0;
    }
    sink->text.append(data, bytes);
    return bytes;
}

std::size_t writeFile(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* sink = static_cast<FileSink*>(user);
    const std::size_t bytes = size * count;
    // The limit is the asset's expected size, so a longer body ends the transfer at the first
    // chunk that would pass it.
    if (sink->written + bytes > sink->limit) {
        return 0;
    }
    sink->written += bytes;
    // Hashing each chunk as it arrives saves reading the finished file again to check it.
    sink->digest.add(data, bytes);
    return std::fwrite(data, 1, bytes, sink->file);
}

// Hands the byte counts to the Transfer behind `user`. Returning 0 tells curl to carry on.
int reportTransfer(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    (*static_cast<Transfer*>(user))(downloaded, uploaded);
    return 0;
}

// Aborts a JSON call once the database is stopped.
static int abortWhenStopped(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // Curl ends the transfer when its progress callback returns anything but 0.
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// The server's error form, or a plain failure naming the status.
[[noreturn]] void throwAnswer(long status, const std::string& body)
{
    // Parsed directly and not by parseAnswer(), because a body that is not JSON must still lead to
    // the error that names the HTTP status.
    const nlohmann::json answer = QDBoundedJSON::parse(body);
    if (answer.is_object() && answer.contains("error")) {
        throw errorFromJson(answer["error"]);
    }
    throw CloudError(ErrorCode::serverRejectedRequest, "The server answered with HTTP status " + std::to_string(status));
}

HttpDatabase::HttpDatabase(HttpDatabaseOptions options)
    : options_(std::move(options))
{
    initialiseCurl();
    std::string pattern = (fs::temp_directory_path() / "cloud-downloads-XXXXXX").string();
    // mkdtemp() replaces the X's in the string itself, so `pattern` holds the real folder name
    // afterwards and each database gets a folder of its own.
    if (!::mkdtemp(pattern.data())) {
        throw CloudError(ErrorCode::internalError, "Cannot make a download folder");
    }
    downloads_ = pattern;
}

HttpDatabase::~HttpDatabase()
{
    for (void* multi : idleMultis_) {
        curl_multi_cleanup(static_cast<CURLM*>(multi));
    }
    for (void* handle : idleHandles_) {
        curl_easy_cleanup(static_cast<CURL*>(handle));
    }
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(downloads_, ignored);
}

// The lock covers only the idle list; a new handle is made after it is released.
HttpDatabase::Handle HttpDatabase::acquire()
{
    {
        std::lock_guard lock(handlesMutex_);
        if (!idleHandles_.empty()) {
            CURL* curl = static_cast<CURL*>(idleHandles_.back());
            idleHandles_.pop_back();
            return Handle(*this, curl);
        }
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        throw CloudError(ErrorCode::internalError, "Cannot start an HTTP transfer");
    }
    return Handle(*this, curl);
}

void* HttpDatabase::acquireMulti()
{
    {
        std::lock_guard lock(handlesMutex_);
        if (!idleMultis_.empty()) {
            void* multi = idleMultis_.back();
            idleMultis_.pop_back();
            return multi;
        }
    }
    CURLM* multi = curl_multi_init();
    if (!multi) {
        throw CloudError(ErrorCode::internalError, "Cannot start an HTTP transfer");
    }
    // These limits hold for each multi by itself, so two multis in use may together open twice
    // maximumConnections.
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, options_.maximumConnections);
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, options_.maximumConnections);
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, options_.maximumConnections);
    return multi;
}

// Keeps at most two idle multis. A third is closed along with its connections, after the lock is
// released.
void HttpDatabase::releaseMulti(void* multi)
{
    // Each keeps its connections open; a burst of callers must not leave the server all of its slots.
    constexpr std::size_t maximumIdleMultis = 2;
    {
        std::lock_guard lock(handlesMutex_);
        if (idleMultis_.size() < maximumIdleMultis) {
            idleMultis_.push_back(multi);
            return;
        }
    }
    curl_multi_cleanup(static_cast<CURLM*>(multi));
}

std::string HttpDatabase::post(const std::string& path, const std::string& body, bool authorised, bool identified)
{
    Handle handle = acquire();
    handle.prepare(options_.baseURL + path, authorised, "application/json", identified);
    TextSink sink { {}, options_.maximumJsonBytes };
    curl_easy_setopt(handle.get(), CURLOPT_POST, 1L);
    // Curl does not copy the body, so `body` must live until perform() returns. The explicit size
    // below keeps curl from measuring it as a C string.
    curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT, static_cast<long>(options_.requestTimeout.count()));
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, appendText);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &sink);
    // Curl calls the progress function only when NOPROGRESS is 0; without this line
    // stopTransfers() would not reach the call.
    curl_easy_setopt(handle.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle.get(), CURLOPT_XFERINFOFUNCTION, abortWhenStopped);
    curl_easy_setopt(handle.get(), CURLOPT_XFERINFODATA, &stopped_);
    long status = 0;
    try {
        status = handle.perform();
    } catch (const CloudError&) {
        // A refused chunk looks like any other failed transfer to curl, so the sink's flag picks
        // out an answer that passed the limit.
        if (sink.overflowed) {
            throw CloudError(ErrorCode::limitExceeded, "The server's answer is too large");
        }
        throw;
    }
    if (status != 200 && status != 201) {
        throwAnswer(status, sink.text);
    }
    return sink.text;
}

std::vector<RecordResult> HttpDatabase::fetchRecords(const std::vector<RecordID>& ids, const DesiredKeys& desiredKeys,
    const RecordProgress& progress, const RecordResultHandler& perRecord)
{
    Fetch fetch(*this, progress, perRecord);
    return fetch.records(ids, desiredKeys);
}

void HttpDatabase::stopTransfers()
{
    // Only sets a flag: a JSON call under way ends when curl next runs its progress callback, not
    // at once.
    stopped_ = true;
}

Record HttpDatabase::fetchRecord(const RecordID& id)
{
    auto results = fetchRecords({ id }, std::nullopt);
    // One ID is asked for, so the first result is the answer. Its error is thrown before the
    // record is touched, since a failed result need not hold one.
    if (results.front().error) {
        throw *results.front().error;
    }
    return std::move(*results.front().record);
}

QueryPage HttpDatabase::query(const Query& query, const DesiredKeys& desiredKeys, int resultsLimit)
{
    json body = { { "recordType", query.recordType },
        { "prefix", query.hashpathPrefix },
        { "desiredKeys", desiredKeysToJson(desiredKeys) },
        { "limit", resultsLimit } };
    if (query.modifiedAfter) {
        body["modifiedAfter"] = unixSeconds(*query.modifiedAfter);
    }
    QueryPage page = pageFrom(parseAnswer(post("/query", dump(body), false)));
    Fetch(*this, {}, {}).assets(page.results);
    return page;
}

QueryPage HttpDatabase::continueQuery(const QueryCursor& cursor, const DesiredKeys& desiredKeys, int resultsLimit)
{
    // The token stands for the query, so type and prefix are not sent again; the keys and limit
    // are, and may differ from page to page.
    const json body = { { "cursor", cursor.token }, { "desiredKeys", desiredKeysToJson(desiredKeys) }, { "limit", resultsLimit } };
    QueryPage page = pageFrom(parseAnswer(post("/continue", dump(body), false)));
    Fetch(*this, {}, {}).assets(page.results);
    return page;
}

// The caller must have set the asset's size and content hash: the size tells curl how much to send
// and the hash forms the address. `sent` gets the running total of bytes, not the latest step.
void HttpDatabase::upload(const AssetFile& asset, const std::function<void(std::uint64_t)>& sent)
{
    std::FILE* file = std::fopen(asset.fileURL.c_str(), "rb");
    if (!file) {
        throw CloudError(ErrorCode::assetFileNotFound, "Cannot read the asset file " + asset.fileURL.string());
    }
    TextSink answer { {}, options_.maximumJsonBytes };
    Transfer transfer = [&](curl_off_t, curl_off_t uploaded) { sent(static_cast<std::uint64_t>(uploaded)); };
    long status = 0;
    try {
        // Declared inside the try so that the handle is gone before the file it reads from is
        // closed, on success and on failure.
        Handle handle = acquire();
        handle.prepare(options_.baseURL + "/assets/" + asset.contentHash, true, "application/octet-stream");
        curl_easy_setopt(handle.get(), CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(handle.get(), CURLOPT_READDATA, file);
        curl_easy_setopt(handle.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(asset.size));
        curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, appendText);
        curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &answer);
        curl_easy_setopt(handle.get(), CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle.get(), CURLOPT_XFERINFOFUNCTION, reportTransfer);
        curl_easy_setopt(handle.get(), CURLOPT_XFERINFODATA, &transfer);
        status = handle.perform();
    } catch (...) {
        std::fclose(file);
        throw;
    }
    std::fclose(file);
    if (status != 200 && status != 201) {
        throwAnswer(status, answer.text);
    }
}

json HttpDatabase::call(const std::string& path, const json& body, bool authorised)
{
    // Asks for an identified request, which the record calls in this class do not.
    return parseAnswer(post(path, dump(body), authorised, true));
}

// Fills in the size and hash on the caller's asset, as upload() needs both.
void HttpDatabase::uploadAsset(AssetFile& asset)
{
    std::error_code error;
    asset.size = fs::file_size(asset.fileURL, error);
    if (error) {
        throw CloudError(ErrorCode::assetFileNotFound, "Cannot read the asset file " + asset.fileURL.string());
    }
    asset.contentHash = fileContentHash(asset.fileURL);
    upload(asset, [](std::uint64_t) {});
}

void HttpDatabase::downloadAsset(AssetFile& asset, const std::function<void(double)>& progress)
{
    // The random suffix gives two downloads of the same asset separate files.
    const fs::path target = downloads_ / (asset.contentHash + "-" + randomSuffix());
    std::FILE* file = std::fopen(target.c_str(), "wb");
    if (!file) {
        throw CloudError(ErrorCode::internalError, "Cannot make a download file");
    }
    auto temporary = std::make_shared<const TemporaryFile>(target);
    FileSink sink { file, 0, asset.size };
    Transfer transfer = [&](curl_off_t downloaded, curl_off_t) {
        // An empty asset would divide by zero, so it reports only the final 1.0.
        if (progress && asset.size > 0) {
            progress(std::min(1.0, static_cast<double>(downloaded) / static_cast<double>(asset.size)));
        }
    };
    long status = 0;
    try {
        Handle handle = acquire();
        handle.prepare(options_.baseURL + "/assets/" + asset.contentHash, false, nullptr);
        curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, writeFile);
        curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(handle.get(), CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle.get(), CURLOPT_XFERINFOFUNCTION, reportTransfer);
        curl_easy_setopt(handle.get(), CURLOPT_XFERINFODATA, &transfer);
        status = handle.perform();
    } catch (...) {
        std::fclose(file);
        throw;
    }
    // Buffered bytes may reach the disk only at fclose(), so its result counts as part of the
    // download.
    const bool flushed = std::fclose(file) == 0;
    // Tested before the content, because the body of an error answer is written to the same file
    // and would otherwise be reported as damage.
    if (status != 200) {
        throw CloudError(ErrorCode::assetFileNotFound, "The server has no asset " + asset.contentHash);
    }
    if (!flushed || sink.written != asset.size || sink.digest.hex() != asset.contentHash) {
        throw CloudError(ErrorCode::networkFailure, "The asset " + asset.contentHash + " arrived damaged");
    }
    // The asset is changed only now, so a failed download leaves the caller's path as it was.
    asset.fileURL = target;
    asset.temporary = std::move(temporary);
    if (progress) {
        progress(1.0);
    }
}

ModifyResult HttpDatabase::modify(const std::vector<Record>& saves, const std::vector<RecordID>& deletes,
    SavePolicy policy, bool atomic, const RecordProgress& progress)
{
    json savesOut = json::array();
    for (const auto& original : saves) {
        // Sizes and hashes go into this copy; the caller's records stay unchanged.
        Record record = original;
        std::uint64_t total = 0;
        for (auto& [key, value] : record.fields) {
            if (auto* asset = std::get_if<AssetFile>(&value)) {
                std::error_code error;
                asset->size = fs::file_size(asset->fileURL, error);
                if (error) {
                    throw CloudError(ErrorCode::assetFileNotFound,
                        "Cannot read the asset file " + asset->fileURL.string());
                }
                asset->contentHash = fileContentHash(asset->fileURL);
                // All assets are measured before the first upload so that progress has a fixed
                // total.
                total += asset->size;
            }
        }
        std::uint64_t done = 0;
        for (auto& [key, value] : record.fields) {
            if (const auto* asset = std::get_if<AssetFile>(&value)) {
                upload(*asset, [&](std::uint64_t sent) {
                    if (progress && total > 0) {
                        // Progress runs over all of a record's assets: with files of 300 and 100
                        // bytes, 50 bytes into the second gives (300 + 50) / 400 = 0.875.
                        progress(record.recordID,
                            std::min(1.0, static_cast<double>(done + sent) / static_cast<double>(total)));
                    }
                });
                done += asset->size;
            }
        }
        if (progress) {
            progress(record.recordID, 1.0);
        }
        savesOut.push_back(recordToJson(record));
    }
    json deletesOut = json::array();
    for (const auto& id : deletes) {
        deletesOut.push_back(id.recordName);
    }
    const char* policyText = policy == SavePolicy::allKeys ? "allKeys"
        : policy == SavePolicy::changedKeys                ? "changedKeys"
                                                           : "ifServerRecordUnchanged";
    // Sent only after every asset of every record is uploaded, so a failed upload ends the call
    // before any save or delete is asked for.
    const json answer = parseAnswer(post(
        "/modify", dump({ { "saves", savesOut }, { "deletes", deletesOut }, { "policy", policyText }, { "atomic", atomic } }),
        true));
    ModifyResult result;
    // Both lists must be there, even if empty; otherwise the caller could not tell what was done.
    if (!answer.contains("saved") || !answer["saved"].is_array() || !answer.contains("deleted") || !answer["deleted"].is_array()) {
        throw CloudError(ErrorCode::serverRejectedRequest, "The server's answer to a save is incomplete");
    }
    for (const auto& saved : answer["saved"]) {
        result.saved.push_back(resultFromJson(saved));
    }
    for (const auto& name : answer["deleted"]) {
        if (name.is_string()) {
            result.deleted.push_back({ { name.get<std::string>() }, std::nullopt, std::nullopt });
        }
    }
    return result;
}

} // namespace Cloud

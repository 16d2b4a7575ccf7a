/*
 * Drives a whole fetch as one loop over a curl multi handle. `records` starts from names and
 * `assets` from results already in hand; both fill `slots_`, let `keepBusy` start the first
 * transfers and stay in `run` until `running_` is empty. A finished batch of names queues its
 * records in `waiting_`; a finished asset counts down its slot, and the slot's last one completes
 * the record. An exception leaves `run` at once, and the destructor then takes the remaining
 * transfers off the multi handle. Slots and counters are not reset, so an object serves one call.
 */
#include "HttpFetch.h"

#include <algorithm>

// Two batches of names are asked ahead, so the server answers the next batch while the assets of
// the last one arrive. Records wait here until a transfer of theirs can start at once: the multi
// handle would hold them too, but it looks at every transfer it holds on each step.

namespace Cloud {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int namesAhead = 2;
// Transfers per connection, so that each connection has its next one ready.
constexpr long assetsPerConnection = 2;

[[noreturn]] void networkFailure(CURLcode code)
{
    throw CloudError(ErrorCode::networkFailure, std::string("Network failure: ") + curl_easy_strerror(code));
}

} // namespace

// One transfer in the multi handle: a batch of names, or one asset of one record.
struct HttpDatabase::Fetch::Running {
    explicit Running(Handle handle)
        : handle(std::move(handle))
    {
    }
    // The file is closed here, before the members are destroyed, so it is no longer open when
    // `temporary` lets go of its path. `assetArrived` nulls `file` when it closes it, which keeps
    // this from closing it twice.
    ~Running()
    {
        if (file) {
            std::fclose(file);
        }
    }

    Handle handle;
    CURLcode code = CURLE_OK;
    // A batch of names.
    std::size_t first = 0;
    std::size_t count = 0;
    // Curl reads the request from this string without copying it, so it has to live, unchanged, as
    // long as the transfer.
    std::string body;
    TextSink text { {}, 0 };
    // An asset.
    std::size_t slot = 0;
    // Points into the record held by the slot, which stays put because `slots_` is sized before
    // the first transfer starts.
    AssetFile* asset = nullptr;
    std::shared_ptr<TemporaryFile> temporary;
    fs::path path;
    std::FILE* file = nullptr;
    FileSink sink { nullptr, 0, 0 };
    curl_off_t downloaded = 0;
    Transfer onTransfer;
    const Fetch* fetch = nullptr;
};

HttpDatabase::Fetch::Fetch(HttpDatabase& owner, RecordProgress progress, RecordResultHandler perRecord)
    : owner_(owner)
    , progress_(std::move(progress))
    , perRecord_(std::move(perRecord))
    , multi_(owner.acquireMulti())
{
}

// Transfers are left here only when an exception ended the fetch. Each easy handle must leave the
// multi handle before its `Running` is destroyed, because that resets the handle and gives it back
// to the pool for others to borrow. The multi handle is released last, when it holds no transfer
// of this fetch.
HttpDatabase::Fetch::~Fetch()
{
    for (auto& [curl, transfer] : running_) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer->handle.get());
    }
    running_.clear();
    owner_.releaseMulti(multi_);
}

std::vector<RecordResult> HttpDatabase::Fetch::records(const std::vector<RecordID>& ids, const DesiredKeys& desiredKeys)
{
    ids_ = ids;
    desiredKeys_ = desiredKeysToJson(desiredKeys);
    slots_.resize(ids.size());
    // With no ids nothing is started, `run` returns at once and the result is empty.
    keepBusy();
    run();
    std::vector<RecordResult> results;
    results.reserve(slots_.size());
    for (auto& slot : slots_) {
        results.push_back(std::move(slot.result));
    }
    return results;
}

void HttpDatabase::Fetch::assets(std::vector<RecordResult>& results)
{
    // `ids_` stays empty on this path, so `keepBusy` never asks for names and only the asset half
    // of the loop works. Entries without a record are not queued and come back as they were,
    // without a call to the handler.
    missingFails_ = false;
    slots_.resize(results.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        slots_[i].result = std::move(results[i]);
        if (slots_[i].result.record) {
            waiting_.push_back(i);
        }
    }
    keepBusy();
    run();
    for (std::size_t i = 0; i < results.size(); ++i) {
        results[i] = std::move(slots_[i].result);
    }
}

// Asks for the next run of names and moves `nextName_` past them. With 250 ids and 100 per
// request, the batches are first 0, count 100; first 100, count 100; and first 200, count 50.
// `first` and `count` let the answer be matched to its slots by position.
void HttpDatabase::Fetch::askNames()
{
    if (nextName_ >= ids_.size()) {
        return;
    }
    const std::size_t count = std::min(owner_.options_.recordsPerRequest, ids_.size() - nextName_);
    json names = json::array();
    for (std::size_t i = nextName_; i < nextName_ + count; ++i) {
        names.push_back(ids_[i].recordName);
    }
    auto transfer = std::make_unique<Running>(owner_.acquire());
    transfer->first = nextName_;
    transfer->count = count;
    transfer->body = dump({ { "recordNames", names }, { "desiredKeys", desiredKeys_ } });
    transfer->text.limit = owner_.options_.maximumJsonBytes;
    nextName_ += count;
    CURL* curl = transfer->handle.get();
    transfer->handle.prepare(owner_.options_.baseURL + "/fetch", false, "application/json");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, transfer->body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
    // This limits the whole call. Asset transfers set no such limit and rely on the stall limit
    // from `prepare`, since a large file may rightly take longer.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(owner_.options_.requestTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendText);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer->text);
    // Curl calls the progress function only when this is 0. A batch of names has no `onTransfer`,
    // so here the callback serves just to notice the stop.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, transferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, transfer.get());
    ++namesRunning_;
    add(std::move(transfer));
}

// Checks and stores the whole batch before completing any record of it, so an answer that goes
// wrong at its last entry throws before the handler has seen the first. Records of earlier batches
// may have been handed over already.
void HttpDatabase::Fetch::namesArrived(Running& names)
{
    --namesRunning_;
    if (names.code != CURLE_OK) {
        // `appendText` refuses bytes past the limit, which curl reports as a failed write. The
        // mark is therefore looked at first, or an oversized answer would pass for a network
        // failure.
        if (names.text.overflowed) {
            throw CloudError(ErrorCode::limitExceeded, "The server's answer is too large");
        }
        networkFailure(names.code);
    }
    long status = 0;
    curl_easy_getinfo(names.handle.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        throwAnswer(status, names.text.text);
    }
    const json answer = parseAnswer(names.text.text);
    if (!answer.contains("results") || !answer["results"].is_array() || answer["results"].size() != names.count) {
        throw CloudError(ErrorCode::serverRejectedRequest, "The server answered for other records");
    }
    std::vector<std::size_t> arrived;
    for (std::size_t i = 0; i < names.count; ++i) {
        const std::size_t index = names.first + i;
        RecordResult result = resultFromJson(answer["results"][i]);
        // Results are matched by position, so both the result's ID and the record's own must equal
        // the one asked at that index. In the batch with first 100, entry 5 must be `ids_[105]`.
        if (result.recordID != ids_[index] || (result.record && result.record->recordID != ids_[index])) {
            throw CloudError(ErrorCode::serverRejectedRequest, "The server answered for other records");
        }
        slots_[index].result = std::move(result);
        arrived.push_back(index);
    }
    for (const std::size_t index : arrived) {
        if (slots_[index].result.record) {
            waiting_.push_back(index);
        } else {
            complete(index);
        }
    }
}

void HttpDatabase::Fetch::keepBusy()
{
    const long connections = std::max(1L, owner_.options_.maximumConnections);
    // With 6 connections the limit is 12 transfers, but it is checked per record: at 11 running, a
    // record with 5 assets still starts them all and makes 16. A record without assets completes
    // inside `startAssets`, adds nothing to the count and lets the loop go on.
    while (!waiting_.empty() && assetsRunning_ < connections * assetsPerConnection) {
        const std::size_t index = waiting_.front();
        waiting_.pop_front();
        startAssets(index);
    }
    // A full batch of waiting records holds back further names, so the backlog of records stays
    // bounded while assets are slower than answers.
    while (namesRunning_ < namesAhead && nextName_ < ids_.size() && waiting_.size() < owner_.options_.recordsPerRequest) {
        askNames();
    }
}

void HttpDatabase::Fetch::startAssets(std::size_t index)
{
    Slot& slot = slots_[index];
    // The sizes are added up before any transfer starts, so progress is measured against the whole
    // record from the first byte.
    for (auto& [key, value] : slot.result.record->fields) {
        if (auto* asset = std::get_if<AssetFile>(&value)) {
            slot.total += asset->size;
        }
    }
    for (auto& [key, value] : slot.result.record->fields) {
        auto* asset = std::get_if<AssetFile>(&value);
        if (!asset) {
            continue;
        }
        auto transfer = std::make_unique<Running>(owner_.acquire());
        transfer->slot = index;
        transfer->asset = asset;
        // A name of its own: two records, or two fetches, may carry the same content.
        transfer->path = owner_.downloads_ / (asset->contentHash + "-" + randomSuffix());
        // Made before the file is opened, so that a failure from here on also takes the file away.
        transfer->temporary = std::make_shared<TemporaryFile>(transfer->path);
        transfer->file = std::fopen(transfer->path.c_str(), "wb");
        if (!transfer->file) {
            throw CloudError(ErrorCode::internalError, "Cannot write into the download folder");
        }
        transfer->sink = FileSink { transfer->file, 0, asset->size };
        Running* self = transfer.get();
        // Curl gives the running count of one transfer, so only the growth since the last call is
        // added to the record's sum. With assets of 300 and 100 bytes, 150 bytes of the first give
        // 150 / 400 = 0.375. The count is capped at the asset's size, and a total of 0 reports
        // nothing here.
        transfer->onTransfer = [this, self](curl_off_t downloaded, curl_off_t) {
            Slot& owner = slots_[self->slot];
            const curl_off_t now = std::min<curl_off_t>(downloaded, static_cast<curl_off_t>(self->asset->size));
            owner.arrived += static_cast<std::uint64_t>(now - self->downloaded);
            self->downloaded = now;
            if (owner.total > 0) {
                report(owner, std::min(1.0, static_cast<double>(owner.arrived) / static_cast<double>(owner.total)));
            }
        };
        CURL* curl = transfer->handle.get();
        transfer->handle.prepare(owner_.options_.baseURL + "/assets/" + asset->contentHash, false, nullptr);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer->sink);
        // Without a listener the byte counting is dropped, but the callback stays installed
        // because the stop is noticed there.
        if (!progress_) {
            transfer->onTransfer = nullptr;
        }
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, transferInfo);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, transfer.get());
        ++slot.running;
        ++assetsRunning_;
        add(std::move(transfer));
    }
    // No `assetArrived` will come for a record without assets, so it completes here. Transfers
    // added above cannot have finished yet, as they move only in `run`.
    if (slot.running == 0) {
        complete(index);
    }
}

void HttpDatabase::Fetch::assetArrived(Running& transfer)
{
    --assetsRunning_;
    if (transfer.code != CURLE_OK) {
        networkFailure(transfer.code);
    }
    Slot& slot = slots_[transfer.slot];
    long status = 0;
    curl_easy_getinfo(transfer.handle.get(), CURLINFO_RESPONSE_CODE, &status);
    // Closing comes before the checks because buffered bytes may fail to reach the disk only now.
    const bool closed = std::fclose(std::exchange(transfer.file, nullptr)) == 0;
    if (status == 404) {
        slot.missing = true;
    } else if (status != 200 || !closed || transfer.sink.written != transfer.asset->size || transfer.sink.digest.hex() != transfer.asset->contentHash) {
        throw CloudError(ErrorCode::networkFailure, "The asset of " + slot.result.recordID.recordName + " arrived damaged");
    } else {
        // From here the asset shares ownership of the file. On the other paths `temporary` stays
        // with the transfer and goes with it.
        transfer.asset->fileURL = transfer.path;
        transfer.asset->temporary = std::move(transfer.temporary);
    }
    if (--slot.running == 0) {
        complete(transfer.slot);
    }
}

// Passes on rising fractions only. `reported` starts at -1, so a first 0.0 gets through once, and
// a repeated value does not.
void HttpDatabase::Fetch::report(Slot& slot, double fraction)
{
    if (progress_ && fraction > slot.reported) {
        slot.reported = fraction;
        progress_(slot.result.recordID, fraction);
    }
}

// Runs once per record, when nothing of it is left to transfer. A missing asset turns the result
// into an error for `records`; for `assets` the record is kept, but its progress never gets the
// final 1.0.
void HttpDatabase::Fetch::complete(std::size_t index)
{
    Slot& slot = slots_[index];
    if (slot.missing && missingFails_) {
        slot.result.record.reset();
        slot.result.error = CloudError(ErrorCode::assetFileNotFound,
            "The asset of " + slot.result.recordID.recordName + " is missing");
    }
    // Records with no assets, or only empty ones, get their single report here.
    if (slot.result.record && !slot.missing) {
        report(slot, 1.0);
    }
    if (perRecord_) {
        perRecord_(slot.result);
    }
}

int HttpDatabase::Fetch::transferInfo(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<Running*>(user);
    // A nonzero return makes curl abort this transfer.
    if (transfer->fetch->owner_.stopped_) {
        return 1;
    }
    if (transfer->onTransfer) {
        transfer->onTransfer(downloaded, 0);
    }
    return 0;
}

void HttpDatabase::Fetch::throwIfStopped() const
{
    if (owner_.stopped_) {
        throw CloudError(ErrorCode::networkFailure, "The transfer was stopped");
    }
}

void HttpDatabase::Fetch::add(std::unique_ptr<Running> transfer)
{
    // Set before the transfer can move, because `transferInfo` reads it on each call.
    transfer->fetch = this;
    CURL* curl = transfer->handle.get();
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), curl) != CURLM_OK) {
        throw CloudError(ErrorCode::internalError, "Cannot start an HTTP transfer");
    }
    // Keyed by the easy handle, which is what curl's completion message names.
    running_.emplace(curl, std::move(transfer));
}

void HttpDatabase::Fetch::run()
{
    auto* multi = static_cast<CURLM*>(multi_);
    while (!running_.empty()) {
        throwIfStopped();
        int active = 0;
        if (curl_multi_perform(multi, &active) != CURLM_OK) {
            throw CloudError(ErrorCode::internalError, "The HTTP transfers failed");
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            const auto found = running_.find(message->easy_handle);
            if (found == running_.end()) {
                continue;
            }
            std::unique_ptr<Running> done = std::move(found->second);
            running_.erase(found);
            curl_multi_remove_handle(multi, done->handle.get());
            done->code = message->data.result;
            // An aborted transfer is the stop, not a fault of the network.
            throwIfStopped();
            if (done->asset) {
                assetArrived(*done);
            } else {
                namesArrived(*done);
            }
            // Called for each finished transfer, so freed places are filled before the outer loop
            // tests whether `running_` is empty. Otherwise the fetch could end with records still
            // waiting.
            keepBusy();
        }
        // Waits for activity, but 50 ms at most, so a stop is seen soon even when no bytes move.
        if (!running_.empty() && curl_multi_poll(multi, nullptr, 0, 50, nullptr) != CURLM_OK) {
            throw CloudError(ErrorCode::internalError, "The HTTP transfers failed");
        }
    }
}

} // namespace Cloud

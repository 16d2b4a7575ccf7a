// One fetch of the HTTP back end: the record names asked in batches and the records' assets
// downloaded as their batch answers, all on one multi handle of a few connections, driven on the
// calling thread. A failure of any transfer fails the whole fetch and removes what it downloaded.
#pragma once

#include "HttpHandle.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Cloud {

class HttpDatabase::Fetch {
public:
    Fetch(HttpDatabase& owner, RecordProgress progress, RecordResultHandler perRecord);
    ~Fetch();
    Fetch(const Fetch&) = delete;
    Fetch& operator=(const Fetch&) = delete;

    // One result per name, in the order asked; a record whose asset the server lacks becomes
    // assetFileNotFound.
    std::vector<RecordResult> records(const std::vector<RecordID>& ids, const DesiredKeys& desiredKeys);
    // Downloads the assets of records already listed; an asset the server lacks keeps no file.
    void assets(std::vector<RecordResult>& results);

private:
    // A record on its way: its result, and the bytes of its assets.
    struct Slot {
        RecordResult result;
        std::uint64_t total = 0;
        std::uint64_t arrived = 0;
        int running = 0;
        bool missing = false;
        double reported = -1;
    };
    struct Running;

    void askNames();
    void namesArrived(Running& names);
    // Starts the waiting records' assets while few transfers run, and asks for more names when few
    // records wait: the multi handle walks every transfer it holds on each step.
    void keepBusy();
    void startAssets(std::size_t slot);
    void assetArrived(Running& transfer);
    void report(Slot& slot, double fraction);
    void complete(std::size_t slot);
    void add(std::unique_ptr<Running> transfer);
    // Reports an asset's bytes; once the database is stopped it aborts the transfer instead.
    static int transferInfo(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t);
    void throwIfStopped() const;
    void run();

    HttpDatabase& owner_;
    const RecordProgress progress_;
    const RecordResultHandler perRecord_;
    // Records without an asset file are a failure of the record in `records`, not in `assets`.
    bool missingFails_ = true;
    void* multi_;
    std::vector<Slot> slots_;
    std::vector<RecordID> ids_;
    nlohmann::json desiredKeys_;
    std::size_t nextName_ = 0;
    int namesRunning_ = 0;
    int assetsRunning_ = 0;
    std::deque<std::size_t> waiting_;
    std::map<void*, std::unique_ptr<Running>> running_;
};

} // namespace Cloud

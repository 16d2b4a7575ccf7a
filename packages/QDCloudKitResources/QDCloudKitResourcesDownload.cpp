/*
 * Carries a download from request to result. asset and requestAssets queue a request, register the
 * caller's closure and sleep in waitForRequest, while processQueue, run by ticks, starts one
 * download at a time. The data reaches the caller through the cache: download writes the arriving
 * records there, endActive sets the final state, and the woken caller reads the file. activeMutex_
 * guards the running download and the announcements, closuresMutex_ the map of closures, and
 * closures are called with neither held.
 */
#include "QDCloudKitResources.h"

#include "JobQueue.h"

#include <fstream>
#include <iostream>
#include <unordered_map>

using State = QDCloudRequest::State;

namespace {

// The record's asset file with the record's info into the cache; a record without a readable file is skipped.
void writeIntoCache(AssetCache& cache, const Cloud::Record& record)
{
    const Cloud::AssetFile* file = record.asset("asset");
    if (!file || file->fileURL.empty()) {
        return;
    }
    std::ifstream in(file->fileURL, std::ios::binary);
    if (!in) {
        return;
    }
    const Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without this check, bytes cut short by a read error would be cached under the record's full
    // info.
    if (in.bad()) {
        return;
    }
    cache.save(bytes, *AssetInfo::fromRecord(record));
}

} // namespace

// Compared by pointer, so a fetch that was given up is told apart from a later one with the same
// id. lastActivity is read and changed under activeMutex_.
struct QDCloudKitResources::ActiveDownload {
    std::shared_ptr<QDCloudRequest> request;
    // The last sign of life of its fetch, by the store's clock.
    Kit::TimePoint lastActivity;
};

class QDCloudKitResources::Registration {
public:
    // An empty registration, for calls without a closure; its destructor does nothing.
    Registration() = default;
    Registration(std::weak_ptr<QDCloudKitResources> owner, std::string id, std::shared_ptr<ClosureSlot> slot)
        : owner_(std::move(owner))
        , id_(std::move(id))
        , slot_(std::move(slot))
    {
    }
    // Moving empties the source's slot, so only the final holder unregisters.
    Registration(Registration&& other) noexcept
        : owner_(std::move(other.owner_))
        , id_(std::move(other.id_))
        , slot_(std::move(other.slot_))
    {
    }
    Registration& operator=(Registration&&) = delete;
    ~Registration()
    {
        if (!slot_) {
            return;
        }
        // Waits for a call of the closure on another thread, and allows none after it.
        {
            std::lock_guard turn(slot_->mutex);
            slot_->alive = false;
        }
        // The slot's lock is released by now, so it is never held together with closuresMutex_.
        // The owner is held weakly because the store may be gone already.
        const auto owner = owner_.lock();
        if (!owner) {
            return;
        }
        std::lock_guard lock(owner->closuresMutex_);
        const auto found = owner->updateClosures_.find(id_);
        // cancelRequest may have taken the whole entry out before.
        if (found == owner->updateClosures_.end()) {
            return;
        }
        std::erase(found->second, slot_);
        if (found->second.empty()) {
            owner->updateClosures_.erase(found);
        }
    }

private:
    std::weak_ptr<QDCloudKitResources> owner_;
    std::string id_;
    std::shared_ptr<ClosureSlot> slot_;
};

// Counts callers instead of setting a flag, since several can announce at once: with two, the
// first to end lowers the count to 1 and the second, reaching 0, releases the tick.
class QDCloudKitResources::Announcement {
public:
    explicit Announcement(QDCloudKitResources& owner)
        : owner_(owner)
    {
        std::lock_guard lock(owner_.activeMutex_);
        ++owner_.announcing_;
    }
    Announcement(const Announcement&) = delete;
    Announcement& operator=(const Announcement&) = delete;
    ~Announcement()
    {
        bool tick = false;
        {
            std::lock_guard lock(owner_.activeMutex_);
            // The deferred mark is cleared only when the count reaches 0; an earlier end leaves it
            // for the last one.
            tick = --owner_.announcing_ == 0 && std::exchange(owner_.tickDeferred_, false);
        }
        // The tick that was held back is due already.
        if (tick) {
            // Posted after the lock is released and run on the pool, so the announcing caller does
            // not have to carry out the download itself.
            owner_.environment_.pool->post([self = owner_.shared_from_this()] { self->processQueue(); });
        }
    }

private:
    QDCloudKitResources& owner_;
};

// Throws when the info is unknown or when the wait ends in an error. Nothing is returned if the
// request ended but the cache holds no readable file, as with a record that had no asset.
std::optional<Data> QDCloudKitResources::asset(const std::string& path, float downloadPriority,
    float preservationPriority, UpdateClosure update)
{
    const auto info = assetInfoProvider_->info(path, type_);
    if (cache_->isCurrent(info->path)) {
        // A cached file that cannot be read falls through to a new download.
        try {
            return cache_->fileManager->readData(info->path);
        } catch (const std::exception&) {
        }
    }
    // Needs a name: a discarded temporary would unregister the closure at once, before any
    // progress.
    const Registration registration = enqueue(
        std::make_shared<QDCloudRequest>(path, AssetInfos { info }, downloadPriority, preservationPriority,
            environment_.clock->now()),
        std::move(update));
    waitForRequest(path);
    try {
        return cache_->fileManager->readData(info->path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void QDCloudKitResources::requestAssets(const std::string& folder, float downloadPriority, float preservationPriority,
    UpdateClosure update)
{
    const AssetInfos infos = assetInfoProvider_->infos(folder, type_);
    const bool allCurrent = std::all_of(infos.begin(), infos.end(), [&](const auto& info) {
        return cache_->isCurrent(info->path);
    });
    // Also true for a folder without infos, so no empty request is queued.
    if (allCurrent) {
        return;
    }
    const Registration registration = enqueue(
        std::make_shared<QDCloudRequest>(folder, infos, downloadPriority, preservationPriority,
            environment_.clock->now()),
        std::move(update));
    waitForRequest(folder);
    // endActive sends no update for a completed download, so the closing report comes from here,
    // provided the request can still be found.
    sendUpdate(folder);
}

// Does not stop a running fetch. It keeps its place as the active download until it ends or times
// out, and records it brings are still cached, but its progress no longer reaches the request.
void QDCloudKitResources::cancelRequest(const std::string& id)
{
    const auto request = queueManager_->request(id);
    if (!request) {
        return;
    }
    const State state = request->state();
    if (state == State::downloading) {
        // Set and reported before the removal, because sendUpdate looks the request up by id and
        // says nothing once it is gone.
        request->setState(State::make(State::canceled));
        sendUpdate(id);
        queueManager_->remove(id);
    } else if (state == State::waiting) {
        // Taken out first, so a tick cannot pick the request while its state changes.
        queueManager_->remove(id);
        request->setState(State::make(State::none));
        sendUpdate(id);
        queueManager_->remove(id);
    } else {
        queueManager_->remove(id);
    }
    std::vector<std::shared_ptr<ClosureSlot>> dropped;
    {
        std::lock_guard lock(closuresMutex_);
        if (const auto found = updateClosures_.find(id); found != updateClosures_.end()) {
            dropped = std::move(found->second);
            updateClosures_.erase(found);
        }
    }
    for (const auto& slot : dropped) {
        // Outside the slot's lock, so a closure that is running now is not waited for; the atomic
        // flag only prevents later calls.
        slot->alive = false;
    }
    requestChanged();
}

void QDCloudKitResources::requestChanged()
{
    requestsChanged_.notify();
}

// No tick may start the request until its first report has reached the closures, so a fresh
// request is heard as "waiting" before any report of its download.
QDCloudKitResources::Registration QDCloudKitResources::enqueue(std::shared_ptr<QDCloudRequest> request,
    UpdateClosure update)
{
    const Announcement announcement(*this);
    // Copied because the request is moved away on the next line.
    const std::string id = request->id;
    queueManager_->add(std::move(request));
    Registration registration = addUpdateClosure(std::move(update), id);
    sendUpdate(id);
    return registration;
}

QDCloudKitResources::Registration QDCloudKitResources::addUpdateClosure(UpdateClosure closure, const std::string& id)
{
    if (!closure) {
        return {};
    }
    auto slot = std::make_shared<ClosureSlot>(std::move(closure));
    std::lock_guard lock(closuresMutex_);
    updateClosures_[id].push_back(slot);
    // The map and the registration share one slot, which is how ending the registration silences a
    // closure that sendUpdate has already copied.
    return Registration(weak_from_this(), id, std::move(slot));
}

void QDCloudKitResources::sendUpdate(const std::string& id, const std::shared_ptr<QDCloudRequest>& only)
{
    std::vector<std::shared_ptr<ClosureSlot>> closures;
    {
        std::lock_guard lock(closuresMutex_);
        const auto found = updateClosures_.find(id);
        if (found == updateClosures_.end()) {
            return;
        }
        // Copied so that closures run without closuresMutex_ and may themselves cancel or request
        // without a deadlock.
        closures = found->second;
    }
    const auto request = queueManager_->request(id);
    if (!request || (only && request != only)) {
        return;
    }
    // One snapshot for all closures, so they hear the same state even if the request moves on
    // meanwhile.
    const QDCloudRequest::Update update(*request);
    for (const auto& slot : closures) {
        std::lock_guard turn(slot->mutex);
        // Checked under the slot's lock, since the registration may have ended after the copy was
        // taken. That lock is recursive, so a closure that triggers another update on its own
        // thread does not block itself.
        if (slot->alive) {
            slot->closure(update);
        }
    }
}

void QDCloudKitResources::waitForRequest(const std::string& id)
{
    for (;;) {
        // Read before the state: a change that comes after the check but before the sleep then
        // shows as a newer generation and is not slept through.
        const std::uint64_t seen = requestsChanged_.generation();
        auto request = queueManager_->request(id);
        // A request that has left the queue counts as ended, without an error.
        if (!request) {
            return;
        }
        const State state = request->state();
        if (state == State::waiting || state == State::downloading) {
            // Looks again after at most 500 ms, even without a notification.
            environment_.clock->sleepFor(std::chrono::milliseconds(500), requestsChanged_, seen);
            continue;
        }
        request = queueManager_->request(id);
        if (!request) {
            return;
        }
        const State last = request->state();
        if (last == State::canceled) {
            throw QDCloudKitResourcesError(QDCloudKitResourcesError::resourceRequestCanceled, id);
        }
        if (last == State::error) {
            if (last.failure) {
                // The caller gets the original exception of the fetch; a failure that carries none
                // becomes resourceNotAvailable.
                std::rethrow_exception(last.failure);
            }
            throw QDCloudKitResourcesError(QDCloudKitResourcesError::resourceNotAvailable, id);
        }
        return;
    }
}

// A tick either leaves a live download alone, gives up a silent one, or starts the next request.
// Starting blocks this thread until the download ends, so later ticks run on others and watch its
// activity.
void QDCloudKitResources::processQueue()
{
    std::shared_ptr<ActiveDownload> active;
    std::shared_ptr<ActiveDownload> timedOut;
    {
        std::lock_guard lock(activeMutex_);
        const Kit::TimePoint now = environment_.clock->now();
        if (activeRequest_) {
            // With the default of 60 seconds, a silence of exactly 60 still passes.
            if (now - activeRequest_->lastActivity <= environment_.fetchTimeout) {
                return;
            }
            // Clearing the place under the lock makes isActive false for the old fetch from here
            // on, so its own endActive does nothing.
            timedOut = std::exchange(activeRequest_, nullptr);
        } else {
            // A caller is still reporting its new request; the tick runs when it is done.
            if (announcing_ > 0) {
                tickDeferred_ = true;
                return;
            }
            const auto next = queueManager_->nextRequest();
            if (!next) {
                return;
            }
            // Activity starts at the moment of picking, so time spent waiting in the queue does
            // not count towards the timeout.
            active = std::make_shared<ActiveDownload>(ActiveDownload { next, now });
            // Set under the same lock as the check above, so two ticks at once cannot both start a
            // download.
            activeRequest_ = active;
        }
    }
    if (timedOut) {
        // A hung fetch must not hold up every later download; its late results change no state.
        const std::string& id = timedOut->request->id;
        std::cout << "QDCloudKitResources: the download of " << id << " made no progress for "
                  << environment_.fetchTimeout.count() << " seconds and was given up" << std::endl;
        queueManager_->finish(timedOut->request, State::failed(std::make_exception_ptr(QDCloudKitResourcesError(QDCloudKitResourcesError::resourceRequestTimedOut, id))));
        sendUpdate(id, timedOut->request);
        requestChanged();
        // The freed place is filled by a later tick.
        return;
    }
    download(active);
}

bool QDCloudKitResources::isActive(const std::shared_ptr<ActiveDownload>& active)
{
    std::lock_guard lock(activeMutex_);
    return activeRequest_ == active;
}

void QDCloudKitResources::endActive(const std::shared_ptr<ActiveDownload>& active, State state, bool update)
{
    // A download that timed out already has its final state, which a late end must not overwrite.
    if (!isActive(active)) {
        return;
    }
    queueManager_->finish(active->request, std::move(state));
    if (update) {
        // Reported while the place is still taken, so no other download starts before the closures
        // have heard the end of this one.
        sendUpdate(active->request->id, active->request);
    }
    {
        std::lock_guard lock(activeMutex_);
        // Checked again because the lock was free in between and a timeout may have handed the
        // place on.
        if (activeRequest_ == active) {
            activeRequest_.reset();
        }
    }
    requestChanged();
}

void QDCloudKitResources::download(const std::shared_ptr<ActiveDownload>& active)
{
    const std::shared_ptr<QDCloudRequest>& request = active->request;
    std::vector<Cloud::RecordID> ids;
    // Progress names records, so infos are found by path; a path listed twice keeps its first
    // info.
    std::unordered_map<std::string, std::shared_ptr<AssetInfo>> infos;
    for (const auto& info : request->infos()) {
        ids.push_back({ info->path });
        infos.emplace(info->path, info);
    }
    // Reports of a fetch that was given up or cancelled reach no request, whatever its id.
    auto progress = [&](const Cloud::RecordID& record, double fraction) {
        {
            std::lock_guard lock(activeMutex_);
            if (activeRequest_ != active) {
                return;
            }
            // Renewed before the request is looked up, so a cancelled fetch that still transfers
            // is not taken for a hung one.
            active->lastActivity = environment_.clock->now();
        }
        // Compares objects, not ids: a new request for the same path must not receive the old
        // fetch's progress.
        if (queueManager_->request(request->id) != request) {
            return;
        }
        if (const auto found = infos.find(record.recordName); found != infos.end()) {
            request->setProgress(*found->second, fraction);
        }
        sendUpdate(request->id, request);
    };

    // Records are written as they arrive, a few at once, while the transfers go on.
    Kit::JobQueue writes(environment_.pool, 4);
    auto arrived = [&](const Cloud::RecordResult& result) {
        if (result.record) {
            // The job gets its own copy of the record, as it may run after this callback has
            // returned.
            writes.add([this, record = *result.record] { writeIntoCache(*cache_, record); });
        }
    };
    try {
        database_->fetchRecords(ids, std::nullopt, progress, arrived);
    } catch (...) {
        // Jobs still writing are finished first; records that arrived before the failure stay in
        // the cache.
        writes.wait();
        endActive(active, State::failed(std::current_exception()), true);
        return;
    }
    // Must come before endActive, which wakes the waiters: asset reads the cache right away and
    // would miss a file still being written.
    writes.wait();
    endActive(active, State::make(State::complete), false);
}

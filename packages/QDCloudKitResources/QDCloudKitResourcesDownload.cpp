#include "QDCloudKitResources.h"

#include <fstream>
#include <iostream>
#include <unordered_set>

using State = QDCloudRequest::State;

struct QDCloudKitResources::ActiveDownload {
    std::shared_ptr<QDCloudRequest> request;
    // The last sign of life of its fetch, by the store's clock.
    Kit::TimePoint lastActivity;
};

class QDCloudKitResources::Registration {
public:
    Registration() = default;
    Registration(std::weak_ptr<QDCloudKitResources> owner, std::string id, std::uint64_t key)
        : owner_(std::move(owner))
        , id_(std::move(id))
        , key_(key)
    {
    }
    Registration(Registration&& other) noexcept
        : owner_(std::move(other.owner_))
        , id_(std::move(other.id_))
        , key_(other.key_)
    {
        other.owner_.reset();
    }
    Registration& operator=(Registration&&) = delete;
    ~Registration()
    {
        const auto owner = owner_.lock();
        if (!owner) {
            return;
        }
        std::lock_guard lock(owner->closuresMutex_);
        const auto found = owner->updateClosures_.find(id_);
        if (found == owner->updateClosures_.end()) {
            return;
        }
        std::erase_if(found->second, [&](const auto& entry) { return entry.first == key_; });
        if (found->second.empty()) {
            owner->updateClosures_.erase(found);
        }
    }

private:
    std::weak_ptr<QDCloudKitResources> owner_;
    std::string id_;
    std::uint64_t key_ = 0;
};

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
        std::lock_guard lock(owner_.activeMutex_);
        --owner_.announcing_;
    }

private:
    QDCloudKitResources& owner_;
};

std::optional<Data> QDCloudKitResources::asset(const std::string& path, float downloadPriority,
    float preservationPriority, UpdateClosure update)
{
    const auto info = assetInfoProvider_->info(path, type_);
    try {
        return cache_->fileManager->readData(info->path);
    } catch (const std::exception&) {
    }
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
        return cache_->fileExists(info->path);
    });
    if (allCurrent) {
        return;
    }
    const Registration registration = enqueue(
        std::make_shared<QDCloudRequest>(folder, infos, downloadPriority, preservationPriority,
            environment_.clock->now()),
        std::move(update));
    waitForRequest(folder);
    sendUpdate(folder);
}

void QDCloudKitResources::cancelRequest(const std::string& id)
{
    const auto request = queueManager_->request(id);
    if (!request) {
        return;
    }
    const State state = request->state();
    if (state == State::downloading) {
        request->setState(State::make(State::canceled));
        sendUpdate(id);
        queueManager_->remove(id);
    } else if (state == State::waiting) {
        queueManager_->remove(id);
        request->setState(State::make(State::none));
        sendUpdate(id);
        queueManager_->remove(id);
    } else {
        queueManager_->remove(id);
    }
    std::lock_guard lock(closuresMutex_);
    updateClosures_.erase(id);
}

// No tick may start the request until its first report has reached the closures, so a fresh
// request is heard as "waiting" before any report of its download.
QDCloudKitResources::Registration QDCloudKitResources::enqueue(std::shared_ptr<QDCloudRequest> request,
    UpdateClosure update)
{
    const Announcement announcement(*this);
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
    std::lock_guard lock(closuresMutex_);
    const std::uint64_t key = nextClosureKey_++;
    updateClosures_[id].emplace_back(key, std::move(closure));
    return Registration(weak_from_this(), id, key);
}

void QDCloudKitResources::sendUpdate(const std::string& id)
{
    std::vector<std::pair<std::uint64_t, UpdateClosure>> closures;
    {
        std::lock_guard lock(closuresMutex_);
        const auto found = updateClosures_.find(id);
        if (found == updateClosures_.end()) {
            return;
        }
        closures = found->second;
    }
    const auto request = queueManager_->request(id);
    if (!request) {
        return;
    }
    const QDCloudRequest::Update update(*request);
    for (const auto& [key, closure] : closures) {
        closure(update);
    }
}

void QDCloudKitResources::waitForRequest(const std::string& id)
{
    for (;;) {
        auto request = queueManager_->request(id);
        if (!request) {
            return;
        }
        const State state = request->state();
        if (state == State::waiting || state == State::downloading) {
            environment_.clock->sleepFor(std::chrono::milliseconds(500));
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
                std::rethrow_exception(last.failure);
            }
            throw QDCloudKitResourcesError(QDCloudKitResourcesError::resourceNotAvailable, id);
        }
        return;
    }
}

void QDCloudKitResources::processQueue()
{
    std::shared_ptr<ActiveDownload> active;
    std::shared_ptr<ActiveDownload> timedOut;
    {
        std::lock_guard lock(activeMutex_);
        const Kit::TimePoint now = environment_.clock->now();
        if (activeRequest_) {
            if (now - activeRequest_->lastActivity <= environment_.fetchTimeout) {
                return;
            }
            timedOut = std::exchange(activeRequest_, nullptr);
        } else {
            // A caller is still reporting its new request; the next tick picks.
            if (announcing_ > 0) {
                return;
            }
            const auto next = queueManager_->nextRequest();
            if (!next) {
                return;
            }
            active = std::make_shared<ActiveDownload>(ActiveDownload { next, now });
            activeRequest_ = active;
        }
    }
    if (timedOut) {
        // A hung fetch must not hold up every later download; its late results change no state.
        const std::string& id = timedOut->request->id;
        std::cout << "QDCloudKitResources: the download of " << id << " made no progress for "
                  << environment_.fetchTimeout.count() << " seconds and was given up" << std::endl;
        queueManager_->finish(timedOut->request, State::failed(std::make_exception_ptr(QDCloudKitResourcesError(QDCloudKitResourcesError::resourceRequestTimedOut, id))));
        sendUpdate(id);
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
    if (!isActive(active)) {
        return;
    }
    queueManager_->finish(active->request, std::move(state));
    if (update) {
        sendUpdate(active->request->id);
    }
    std::lock_guard lock(activeMutex_);
    if (activeRequest_ == active) {
        activeRequest_.reset();
    }
}

void QDCloudKitResources::download(const std::shared_ptr<ActiveDownload>& active)
{
    const std::string id = active->request->id;
    std::vector<Cloud::RecordID> ids;
    for (const auto& path : active->request->paths()) {
        ids.push_back({ path });
    }
    auto progress = [&](const Cloud::RecordID& record, double fraction) {
        {
            std::lock_guard lock(activeMutex_);
            if (activeRequest_ == active) {
                active->lastActivity = environment_.clock->now();
            }
        }
        if (const auto request = queueManager_->request(id)) {
            if (const auto info = request->info(record.recordName)) {
                info->setProgress(fraction);
            }
        }
        sendUpdate(id);
    };

    std::vector<Cloud::RecordResult> results;
    try {
        results = database_->fetchRecords(ids, std::nullopt, progress);
    } catch (...) {
        endActive(active, State::failed(std::current_exception()), true);
        return;
    }
    for (const auto& result : results) {
        if (!result.record) {
            continue;
        }
        const auto info = AssetInfo::fromRecord(*result.record);
        const Cloud::AssetFile* file = result.record->asset("asset");
        if (!file || file->fileURL.empty()) {
            continue;
        }
        std::ifstream in(file->fileURL, std::ios::binary);
        if (!in) {
            continue;
        }
        const Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) {
            continue;
        }
        cache_->save(bytes, *info);
    }
    endActive(active, State::make(State::complete), false);
}

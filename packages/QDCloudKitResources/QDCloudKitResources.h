// The cloud asset store: one shared instance per container identifier and record type. It answers
// from its on-disk cache, queues downloads of assets and folders for its 0.5-second timer, uploads
// assets and lists a folder's infos. Operations block their calling task until done.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Asset.h"
#include "AssetCache.h"
#include "AssetInfoProvider.h"
#include "Clock.h"
#include "MainQueue.h"
#include "PublicDatabase.h"
#include "QDCloudKitResourcesError.h"
#include "QDCloudRequest.h"
#include "RepeatingTimer.h"
#include "RequestQueueManager.h"
#include "TaskPool.h"

class QDCloudKitResources : public std::enable_shared_from_this<QDCloudKitResources> {
public:
    using UpdateClosure = std::function<void(const QDCloudRequest::Update&)>;
    using ProgressClosure = std::function<void(double)>;

    // What an instance runs on; the defaults are the process's own.
    struct Environment {
        std::shared_ptr<Cloud::PublicDatabase> database; // the container's public database when absent
        std::shared_ptr<Kit::Clock> clock = Kit::Clock::system();
        Kit::MainQueue* mainQueue = &Kit::MainQueue::shared();
        std::shared_ptr<Kit::TaskPool> pool = Kit::TaskPool::shared();
        // A download that reports no progress for this long fails its waiters.
        std::chrono::seconds fetchTimeout { 60 };
    };

    // The shared instance of the pair, made on first use with the default environment.
    static std::shared_ptr<QDCloudKitResources> ckr(const std::string& container, const std::string& type);
    // An instance of its own, outside the registry (tools and tests).
    static std::shared_ptr<QDCloudKitResources> make(const std::string& container, const std::string& type,
        Environment environment);
    virtual ~QDCloudKitResources();

    const std::string& type() const { return type_; }
    const std::string& containerTypeHash() const { return containerTypeHash_; }
    const std::shared_ptr<Cloud::PublicDatabase>& database() const { return database_; }

    // The cache.
    virtual bool isAssetAvailable(const std::string& path);
    virtual std::vector<std::string> allFilePaths();
    virtual bool isFolderAvailable(const std::string& folder);
    virtual std::optional<KXFileManager::URL> assetURL(const std::string& path);
    virtual void addAsset(const Data& data, const std::string& path);
    virtual void clearCacheAsset(const std::string& path);

    // The cloud. fetchAsset gives nothing for a record that does not exist (code 11).
    virtual std::optional<Data> fetchAsset(const std::string& path);
    virtual void deletePaths(const std::vector<std::string>& paths);
    virtual AssetInfos fetchAssetInfos(const std::string& folder, const std::string& type);
    virtual AssetInfos fetchAssetInfos(const std::string& folder, const std::string& type, std::optional<Date> date);

    // Downloads. The update closure is called on worker threads while the call waits, and never after
    // the call has returned. A waiting call wakes as soon as its request ends.
    virtual std::optional<Data> asset(const std::string& path, float downloadPriority = 0.5f,
        float preservationPriority = 0.5f, UpdateClosure update = {});
    virtual void requestAssets(const std::string& folder, float downloadPriority = 0.5f,
        float preservationPriority = 0.5f, UpdateClosure update = {});
    virtual void cancelRequest(const std::string& id);

    // Saves the assets as records, overwriting; the closure hears the uploaded fraction of their bytes.
    virtual void uploadAssets(const Assets& assets, ProgressClosure progress = {});

    // One tick of the download queue; the timer runs it every 0.5 seconds.
    virtual void processQueue();

    RequestQueueManager& queueManager() { return *queueManager_; }
    AssetInfoProvider& assetInfoProvider() { return *assetInfoProvider_; }
    AssetCache& cache() { return *cache_; }

protected:
    QDCloudKitResources(const std::string& container, const std::string& type, Environment environment);

private:
    // Removes the closure it registered when the call that made it ends.
    class Registration;
    // Holds back the queue's next pick while a caller queues a request and reports it.
    class Announcement;
    struct ActiveDownload;
    // A registered closure; it is called only while alive, under its own lock.
    struct ClosureSlot {
        explicit ClosureSlot(UpdateClosure closure)
            : closure(std::move(closure))
        {
        }
        std::recursive_mutex mutex;
        std::atomic<bool> alive { true };
        UpdateClosure closure;
    };

    void startTimer();
    void waitForRequest(const std::string& id);
    Registration enqueue(std::shared_ptr<QDCloudRequest> request, UpdateClosure update);
    Registration addUpdateClosure(UpdateClosure closure, const std::string& id);
    // The closures of the id hear the request queued under it; with `only`, only when that is the one.
    void sendUpdate(const std::string& id, const std::shared_ptr<QDCloudRequest>& only = nullptr);
    // A request ended or left the queue: its waiters look again.
    void requestChanged();
    void pushAssets(const Assets& assets, const std::function<void(const Cloud::RecordID&, double)>& progress);
    void download(const std::shared_ptr<ActiveDownload>& active);
    bool isActive(const std::shared_ptr<ActiveDownload>& active);
    void endActive(const std::shared_ptr<ActiveDownload>& active, QDCloudRequest::State state, bool update);

    const std::string type_;
    const std::string containerTypeHash_;
    const Environment environment_;
    const std::shared_ptr<Cloud::PublicDatabase> database_;
    std::unique_ptr<RequestQueueManager> queueManager_;
    std::unique_ptr<AssetCache> cache_;
    std::unique_ptr<AssetInfoProvider> assetInfoProvider_;
    std::unique_ptr<Kit::RepeatingTimer> timer_;

    std::mutex closuresMutex_;
    std::map<std::string, std::vector<std::shared_ptr<ClosureSlot>>> updateClosures_;

    std::mutex activeMutex_;
    std::shared_ptr<ActiveDownload> activeRequest_;
    int announcing_ = 0;
    // A tick came while a caller was announcing; it runs when the announcement ends.
    bool tickDeferred_ = false;
    Kit::Wakeup requestsChanged_;
};

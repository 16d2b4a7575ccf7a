// On-demand resource packs on this host: a pack is a folder named by its tag among the packs
// (the game's folder unless a setting names another), made available by copying it into the
// app's data, chunk by chunk, with real progress that can be paused, resumed and cancelled;
// of the copies under way the one with the highest loading priority goes first. A copy that
// does not fit the free space of the file system fails and posts the low-disk notice. A
// released pack is purged.
// The low-disk notice is the kit's own (the in-process notification centre is built for the
// menus, with type information, and the plug-in that listens is not).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Kit {

class ResourcePacks;

// The progress of one request: its units are bytes.
class ResourceProgress {
public:
    double fractionCompleted() const;
    std::int64_t totalUnitCount() const { return total_.load(); }
    std::int64_t completedUnitCount() const { return completed_.load(); }
    void pause() { paused_ = true; }
    void resume();
    void cancel();
    bool isPaused() const { return paused_.load(); }
    bool isCancelled() const { return cancelled_.load(); }

private:
    friend class ResourcePacks;
    friend class BundleResourceRequest;
    std::atomic<std::int64_t> total_ { 0 };
    std::atomic<std::int64_t> completed_ { 0 };
    std::atomic<bool> paused_ { false };
    std::atomic<bool> cancelled_ { false };
    ResourcePacks* packs_ = nullptr;
};

class BundleResourceRequest {
public:
    // (error code, its description); code 0 is success.
    using Completion = std::function<void(int code, const std::string& description)>;

    static constexpr double urgentPriority = 1.7976931348623157e308;
    static constexpr int invalidTagError = 4994;
    static constexpr int outOfSpaceError = 4992;
    static constexpr int cancelledError = 3072;
    static constexpr int writeError = 512;

    static std::shared_ptr<BundleResourceRequest> make(ResourcePacks& packs, std::string tag);
    BundleResourceRequest(ResourcePacks& packs, std::string tag);

    const std::string& tag() const { return state_->tag; }
    ResourceProgress& progress() { return state_->progress; }
    double loadingPriority() const { return state_->priority.load(); }
    void setLoadingPriority(double priority);

    // Makes the pack available (copying it when it is not yet); the completion comes from the
    // copying thread, or at once when the pack is there.
    void beginAccessingResources(Completion completion);
    // Answers whether the pack is there, without copying it.
    void conditionallyBeginAccessingResources(const std::function<void(bool available)>& completion);
    // The pack is no longer needed: its copy is purged.
    void endAccessingResources();

private:
    friend class ResourcePacks;
    // What a copy under way shares with its request, which a cancel may let go first. It is
    // held strongly on both sides, never weakly (see ResourcePacks.cpp).
    struct State {
        std::string tag;
        ResourceProgress progress;
        std::atomic<double> priority { 0.5 };
    };
    ResourcePacks& packs_;
    std::shared_ptr<State> state_;
};

class ResourcePacks {
public:
    static ResourcePacks& shared();
    ResourcePacks();
    ~ResourcePacks();

    // Where packs come from and where their copies go (both folders).
    void setFolders(std::string packs, std::string copies);
    std::string packsFolder() const;
    // Copies run on a thread of their own; without it (tests) copyStep moves them on.
    void startCopying();
    // Copies one chunk of the most urgent copy that may go on; false when none may.
    bool copyStep();
    void setChunkSize(std::size_t bytes) { chunkSize_ = bytes; }
    // Tests: the free space the file system is taken to have.
    void setFreeSpaceOverride(std::optional<std::uint64_t> bytes);

    bool isAvailable(const std::string& tag) const;
    void purge(const std::string& tag);
    double preservationPriority(const std::string& tag) const;
    void setPreservationPriority(const std::string& tag, double priority);
    // The low-disk notice: observers run on the copying thread (or the requesting one).
    std::uint64_t addLowDiskSpaceObserver(std::function<void()> observer);
    void removeLowDiskSpaceObserver(std::uint64_t token);

    // The resource of that name in the game's folder or an available pack; empty when none.
    std::string pathForResource(const std::string& name) const;

private:
    friend class BundleResourceRequest;
    friend class ResourceProgress;
    struct Copy;

    void start(const std::shared_ptr<BundleResourceRequest::State>& request, BundleResourceRequest::Completion completion);
    void wake();
    void postLowDiskSpace();
    std::uint64_t freeSpace(const std::string& folder) const;
    // copyStep's work; chosen is the copy it took on, so that a failure can end that one.
    bool copyStepOf(std::shared_ptr<Copy>& chosen);
    // Takes the copy off the list and tells its completions.
    void finish(const std::shared_ptr<Copy>& copy, int code, const std::string& description);
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::string packs_;
    std::string copies_;
    std::vector<std::shared_ptr<Copy>> copying_;
    std::map<std::string, double> preservation_;
    std::map<std::uint64_t, std::function<void()>> lowDiskObservers_;
    std::uint64_t lastObserver_ = 0;
    std::optional<std::uint64_t> freeSpaceOverride_;
    std::size_t chunkSize_ = 64 * 1024;
    bool stop_ = false;
    std::thread worker_;
};

} // namespace Kit

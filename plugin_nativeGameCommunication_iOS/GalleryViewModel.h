// The observable view model behind one gallery screen: it builds the gallery's items from the
// catalogue and the download statuses, filters and sorts the All Patterns gallery by the user's
// stored choices, and decides what a tap on a pattern does. Created and driven on the main thread;
// its published values change only on the main queue, its refreshes and downloads run as tasks.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "Clock.h"
#include "GalleryItem.h"
#include "GalleryOption.h"
#include "GallerySortOption.h"
#include "GalleryTag.h"
#include "GameLevelAssetsProvider.h"
#include "GameLevelProvider.h"
#include "KXFileManager.h"
#include "MainQueue.h"
#include "NetworkAvailability.h"
#include "PluginGameCommunication.h"
#include "Published.h"
#include "RepeatingTimer.h"
#include "Settings.h"
#include "TaskPool.h"

class GalleryViewModel : public std::enable_shared_from_this<GalleryViewModel> {
public:
    using SortOption = GallerySortOption;
    using GalleryItem = ::GalleryItem;
    using Items = std::vector<GalleryItem>;
    using Sections = std::map<std::string, Items>;
    using Status = GameLevelAssetsProvider::Status;

    // What a view model runs on; the app's own services unless a test gives others.
    struct Environment {
        std::shared_ptr<GameLevelProvider> catalogue;
        std::shared_ptr<GameLevelAssetsProvider> gameLevelAssetsProvider;
        std::shared_ptr<NetworkAvailability> networkAvailability;
        std::shared_ptr<PluginGameCommunication> bridge;
        // Holds "SortOption" and "TagOption".
        std::shared_ptr<KXFileManager> fileManager;
        Kit::MainQueue* mainQueue = &Kit::MainQueue::shared();
        std::shared_ptr<Kit::Clock> clock = Kit::Clock::system();
        std::shared_ptr<Kit::TaskPool> pool = Kit::TaskPool::shared();
    };

    // Over the app's shared services, the choices in the root of the Documents folder.
    static std::shared_ptr<GalleryViewModel> make();
    // Reads the stored choices, starts the one-second activation timer and watches the network.
    static std::shared_ptr<GalleryViewModel> make(Environment environment);
    ~GalleryViewModel();
    GalleryViewModel(const GalleryViewModel&) = delete;
    GalleryViewModel& operator=(const GalleryViewModel&) = delete;

    // Published; the screen observes them.
    Kit::Published<Items> galleryItems;
    Kit::Published<Sections> sectionedGalleryItems;
    Kit::Published<bool> showProgress;
    // True for good about one second after creation; taps on patterns count only then.
    Kit::Published<bool> galleryActive;
    // Progress of the latest status report of a download.
    Kit::Published<double> p;
    // Set once a pattern has been handed to the game.
    Kit::Published<bool> dismiss;
    Kit::Published<bool> online;

    GalleryOption galleryOption() const;
    void setGalleryOption(GalleryOption option);
    Settings settings() const;
    void setSettings(Settings settings);
    std::string language() const;
    std::map<std::string, double> levelProgress() const;
    std::string searchText() const;
    std::set<std::string> available() const;
    SortOption sortOption() const;
    GalleryTag tagOption() const;
    std::string artistOption() const;
    bool isRefreshing() const;
    const Environment& environment() const { return environment_; }

    std::size_t sectionedItemCount() const;
    std::size_t itemCount() const;
    std::size_t totalItemCount() const;
    // Completed levels of the settings, not only of this gallery.
    std::size_t completedCount() const;
    std::vector<std::string> sectionTitles() const;
    // Region titles present among the sections, in region-number order.
    std::vector<std::string> aroundTheWorldSectionTitles() const;

    // Main-queue writes of the published values.
    void setGalleryActive(bool value) { galleryActive.set(value); }
    void setGalleryItems(Items items) { galleryItems.set(std::move(items)); }
    void setSectionedGalleryItems(Sections sections) { sectionedGalleryItems.set(std::move(sections)); }
    void setShowProgress(bool value) { showProgress.set(value); }
    void setP(double value) { p.set(value); }
    void setDismiss(bool value) { dismiss.set(value); }
    void setOnline(bool value) { online.set(value); }

    void activateGallery();
    // Each choice is stored at once (a failed write is ignored) and starts a refresh.
    void setSortOption(SortOption option);
    void setArtistOption(std::string artist);
    void setTagOption(GalleryTag tag);
    void reload();
    void setSearchText(std::string text);
    // 0 for a level without progress; -1 for a completed one when asked to demote it.
    double progress(const std::string& id, bool demoteCompleted) const;
    // Adds the ids of levels whose pattern is cached; nothing is ever removed.
    void updateAvailable();

    void startRefresh();
    // Builds the gallery's items and publishes them; the catalogue's failure propagates. Asked for
    // while another refresh runs, it returns at once and runs again when that one ends.
    void refresh(bool withStatuses);
    // The All Patterns gallery's tag, artist and sort choices applied.
    Items filterAndSort(const Items& items) const;
    // The same, moving the kept items out of the given list instead of copying them.
    Items filterAndSort(Items&& items) const;

    // On the main queue: puts the status into every shown item of its level.
    void apply(const Status& status);
    bool isPatternAvailable(const std::string& folder);
    bool needsDownload(const std::string& folder);
    Status::State downloadState(const std::string& folder);
    // Sends the level to the game, then sets dismiss.
    void play(const std::string& folder);
    // Offline, a pattern that is not on the device cannot be opened.
    bool isBlockedOffline(const GalleryItem& item);
    // Plays the pattern when it is on the device, else downloads it unless a download is under way.
    void open(const GalleryItem& item);
    void requestDownload(const std::string& folder);

private:
    explicit GalleryViewModel(Environment environment);
    void start();
    void readStoredChoices();
    // Runs the call on the main queue with the view model kept alive.
    template <class Call>
    void onMain(Call call);
    // The relative paths of the asset cache, after adding its levels' ids to `available`.
    std::vector<std::string> addCachedPatterns();
    Items filteredAndSorted(const Items& items, bool moving) const;
    void refreshOnce(bool withStatuses);
    std::vector<GameLevel> sourceLevels(const GalleryOption& option);
    // `cached` is the cache's listing from the start of the refresh, in order.
    Items buildItems(const std::vector<GameLevel>& levels, bool withStatuses, const std::vector<std::string>& cached);
    void publish(const GalleryOption& option, Items items);
    bool isAvailable(const std::string& id) const;
    // The provider records a download under "Levels/" + folder; that status first, else its answer.
    Status statusOf(const std::string& folder) const;
    // The same answer, with the refresh's listing of the cache in place of a probe of the disk.
    // `scratch` lends its buffer to the lookups.
    Status statusOf(std::string folder, const std::vector<std::string>& cached, std::string& scratch) const;

    const Environment environment_;
    std::unique_ptr<Kit::RepeatingTimer> timer_;
    NetworkAvailability::Observation networkObservation_;

    mutable std::mutex mutex_;
    GalleryOption galleryOption_ = GalleryOption::allPatterns;
    Settings settings_;
    std::string searchText_;
    std::unordered_set<std::string> available_;
    SortOption sortOption_ = SortOption::newest;
    GalleryTag tagOption_ = GalleryTag::none;
    std::string artistOption_;
    bool isRefreshing_ = false;
    bool refreshAsked_ = false;
    bool refreshAskedWithStatuses_ = false;
};

template <class Call>
void GalleryViewModel::onMain(Call call)
{
    environment_.mainQueue->post([self = shared_from_this(), call = std::move(call)]() mutable { call(*self); });
}

/*
 * Holds the state behind a gallery screen and starts the work that changes it. Construction reads
 * the stored choices and lists the cached patterns; start() then connects the timer and the
 * network watch. Plain state such as settings, choices and cached ids sits behind one mutex and is
 * handed out as copies, while the values the screen observes are changed by tasks posted to the
 * main queue. A new sort, tag or search text is set under the lock first and then starts a
 * refresh, so the refresh finds it in place.
 */
#include "GalleryViewModel.h"

#include "MenuDocuments.h"
#include "MenuText.h"

namespace {

constexpr const char* sortOptionFile = "SortOption";
constexpr const char* tagOptionFile = "TagOption";
constexpr auto activationDelay = std::chrono::seconds(1);

} // namespace

std::shared_ptr<GalleryViewModel> GalleryViewModel::make()
{
    Environment environment;
    environment.catalogue = GameLevelProvider::shared();
    environment.gameLevelAssetsProvider = GameLevelAssetsProvider::shared();
    environment.networkAvailability = NetworkAvailability::shared();
    environment.bridge = PluginGameCommunication::shared();
    environment.fileManager = documentsStore(std::nullopt);
    return make(std::move(environment));
}

// Two steps, because start() needs weak_from_this(), which yields nothing until a shared_ptr owns
// the object; the constructor could not do this work itself.
std::shared_ptr<GalleryViewModel> GalleryViewModel::make(Environment environment)
{
    std::shared_ptr<GalleryViewModel> model(new GalleryViewModel(std::move(environment)));
    model->start();
    return model;
}

// The published values are built from the parameter, and it is moved into environment_ last. The
// members are declared in that order too, which is what decides it: with environment_ declared
// earlier, the others would read pointers already moved away.
GalleryViewModel::GalleryViewModel(Environment environment)
    : galleryItems(*environment.mainQueue)
    , sectionedGalleryItems(*environment.mainQueue)
    , showProgress(*environment.mainQueue, false)
    , galleryActive(*environment.mainQueue, false)
    , p(*environment.mainQueue, 0)
    , dismiss(*environment.mainQueue, false)
    , online(*environment.mainQueue, environment.networkAvailability->isConnected())
    , environment_(std::move(environment))
{
    readStoredChoices();
    updateAvailable();
}

GalleryViewModel::~GalleryViewModel() = default;

// Runs in the constructor, before another thread can know the object, so it writes the choices
// without the lock.
void GalleryViewModel::readStoredChoices()
{
    auto& store = *environment_.fileManager;
    if (environment_.networkAvailability->isConnected()) {
        try {
            const auto stored = store.readObject<nlohmann::json>(sortOptionFile);
            sortOption_ = stored.is_null() ? SortOption::newest : stored.get<SortOption>();
        } catch (...) {
            sortOption_ = SortOption::newest;
        }
    } else {
        // Offline the screen opens on the downloaded patterns. The stored choice is neither read
        // nor overwritten, so it returns with the next view model made online.
        sortOption_ = SortOption::downloaded;
    }
    // A tag file that is missing, unreadable or not a string ends as no filter, so a bad file
    // cannot stop the gallery from opening.
    try {
        const auto stored = store.readObject<nlohmann::json>(tagOptionFile);
        tagOption_ = stored.is_string() ? GalleryTag::named(stored.get<std::string>()) : GalleryTag::none;
    } catch (...) {
        tagOption_ = GalleryTag::none;
    }
}

void GalleryViewModel::start()
{
    // The callbacks hold a weak pointer because the view model owns the timer and the observation;
    // a strong one would form a cycle and keep it alive for good.
    const std::weak_ptr<GalleryViewModel> weak = weak_from_this();
    timer_ = std::make_unique<Kit::RepeatingTimer>(*environment_.mainQueue, environment_.clock, activationDelay, [weak] {
        if (const auto self = weak.lock()) {
            // The timer repeats, so its first tick cancels it and the activation happens once.
            self->timer_->cancel();
            self->activateGallery();
        }
    });
    networkObservation_ = NetworkAvailability::observe(environment_.networkAvailability, [weak] {
        const auto self = weak.lock();
        if (!self)
            return;
        // The connection is read in the pool task, so the value is the state at that moment rather
        // than at the notification. It then hops to the main queue, where online may change.
        self->environment_.pool->post([self] {
            const bool connected = self->environment_.networkAvailability->isConnected();
            self->onMain([connected](GalleryViewModel& model) { model.setOnline(connected); });
        });
    });
}

GalleryOption GalleryViewModel::galleryOption() const
{
    std::lock_guard lock(mutex_);
    return galleryOption_;
}

void GalleryViewModel::setGalleryOption(GalleryOption option)
{
    std::lock_guard lock(mutex_);
    galleryOption_ = std::move(option);
}

Settings GalleryViewModel::settings() const
{
    std::lock_guard lock(mutex_);
    return settings_;
}

void GalleryViewModel::setSettings(Settings settings)
{
    std::lock_guard lock(mutex_);
    settings_ = std::move(settings);
}

std::string GalleryViewModel::language() const
{
    std::lock_guard lock(mutex_);
    return settings_.language;
}

std::map<std::string, double> GalleryViewModel::levelProgress() const
{
    std::lock_guard lock(mutex_);
    return settings_.progress;
}

std::string GalleryViewModel::searchText() const
{
    std::lock_guard lock(mutex_);
    return searchText_;
}

// Copies the unordered ids into a sorted set, so the caller gets a stable order and its own
// snapshot.
std::set<std::string> GalleryViewModel::available() const
{
    std::lock_guard lock(mutex_);
    return std::set<std::string>(available_.begin(), available_.end());
}

bool GalleryViewModel::isAvailable(const std::string& id) const
{
    std::lock_guard lock(mutex_);
    return available_.contains(id);
}

GalleryViewModel::SortOption GalleryViewModel::sortOption() const
{
    std::lock_guard lock(mutex_);
    return sortOption_;
}

GalleryTag GalleryViewModel::tagOption() const
{
    std::lock_guard lock(mutex_);
    return tagOption_;
}

std::string GalleryViewModel::artistOption() const
{
    std::lock_guard lock(mutex_);
    return artistOption_;
}

bool GalleryViewModel::isRefreshing() const
{
    std::lock_guard lock(mutex_);
    return isRefreshing_;
}

// Items are counted per section, so one that stood in two sections would count twice.
std::size_t GalleryViewModel::sectionedItemCount() const
{
    std::size_t count = 0;
    for (const auto& [title, items] : sectionedGalleryItems.get())
        count += items.size();
    return count;
}

std::size_t GalleryViewModel::itemCount() const
{
    return galleryItems.get().size() + sectionedItemCount();
}

std::size_t GalleryViewModel::totalItemCount() const
{
    return itemCount();
}

// Complete means exactly 1.0: progress values of 1.0, 0.99 and 0 give a count of 1.
std::size_t GalleryViewModel::completedCount() const
{
    std::size_t count = 0;
    for (const auto& [id, value] : levelProgress())
        count += value == 1.0 ? 1 : 0;
    return count;
}

// The artist gallery has its one title even while it holds no items; galleries other than the
// artist's and Around the World have none.
std::vector<std::string> GalleryViewModel::sectionTitles() const
{
    const GalleryOption option = galleryOption();
    if (option.value == GalleryOption::artist)
        return { option.artistName };
    if (option.value == GalleryOption::aroundTheWorld)
        return aroundTheWorldSectionTitles();
    return {};
}

std::vector<std::string> GalleryViewModel::aroundTheWorldSectionTitles() const
{
    const Sections sections = sectionedGalleryItems.get();
    std::vector<std::string> titles;
    // Walks the region numbers 0 to 30 instead of the sections, because the map is sorted by name
    // and would lose the number order. A region without a section is skipped.
    for (int group = 0; group <= 30; ++group) {
        std::string title = aroundTheWorldRegionName(static_cast<float>(group));
        if (sections.contains(title))
            titles.push_back(std::move(title));
    }
    return titles;
}

void GalleryViewModel::activateGallery()
{
    environment_.pool->post([self = shared_from_this()] {
        self->onMain([](GalleryViewModel& model) { model.setGalleryActive(true); });
    });
}

void GalleryViewModel::setSortOption(SortOption option)
{
    {
        // The inner block releases the lock before the file is written, so readers of the state do
        // not wait for the disk.
        std::lock_guard lock(mutex_);
        sortOption_ = option;
    }
    try {
        environment_.fileManager->writeObject(sortOptionFile, option, false);
    } catch (...) {
        // The choice holds for this screen even when it cannot be kept.
    }
    startRefresh();
}

void GalleryViewModel::setArtistOption(std::string artist)
{
    std::lock_guard lock(mutex_);
    artistOption_ = std::move(artist);
}

void GalleryViewModel::setTagOption(GalleryTag tag)
{
    {
        std::lock_guard lock(mutex_);
        tagOption_ = tag;
    }
    try {
        environment_.fileManager->writeObject(tagOptionFile, tag.name(), false);
    } catch (...) {
        // The choice holds for this screen even when it cannot be kept.
    }
    startRefresh();
}

// The cache is listed again before the refresh, so patterns that arrived or vanished since the
// last listing are known to it.
void GalleryViewModel::reload()
{
    environment_.pool->post([self = shared_from_this()] {
        self->updateAvailable();
        try {
            self->refresh(true);
        } catch (...) {
            // The gallery keeps what it shows; the next refresh tries again.
        }
    });
}

void GalleryViewModel::setSearchText(std::string text)
{
    {
        std::lock_guard lock(mutex_);
        searchText_ = std::move(text);
    }
    startRefresh();
}

double GalleryViewModel::progress(const std::string& id, bool demoteCompleted) const
{
    std::lock_guard lock(mutex_);
    const auto found = settings_.progress.find(id);
    const double value = found == settings_.progress.end() ? 0 : found->second;
    return demoteCompleted && value == 1.0 ? -1.0 : value;
}

void GalleryViewModel::updateAvailable()
{
    addCachedPatterns();
}

// Returns every path of the listing, not just the pattern files, so a caller can look up other
// assets without listing the cache again.
std::vector<std::string> GalleryViewModel::addCachedPatterns()
{
    std::vector<std::string> paths = environment_.gameLevelAssetsProvider->allFilePaths();
    std::vector<std::string> ids;
    for (const auto& path : paths) {
        if (!path.ends_with("tile-assets/pattern.png"))
            continue;
        if (auto id = levelIdComponent(path))
            ids.push_back(std::move(*id));
    }
    // The cache as it is now: a pattern removed from it (found damaged) is no longer available.
    std::lock_guard lock(mutex_);
    available_ = std::unordered_set<std::string>(ids.begin(), ids.end());
    return paths;
}

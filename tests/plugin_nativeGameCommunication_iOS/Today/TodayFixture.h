// The Today page and its rows hosted by the UI kit's test host over the menu services' fixture,
// on a phone or a tablet: previews and carousel pictures drawn by the test, level downloads that
// are recorded and can be held or failed, and a catalogue of daily levels of the test's own.
#pragma once

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>

#include "DailyCalendarRules.h"
#include "Fonts.h"
#include "GalleryScreenRules.h"
#include "MenuServicesFixture.h"
#include "TodayView.h"

namespace TodayTest {

// A pattern drawn here: rows of soft-edged dots on a pale ground of the colour, their size and
// shade changing across the picture with the seed.
inline std::vector<std::uint8_t> dots(int width, int height, UI::Color color, int seed)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    const double cell = 26 + seed % 3 * 6;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double row = std::floor(y / cell);
            const double shift = std::fmod(row, 2) * cell / 2;
            const double cx = (std::floor((x + shift) / cell) + 0.5) * cell - shift;
            const double cy = (row + 0.5) * cell;
            const double wave = 0.5 + 0.5 * std::sin((cx * 0.7 + cy) / (40.0 + seed % 5 * 8) + seed);
            const double radius = cell * (0.18 + 0.22 * wave);
            const double cover = std::clamp(radius - std::hypot(x + 0.5 - cx, y + 0.5 - cy) + 0.5, 0.0, 1.0);
            // How much of the colour over white: a pale ground, deep dots.
            const double depth = 0.25 + cover * (0.45 + 0.3 * (1 - wave));
            const auto channel = [depth](double c) { return static_cast<std::uint8_t>(std::lround(255 * (1 - depth * (1 - c)))); };
            const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
            rgba[at] = channel(color.red);
            rgba[at + 1] = channel(color.green);
            rgba[at + 2] = channel(color.blue);
            rgba[at + 3] = 255;
        }
    }
    return rgba;
}

// Previews drawn from each level's accent colour.
class DrawnThumbnails : public GalleryThumbnailProvider {
public:
    DrawnThumbnails()
        : GalleryThumbnailProvider(nullptr, MenuTest::LevelsFixture::bundle())
    {
    }
    std::shared_ptr<const UI::Bitmap> thumbnail(const GameLevel& level, bool) override
    {
        static const UI::Color palette[] = { UI::Color::rgb(0.85, 0.28, 0.45), UI::Color::rgb(0.2, 0.45, 0.8), UI::Color::rgb(0.95, 0.6, 0.15),
            UI::Color::rgb(0.2, 0.62, 0.42), UI::Color::rgb(0.45, 0.3, 0.75) };
        const int seed = static_cast<int>(std::hash<std::string>()(level->path) % 97);
        const auto rgba = dots(96, 96, palette[seed % 5], seed);
        return UI::Bitmap::fromRGBA(rgba.data(), 96, 96);
    }
};

// The fixture's level assets with carousel pictures drawn here for every "Menu/" path, and level
// downloads that only record their folder: they can be held until released, or fail.
class TodayAssets : public GameLevelAssetsProvider {
public:
    explicit TodayAssets(Environment environment)
        : GameLevelAssetsProvider(std::move(environment))
    {
    }
    std::optional<CGImage> menuImage(const std::string& path) override
    {
        if (!path.starts_with("Menu/") || !drawPictures)
            return std::nullopt;
        static const UI::Color palette[] = { UI::Color::rgb(0.25, 0.56, 0.35), UI::Color::rgb(0.16, 0.44, 0.69), UI::Color::rgb(0.23, 0.18, 0.45),
            UI::Color::rgb(0.76, 0.33, 0.23) };
        const int seed = static_cast<int>(std::hash<std::string>()(path) % 89);
        auto rgba = dots(390, 400, palette[path.size() % 4], seed);
        // Opaque, so the premultiplied bytes are the straight ones.
        return CGImage(390, 400, KXImageColorSpace::rgba, std::move(rgba));
    }
    bool isPatternAvailable(const std::string& id) override
    {
        std::lock_guard lock(mutex_);
        return downloaded_.count(id) > 0;
    }
    void requestLevelAssets(const std::string& folder, const UpdateClosure& update, float, float) override
    {
        std::unique_lock lock(mutex_);
        requested_.push_back(folder);
        lock.unlock();
        if (update)
            update(Status("", 2, {}, 100, Status::State::make(Status::State::downloading), 0.55));
        lock.lock();
        changed_.wait(lock, [this] { return !held_; });
        if (failures_ > 0) {
            --failures_;
            throw std::runtime_error("the download failed");
        }
        downloaded_.insert(folder.substr(folder.rfind('/') + 1));
    }

    void setDownloaded(const std::string& id)
    {
        std::lock_guard lock(mutex_);
        downloaded_.insert(id);
    }
    void hold(bool held)
    {
        std::lock_guard lock(mutex_);
        held_ = held;
        changed_.notify_all();
    }
    void failNext(int count)
    {
        std::lock_guard lock(mutex_);
        failures_ = count;
    }
    std::vector<std::string> requested()
    {
        std::lock_guard lock(mutex_);
        return requested_;
    }

    bool drawPictures = true;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> downloaded_;
    std::vector<std::string> requested_;
    bool held_ = false;
    int failures_ = 0;
};

// A catalogue whose daily levels are the test's table.
class TableCatalogue : public GameLevelProvider {
public:
    TableCatalogue(std::shared_ptr<GameLevelProvider> inner, std::shared_ptr<Kit::Clock> clock, std::map<std::string, GameLevel> table, bool fails = false)
        : GameLevelProvider({ inner->cloud(), inner->levelsStore(), MenuTest::LevelsFixture::bundle(), std::move(clock), Kit::TaskPool::makeInline() })
        , inner_(std::move(inner))
        , table_(std::move(table))
        , fails_(fails)
    {
    }
    Kit::Task<std::map<std::string, GameLevel>> dailyLevels(std::optional<int>, std::optional<int>) override
    {
        return Kit::TaskPool::makeInline()->spawn([this] {
            if (fails_)
                throw std::runtime_error("no catalogue");
            return table_;
        });
    }
    Kit::Task<Levels> levels(const std::vector<std::string>& ids) override
    {
        if (fails_)
            return Kit::TaskPool::makeInline()->spawn([]() -> Levels { throw std::runtime_error("no catalogue"); });
        return inner_->levels(ids);
    }

private:
    std::shared_ptr<GameLevelProvider> inner_;
    std::map<std::string, GameLevel> table_;
    bool fails_;
};

// A bridge whose hand-over fails.
class FailingBridge : public PluginGameCommunication {
public:
    void postMenuSelection(const std::string&) override { throw std::runtime_error("no message"); }
};

class TodayFixture : public ScreenTest::MenuServicesFixture {
public:
    // The app's display face, when it was made.
    TodayFixture() { UI::FontLibrary::shared().addFontFolder(MENU_FONTS); }
    ~TodayFixture() { todayAssets->hold(false); }

    // The services of the page: the test's assets and drawn previews, its catalogue when set.
    MenuServices todayServices(std::shared_ptr<Kit::TaskPool> tasks = Kit::TaskPool::makeInline())
    {
        auto made = services(std::move(tasks));
        made.assets = todayAssets;
        made.thumbnails = std::make_shared<DrawnThumbnails>();
        if (catalogue)
            made.catalogue = catalogue;
        if (failingBridge)
            made.bridge = std::make_shared<FailingBridge>();
        return made;
    }

    GalleryPages todayPages()
    {
        GalleryPages pages;
        pages.makeViewModel = [this] { return makeModel(); };
        pages.makeThumbnails = [](const GalleryViewModel&) { return std::make_shared<GalleryThumbnailProvider>(nullptr, bundle()); };
        pages.documents = documents;
        const auto made = todayServices();
        pages.services = [made] { return made; };
        pages.post = made.post;
        return pages;
    }

    UI::Testing::TestHost& showToday(TodayInfo info, Settings settings = {}, ScreenTest::Device device = ScreenTest::Device::phone,
        std::optional<UI::Size> size = {})
    {
        if (settings.language.empty())
            settings.language = "en";
        TodayView view { std::move(info), std::move(settings), [this](const TodayView::Action& action) { actions.push_back(action); }, false, "", todayPages() };
        return show([view] { return view; }, device, UI::Orientation::portrait, size);
    }

    // Hosts one row or widget with the page's services.
    UI::Testing::TestHost& showRow(std::function<UI::View(const MenuServices&)> row, ScreenTest::Device device = ScreenTest::Device::phone,
        std::shared_ptr<Kit::TaskPool> tasks = Kit::TaskPool::makeInline(), std::optional<UI::Size> size = {})
    {
        const auto made = todayServices(std::move(tasks));
        return show([row, made] { return row(made); }, device, UI::Orientation::portrait, size);
    }

    // The first shown node whose identity path holds the text.
    const UI::Node* under(const std::string& part, const std::function<bool(const UI::Node&)>& match)
    {
        return host->first([&](const UI::Node& n) { return n.path().find(part) != std::string::npos && match(n); });
    }

    std::vector<std::string> alertTitles()
    {
        std::vector<std::string> titles;
        for (const auto& alert : host->alerts())
            titles.push_back(alert.title + ": " + alert.message);
        return titles;
    }

    std::shared_ptr<TodayAssets> todayAssets = std::make_shared<TodayAssets>(GameLevelAssetsProvider::Environment { cloud, provider, bundle(), Kit::TaskPool::makeInline() });
    bool failingBridge = false;
    std::shared_ptr<GameLevelProvider> catalogue;
    std::vector<TodayView::Action> actions;
};

inline bool hasId(const UI::Node& node, const std::string& id)
{
    return node.mods.id == std::optional<std::string>(id);
}

} // namespace TodayTest

// Refreshes over the levels fixture: each gallery option's items and sections with their statuses,
// the search gallery, the order of publication, and refreshes asked for while one runs.
#include "GalleryFixture.h"

#include <condition_variable>

using GalleryTest::GalleryFixture;
using GalleryTest::idsOf;
using SortOption = GalleryViewModel::SortOption;
using Status = GalleryViewModel::Status;
using Ids = std::vector<std::string>;

namespace {

class GalleryRefreshTest : public ::testing::Test, protected GalleryFixture { };

// A missing section gives a marker text instead of an empty list, so a section that exists without
// items can be told from one that does not exist.
Ids sectionIds(const GalleryViewModel::Sections& sections, const std::string& title)
{
    return sections.contains(title) ? idsOf(sections.at(title)) : Ids { "<no section>" };
}

} // namespace

TEST_F(GalleryRefreshTest, FlatGalleriesListTheirSourceInOrder)
{
    const auto model = makeModel();
    // One model goes through all the options, so items left over from the option before would
    // show. The listOf case drops the unknown id and returns the rest in the catalogue's order,
    // not in the order asked for. Options with an empty list still have to finish their refresh.
    const std::vector<std::pair<GalleryOption, Ids>> cases = {
        { GalleryOption::allPatterns, { "PainterJo--Harbour" } },
        { GalleryOption::dailyPatterns,
            { "Kai--Lighthouse", "Kai--Dunes", "Kai--Reef", "AnaNunez--Tiles", "PainterJo--Mill", "AnaNunez--Garden",
                "AnaNunez--Cafe", "PainterJo--Lanterns" } },
        { GalleryOption::listOf({ "Kai--Reef", "Nobody--None", "PainterJo--Harbour" }), { "PainterJo--Harbour", "Kai--Reef" } },
        { GalleryOption::home, {} },
        { GalleryOption::today, {} },
        { GalleryOption::hiddenPatterns, {} },
        { GalleryOption::completed, {} },
        { GalleryOption::search, { "PainterJo--Harbour" } },
    };
    for (const auto& [option, ids] : cases) {
        // Lowered before every reload, so the true checked below can only have been set by this
        // refresh.
        model->setShowProgress(false);
        EXPECT_EQ(idsAfterReload(*model, option), ids) << option.value;
        EXPECT_TRUE(model->sectionedGalleryItems.get().empty()) << option.value;
        EXPECT_TRUE(model->showProgress.get()) << option.value;
    }
}

TEST_F(GalleryRefreshTest, SectionedGalleries)
{
    const auto model = makeModel();
    model->setGalleryOption(GalleryOption::aroundTheWorld);
    model->reload();
    drainAll();
    EXPECT_TRUE(model->galleryItems.get().empty());
    const auto regions = model->sectionedGalleryItems.get();
    EXPECT_EQ(regions.size(), 2u);
    EXPECT_EQ(sectionIds(regions, "Scandinavia"), Ids { "Kai--Fjord" });
    EXPECT_EQ(sectionIds(regions, "Northern Africa"), Ids { "Kai--Dunes" });
    // The section titles keep an order of their own, which is not alphabetical.
    EXPECT_EQ(model->sectionTitles(), (Ids { "Scandinavia", "Northern Africa" }));

    // An artist's gallery is a single section under the artist's name, and it mixes daily levels
    // such as "Kai--Reef" with "Kai--Fjord", which is not in the daily list.
    model->setGalleryOption(GalleryOption::artistNamed("Kai"));
    model->reload();
    drainAll();
    EXPECT_TRUE(model->galleryItems.get().empty());
    EXPECT_EQ(sectionIds(model->sectionedGalleryItems.get(), "Kai"), (Ids { "Kai--Fjord", "Kai--Reef", "Kai--Lighthouse", "Kai--Dunes" }));

    model->setGalleryOption(GalleryOption::artistNamed("Nobody"));
    model->reload();
    drainAll();
    // An unknown artist still gets a section, only an empty one; a missing section would give the
    // marker text. The size of 1 below shows that Kai's section has been replaced.
    EXPECT_EQ(sectionIds(model->sectionedGalleryItems.get(), "Nobody"), Ids {});
    EXPECT_EQ(model->sectionedGalleryItems.get().size(), 1u);
}

TEST_F(GalleryRefreshTest, ItemsCarryTheirAvailabilityAndStatus)
{
    // Statuses are recorded under the level's path, folder included, before the refresh that joins
    // them to the items.
    assets->setStatus(Status("Levels/kai/Kai--Reef", 2, { "a", "b" }, 90, Status::State::make(Status::State::downloading), 0.4));
    // A download in progress of a cached level does not hide that it is on the device.
    assets->setStatus(Status("Levels/painter-jo/PainterJo--Harbour", 1, {}, 9, Status::State::make(Status::State::waiting), 0));
    const auto model = makeModel();
    // Asked for in the order Harbour, Reef, Fjord, but the list follows the catalogue, so Fjord is
    // item 1 and Reef item 2 in the checks below.
    model->setGalleryOption(GalleryOption::listOf({ "PainterJo--Harbour", "Kai--Reef", "Kai--Fjord" }));
    model->reload();
    drainAll();
    const auto items = model->galleryItems.get();
    ASSERT_EQ(items.size(), 3u);

    // Being on the device wins over the waiting status set above: the item gets an available
    // status with full progress.
    EXPECT_TRUE(items[0].isAvailable);
    EXPECT_EQ(items[0].status->id, "PainterJo--Harbour");
    EXPECT_EQ(items[0].status->state, Status::State::available);
    EXPECT_EQ(items[0].status->progress, 1.0);

    EXPECT_EQ(items[1].id, "Kai--Fjord");
    EXPECT_FALSE(items[1].isAvailable);
    // Nothing was recorded for this level, so it gets a fresh status, named by folder and id.
    EXPECT_EQ(items[1].status->id, "kai/Kai--Fjord");
    EXPECT_EQ(items[1].status->state, Status::State::none);

    EXPECT_FALSE(items[2].isAvailable);
    EXPECT_EQ(items[2].status->state, Status::State::downloading);
    EXPECT_EQ(items[2].status->progress, 0.4);
    // The recorded status arrives unchanged: two item names give a count of 2, and the progress
    // stays 0.4.
    EXPECT_EQ(items[2].status->items, 2);
    // A file at the folder itself makes the fresh status available; the item stays unavailable.
    cloud->addAsset(Data { 1 }, "kai/Kai--Fjord");
    model->reload();
    drainAll();
    const auto fjord = model->galleryItems.get()[1];
    EXPECT_FALSE(fjord.isAvailable);
    EXPECT_EQ(fjord.status->id, "kai/Kai--Fjord");
    EXPECT_EQ(fjord.status->state, Status::State::available);
    EXPECT_EQ(fjord.status->progress, 1.0);
}

TEST_F(GalleryRefreshTest, WithoutStatusesEveryItemHasTheDefault)
{
    const auto model = makeModel();
    model->setGalleryOption(GalleryOption::dailyPatterns);
    // False leaves the statuses out. The items then carry an empty status id, where a reload would
    // give one such as "kai/Kai--Fjord".
    model->refresh(false);
    drainAll();
    const auto items = model->galleryItems.get();
    ASSERT_EQ(items.size(), 8u);
    for (const auto& item : items) {
        EXPECT_FALSE(item.isAvailable);
        EXPECT_EQ(item.status->id, "");
        EXPECT_EQ(item.status->state, Status::State::none);
    }
}

TEST_F(GalleryRefreshTest, AllPatternsSourceFollowsTheSortOption)
{
    const auto model = makeModel();
    Settings settings;
    // This favourite and the completed level below are both daily levels, which the plain
    // all-patterns list does not show. Their appearance proves that these sort options draw on a
    // wider source.
    settings.favorites = { "Kai--Reef" };
    settings.progress = { { "AnaNunez--Cafe", 1.0 } };
    model->setSettings(settings);
    // Changing the sort option sets off a refresh by itself; draining the queue is enough to see
    // its result.
    model->setSortOption(SortOption::favorites);
    drainAll();
    EXPECT_EQ(idsOf(model->galleryItems.get()), (Ids { "AnaNunez--Cafe", "Kai--Reef" }));
    model->setSortOption(SortOption::downloaded);
    drainAll();
    EXPECT_EQ(idsOf(model->galleryItems.get()), Ids { "PainterJo--Harbour" });
    model->setSortOption(SortOption::completedIncrease);
    drainAll();
    EXPECT_EQ(idsOf(model->galleryItems.get()), Ids { "AnaNunez--Cafe" });
    // Going back to a date order must also bring back the narrower source, not just sort the wider
    // one.
    model->setSortOption(SortOption::oldest);
    drainAll();
    EXPECT_EQ(idsOf(model->galleryItems.get()), Ids { "PainterJo--Harbour" });
}

TEST_F(GalleryRefreshTest, SearchMatchesAccentsAndCaseAndDropsCompletedLevels)
{
    const auto model = makeModel();
    Settings settings;
    // The completed "AnaNunez--Garden" is left out of the search for the artist, while 0.99 keeps
    // "AnaNunez--Tiles" in.
    settings.progress = { { "AnaNunez--Garden", 1.0 }, { "AnaNunez--Tiles", 0.99 } };
    settings.language = "fr";
    model->setSettings(settings);
    model->setGalleryOption(GalleryOption::search);
    // Case is ignored, and an accent matches whether it is composed or a combining mark. It may
    // not be left out, though: "cafe" finds nothing where "CAFÉ" finds a level.
    const std::vector<std::pair<std::string, Ids>> cases = {
        { "CAFÉ", { "AnaNunez--Cafe" } },
        { "cafe\xCC\x81", { "AnaNunez--Cafe" } },
        { "cafe", {} },
        { "NÚÑEZ", { "AnaNunez--Cafe", "AnaNunez--Tiles" } },
        { "fr fjord", { "Kai--Fjord" } },
        { "zzz", {} },
    };
    for (const auto& [text, ids] : cases) {
        model->setSearchText(text);
        drainAll();
        EXPECT_EQ(idsOf(model->galleryItems.get()), ids) << text;
    }
    // An empty search lists this one level, as the flat galleries show. Once it is completed,
    // nothing is left.
    settings.progress["PainterJo--Harbour"] = 1.0;
    model->setSettings(settings);
    model->setSearchText("");
    drainAll();
    EXPECT_TRUE(model->galleryItems.get().empty());
}

TEST_F(GalleryRefreshTest, EmptiedListIsPublishedBeforeTheFilledOne)
{
    const auto model = makeModel();
    // Starts from a filled sectioned gallery, so that emptying it is a real change for the
    // observers to hear.
    model->setGalleryOption(GalleryOption::aroundTheWorld);
    model->reload();
    drainAll();
    std::vector<std::string> seen;
    const auto flat = model->galleryItems.observe([&](const auto& items) { seen.push_back("flat " + std::to_string(items.size())); });
    const auto sections = model->sectionedGalleryItems.observe([&](const auto& map) { seen.push_back("sections " + std::to_string(map.size())); });
    const auto progress = model->showProgress.observe([&](bool) { seen.push_back("progress"); });

    model->setGalleryOption(GalleryOption::allPatterns);
    // Lowered first, so that the end of the refresh changes the value and is reported.
    model->setShowProgress(false);
    model->reload();
    // The first round makes the writes in order; observers hear of each on the next round.
    mainQueue.drain();
    // Forgets what the observers heard in the first round, which leaves just the reports of the
    // writes it made.
    seen.clear();
    mainQueue.drain();
    // The old sections are reported empty before the new list arrives, and the progress comes
    // last, when the content is in place.
    EXPECT_EQ(seen, (Ids { "sections 0", "flat 1", "progress" }));
    EXPECT_TRUE(model->sectionedGalleryItems.get().empty());
    EXPECT_EQ(model->galleryItems.get().size(), 1u);
}

namespace {

// A catalogue whose non-daily list waits for the test's word, or fails, and that counts its calls.
class GatedCatalogue : public GameLevelProvider {
public:
    explicit GatedCatalogue(Environment environment)
        : GameLevelProvider(std::move(environment))
    {
    }

    // Blocks the calling thread while the gate is closed. With the gate open, as it is at the
    // start, the call only counts itself and goes on to the real catalogue.
    Kit::Task<Levels> nonDailyLevels(bool excludingAroundTheWorld) override
    {
        std::unique_lock lock(mutex_);
        // Counted and announced before the wait, so a test can learn that a refresh is held at the
        // gate.
        ++nonDailyCalls_;
        changed_.notify_all();
        // The wait gives up the mutex, which lets setOpen and the counters in meanwhile.
        changed_.wait(lock, [&] { return open_; });
        if (failing_)
            throw std::runtime_error("catalogue unreachable");
        // Released before the base class runs: the mutex is not recursive, and a call to levels()
        // from there would lock it again.
        lock.unlock();
        return GameLevelProvider::nonDailyLevels(excludingAroundTheWorld);
    }
    // Counts requests for the whole catalogue, without a gate. The inner block drops the lock
    // before the base class runs.
    Kit::Task<Levels> levels() override
    {
        {
            std::lock_guard lock(mutex_);
            ++wholeCalls_;
        }
        return GameLevelProvider::levels();
    }

    void setOpen(bool open)
    {
        std::lock_guard lock(mutex_);
        open_ = open;
        // Held calls and tests waiting for a count share one condition variable, so all of them
        // are woken and check their own condition.
        changed_.notify_all();
    }
    // Needs no wake-up, since the flag is read after the gate and is not part of what a call waits
    // for.
    void setFailing(bool failing)
    {
        std::lock_guard lock(mutex_);
        failing_ = failing;
    }
    // Gives up after 30 seconds and returns false, so a refresh that does not start fails the test
    // instead of hanging it.
    bool waitForNonDailyCalls(int count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return nonDailyCalls_ >= count; });
    }
    int nonDailyCalls() const
    {
        std::lock_guard lock(mutex_);
        return nonDailyCalls_;
    }
    int wholeCalls() const
    {
        std::lock_guard lock(mutex_);
        return wholeCalls_;
    }

private:
    // Mutable, because the const counters lock it too.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    bool failing_ = false;
    int nonDailyCalls_ = 0;
    int wholeCalls_ = 0;
};

class GalleryRefreshRaceTest : public ::testing::Test, protected GalleryFixture {
protected:
    GalleryRefreshRaceTest()
    {
        // Replaces the catalogue for models made from now on. The assets provider was built in the
        // base constructor and keeps the one it was given there.
        gated = std::make_shared<GatedCatalogue>(GameLevelProvider::Environment { cloud, store, bundle(), clock, Kit::TaskPool::makeInline() });
        provider = gated;
    }

    // Polls until the refresh has ended, at most 30 seconds, and then drains the main queue,
    // because the results are published there. Draining first could miss what the refresh posts at
    // its end.
    void settle(GalleryViewModel& model)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (model.isRefreshing() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(model.isRefreshing());
        drainAll();
    }

    std::shared_ptr<GatedCatalogue> gated;
};

} // namespace

TEST_F(GalleryRefreshRaceTest, RefreshAskedForWhileOneRunsRunsAfterIt)
{
    // Needs tasks away from the test's thread: an inline refresh would stop at the closed gate,
    // and the line that opens it would not be reached.
    const auto model = makeModel(pool);
    Settings settings;
    settings.favorites = { "Kai--Reef" };
    model->setSettings(settings);

    gated->setOpen(false);
    model->startRefresh();
    // Waits until the refresh is inside the catalogue, so the choices below really fall into its
    // run.
    ASSERT_TRUE(gated->waitForNonDailyCalls(1));

    // The running refresh already took its levels for "newest"; these choices need another.
    model->setSortOption(SortOption::favorites);
    model->setSearchText("ignored outside search");
    // Returns although the gate is closed, because a refresh asked for during another one is only
    // noted.
    model->refresh(true);
    EXPECT_TRUE(model->isRefreshing());
    EXPECT_TRUE(model->galleryItems.get().empty());

    gated->setOpen(true);
    settle(*model);
    // Only the later choice may be seen: the favourite is shown, not the level that the first
    // refresh would have listed.
    EXPECT_EQ(idsOf(model->galleryItems.get()), Ids { "Kai--Reef" });
    // The held refresh made the one call for non-daily levels. The three requests made meanwhile
    // were joined into one more refresh, which took the whole catalogue once.
    EXPECT_EQ(gated->nonDailyCalls(), 1);
    EXPECT_EQ(gated->wholeCalls(), 1);
}

TEST_F(GalleryRefreshRaceTest, FailedSourcePublishesNothingAndTheNextRefreshRuns)
{
    const auto model = makeModel();
    gated->setFailing(true);
    // With inline tasks the catalogue's exception comes straight out of refresh.
    EXPECT_THROW(model->refresh(true), std::runtime_error);
    drainAll();
    // The failure must also end the running state. If it stayed set, the next request would merely
    // be noted, as in the test above, and nothing would run it.
    EXPECT_FALSE(model->isRefreshing());
    EXPECT_FALSE(model->showProgress.get());

    gated->setFailing(false);
    model->refresh(true);
    drainAll();
    EXPECT_TRUE(model->showProgress.get());
    EXPECT_EQ(idsOf(model->galleryItems.get()), Ids { "PainterJo--Harbour" });
}

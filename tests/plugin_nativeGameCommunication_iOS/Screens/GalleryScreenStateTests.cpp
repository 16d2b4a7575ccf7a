// Gallery screens in motion: the card's looks by download state, lock and progress, what showing
// the screen hands the view model, the scroll to the level the game asked for, the toolbar's
// choices (artist before tag, the scroll back to the top, the completed marker), and the haptic.
#include "GalleryScreenFixture.h"
#include "GalleryToolbar.h"
#include "HapticFeedback.h"

using namespace ScreenTest;
using UI::Node;
using Lines = std::vector<std::string>;
using State = GameLevelAssetsStatus::State;

namespace {

// Shows gallery screens on the test host and checks them through the node tree, the scroll log and
// the view model. For the cards, report() feeds a download status into the model and lets the
// screen redraw, and cardOf() then gathers what one card shows. The toolbar is called directly
// with a scroll proxy that records its targets. A test that shows several screens resets host and
// model in between, while the shared load flag lives on in the fixture.
class GalleryScreenStateTest : public ::testing::Test, protected GalleryScreenFixture {
protected:
    // What a card shows, by the ids of its parts and the images they name.
    struct Card {
        bool busy = false;
        std::string centre;
        std::string row;
        bool placeholder = false;
        // Empty when the card has no bar, which is different from a bar at 0.
        std::optional<double> bar;
        bool complete = false;
        bool lock = false;
    };

    const Node* part(const std::string& item, const std::string& id)
    {
        // The slash after the item's name ends the match there, so a level whose name merely
        // begins the same is not taken for this one.
        return host->first([&](const Node& n) { return n.mods.id == std::optional<std::string>(id) && n.path().find("#" + item + "/") != std::string::npos; });
    }

    std::string imageIn(const Node* node)
    {
        // A missing part counts as one without an image, so callers need no check of their own.
        if (!node)
            return {};
        if (node->kind == UI::Kind::image)
            return node->image.name;
        // Searches depth first and returns the first image that has a name; a branch without one
        // does not end the search.
        for (const auto& child : node->children) {
            if (auto name = imageIn(child.get()); !name.empty())
                return name;
        }
        return {};
    }

    Card cardOf(const std::string& item)
    {
        Card card;
        card.busy = part(item, "busy") != nullptr;
        // The centre icon sits beside the busy layer; the row's icon inside the bottom row.
        for (const Node* node : host->all([&](const Node& n) { return n.mods.id == std::optional<std::string>("status") && n.path().find("#" + item + "/") != std::string::npos; })) {
            // Both icons carry the id "status", so the path tells them apart: the one inside a
            // horizontal stack belongs to the bottom row.
            if (node->path().find("/hstack") != std::string::npos)
                card.row = imageIn(node);
            else
                card.centre = imageIn(node);
        }
        card.placeholder = part(item, "placeholder") != nullptr;
        if (const Node* bar = part(item, "bar")) {
            // The "bar" id is on a surrounding node, so the progress node is found as one whose
            // path begins with that node's path.
            const Node* progress = host->first([&](const Node& n) { return n.kind == UI::Kind::progress && n.path().find(bar->path()) == 0; });
            if (progress)
                card.bar = progress->progress;
        }
        card.complete = part(item, "complete") != nullptr;
        card.lock = part(item, "lock") != nullptr;
        return card;
    }

    void report(const std::string& folder, State::Case state, double progress)
    {
        // Goes straight into the model as a status from the store would, so no download has to
        // run. The "Levels/" prefix is added here and callers pass the plain folder.
        model->apply(GameLevelAssetsStatus("Levels/" + folder, 2, {}, 0, State::make(state), progress));
        settle();
    }
};

} // namespace

TEST_F(GalleryScreenStateTest, CardsShowTheirDownloadStateLockAndProgress)
{
    Settings settings;
    settings.progress = { { "Kai--Fjord", 0.5 }, { "PainterJo--Harbour", 1.0 } };
    show([&] { return galleryOf(GalleryOption::listOf({ "PainterJo--Harbour", "Kai--Fjord" }), settings); });

    struct Case {
        State::Case state;
        double progress;
        bool online;
        bool busy;
        std::string centre;
        std::string row;
    };
    // A busy card has its icon in the centre and none in the row, and an idle card the other way
    // round. A canceled download has neither. The two rows for State::none differ only in the
    // network.
    const std::vector<Case> cases = {
        { State::waiting, 0, true, true, "progress-0", "" },
        { State::downloading, 0.25, true, true, "progress-10", "" },
        { State::downloading, 1.0, true, true, "progress-90", "" },
        { State::error, 0, true, true, "thumbnail-download", "" },
        { State::none, 0, true, false, "", "thumbnail-download" },
        { State::none, 0, false, false, "", "thumbnail-offline" },
        { State::complete, 1, true, false, "", "thumbnail-downloaded" },
        { State::canceled, 0, true, false, "", "" },
    };
    for (const auto& c : cases) {
        // Set before the status is reported, so the redraw inside report() sees both.
        network->reportPath(c.online);
        report("kai/Kai--Fjord", c.state, c.progress);
        const Card card = cardOf("Kai--Fjord");
        const std::string what = std::to_string(int(c.state)) + " at " + std::to_string(c.progress);
        EXPECT_EQ(card.busy, c.busy) << what;
        EXPECT_EQ(card.centre, c.centre) << what;
        EXPECT_EQ(card.row, c.row) << what;
        EXPECT_EQ(card.placeholder, c.busy) << what << ": a busy card keeps the icon's place";
        // The bar belongs to the idle states. Canceled is not one of them, so it has no bar
        // although the level's progress is 0.5.
        const bool idle = c.state == State::none || c.state == State::complete;
        EXPECT_EQ(card.bar.has_value(), idle) << what;
        if (card.bar)
            EXPECT_DOUBLE_EQ(*card.bar, 0.45) << "progress 0.5 fills 0.45";
        EXPECT_FALSE(card.complete) << what;
    }
    // Canceled is the state that leaves the other card bare, so the badge here can come only from
    // the progress of 1.
    report("painter-jo/PainterJo--Harbour", State::canceled, 0);
    EXPECT_TRUE(cardOf("PainterJo--Harbour").complete) << "progress 1 shows the badge whatever the state";
    EXPECT_FALSE(cardOf("PainterJo--Harbour").bar);
}

TEST_F(GalleryScreenStateTest, ALockedCardShowsItsLockAndThePlaceholder)
{
    Settings settings;
    settings.locked = { "Kai--Fjord" };
    show([&] { return galleryOf(GalleryOption::listOf({ "PainterJo--Harbour", "Kai--Fjord" }), settings); });
    // In the test above a canceled download left an unlocked card without a placeholder, so the
    // one expected here is due to the lock.
    report("kai/Kai--Fjord", State::canceled, 0);
    const Card card = cardOf("Kai--Fjord");
    EXPECT_TRUE(card.placeholder) << "a locked card with a canceled download";
    EXPECT_EQ(card.row, "");
    EXPECT_FALSE(part("Kai--Fjord", "wheel")) << "no spinner on a locked card";
}

TEST_F(GalleryScreenStateTest, ShowingTheScreenHandsTheViewModelItsOptionSettingsAndSearch)
{
    Settings settings;
    settings.language = "fr";
    // Set before the screen is shown, because the binding is read when the screen hands its values
    // over.
    search.value = "Reef";
    show([&] { return galleryOf(GalleryOption::search, settings); });
    EXPECT_EQ(model->galleryOption(), GalleryOption::search);
    EXPECT_EQ(model->settings(), settings);
    EXPECT_EQ(model->searchText(), "Reef") << "the search text reaches the model before its refresh";
    EXPECT_EQ(GalleryTest::idsOf(model->galleryItems.get()), Lines { "Kai--Reef" });
    EXPECT_NO_THROW(host->findText("FR Reef")) << "the title in the menu's language";
}

TEST_F(GalleryScreenStateTest, ScrollsOnceASecondAfterShowingToTheLevelTheGameAskedFor)
{
    // Counts by id, so a scroll to some other target does not disturb the result.
    const auto scrolls = [this](const std::string& id) {
        return std::count_if(host->scrollLog().begin(), host->scrollLog().end(), [&](const UI::ScrollLogEntry& e) { return e.id == id; });
    };
    Settings settings;
    settings.load = "Kai--Reef";
    // show() moves the clock on by 1100 ms while settling, which takes it past the one-second
    // wait.
    show([&] { return galleryOf(GalleryOption::dailyPatterns, settings); });
    // The screen sets the flag through its binding, and that keeps a later screen from scrolling
    // again.
    EXPECT_TRUE(showLoad.value);
    EXPECT_EQ(scrolls("Kai--Reef"), 1);
    const auto entry = std::find_if(host->scrollLog().begin(), host->scrollLog().end(), [](const UI::ScrollLogEntry& e) { return e.id == "Kai--Reef"; });
    EXPECT_TRUE(entry->found);
    EXPECT_EQ(entry->anchor, UI::UnitPoint::center());

    // With the model cleared galleryOf() builds a new one, so the flag is the only thing carried
    // over to the second screen.
    host.reset();
    model.reset();
    show([&] { return galleryOf(GalleryOption::dailyPatterns, settings); });
    EXPECT_EQ(scrolls("Kai--Reef"), 0) << "the shared flag was set already";

    host.reset();
    model.reset();
    // Cleared again so that the missing level, and not the flag, is the reason for no scroll.
    showLoad.value = false;
    show([&] { return galleryOf(GalleryOption::dailyPatterns, {}); });
    EXPECT_TRUE(host->scrollLog().empty()) << "no level asked for";
    EXPECT_FALSE(showLoad.value);
}

TEST_F(GalleryScreenStateTest, ToolbarChoicesSetTheArtistFirstScrollToTheTopAndMarkCompletion)
{
    Settings settings;
    settings.progress = { { "Kai--Reef", 1.0 } };
    show([&] { return galleryOf(GalleryOption::allPatterns, settings); });
    // Shared with the proxy's callback, so the copy of the toolbar made below writes to the same
    // list.
    const auto proxyLog = std::make_shared<Lines>();
    GalleryToolbar toolbar { settings, "All Patterns", "", GalleryOption::allPatterns,
        UI::ScrollProxy([proxyLog](const std::string& id, std::optional<UI::UnitPoint>) { proxyLog->push_back(id); }), model, documents };

    toolbar.tagChosen(GalleryTag::artistSelected, std::string("Kai"));
    EXPECT_EQ(model->artistOption(), "Kai");
    EXPECT_EQ(model->tagOption(), GalleryTag::artistSelected);
    EXPECT_TRUE(proxyLog->empty()) << "the scroll waits";
    // The scroll is put off by a short delay, so the clock has to move before the queue is
    // drained.
    clock->advance(std::chrono::milliseconds(350));
    drainAll();
    EXPECT_EQ(*proxyLog, Lines { "top" });
    toolbar.tagChosen(GalleryTag::spring, std::nullopt);
    EXPECT_EQ(model->artistOption(), "") << "no artist given sets the empty one";

    // Of the two progress sorts only the decreasing one writes the marker, and it needs a level at
    // full progress, here Kai--Reef at 1.0.
    toolbar.sortChosen(GallerySortOption::progressIncrease);
    EXPECT_FALSE(documents->fileExists("completed-alert"));
    toolbar.sortChosen(GallerySortOption::progressDecrease);
    EXPECT_TRUE(documents->fileExists("completed-alert"));
    EXPECT_EQ(documents->readString("completed-alert"), "completed-alert");

    // The copy shares the model and the documents; just its settings are changed.
    GalleryToolbar unfinished = toolbar;
    unfinished.settings.progress = { { "Kai--Reef", 0.99 } };
    // The earlier marker is removed, so a file found afterwards could come only from this choice.
    std::filesystem::remove(root / "Documents" / "completed-alert");
    unfinished.sortChosen(GallerySortOption::progressDecrease);
    EXPECT_FALSE(documents->fileExists("completed-alert")) << "0.99 is no completion";

    EXPECT_EQ(GalleryToolbar::artistNames(*provider), (Lines { "Kai", "Painter Jo" }));
    unfinished.proxy.reset();
    unfinished.sortChosen(GallerySortOption::newest);
    clock->advance(std::chrono::milliseconds(350));
    drainAll();
    // Two tags and two sorts on the first toolbar and one sort on the copy make five. The last
    // choice came after proxy.reset() and adds none.
    EXPECT_EQ(proxyLog->size(), 5u) << "each choice with a controller scrolled once; without one nothing does";
}

TEST_F(GalleryScreenStateTest, TheFilterFadesUnderSortsThatIgnoreItAndTapsPlayAHaptic)
{
    auto& test = show([&] { return galleryOf(GalleryOption::allPatterns); });
    model->setTagOption(GalleryTag::spring);
    settle();
    EXPECT_EQ(test.findId("title").text, "Spring");
    // A node without an opacity setting counts as fully opaque.
    EXPECT_DOUBLE_EQ(test.findId("filter").mods.opacity.value_or(1), 1);
    model->setSortOption(GallerySortOption::favorites);
    settle();
    const Node& filter = test.findId("filter");
    // The filter is faded almost to nothing but stays in the tree, so it can still be found by its
    // id.
    EXPECT_DOUBLE_EQ(filter.mods.opacity.value_or(1), 0.01);
    EXPECT_EQ(test.findId("title").text, "Favorite Patterns") << "the tag does not title a sort that ignores it";

    host.reset();
    model.reset();
    // The counter belongs to the whole process, so the tap is judged by the difference.
    const int impacts = HapticFeedback::heavyImpacts();
    show([&] { return galleryOf(GalleryOption::listOf({ "PainterJo--Harbour" })); });
    host->tap(host->findId("PainterJo--Harbour"));
    settle();
    EXPECT_EQ(HapticFeedback::heavyImpacts(), impacts + 1);
}

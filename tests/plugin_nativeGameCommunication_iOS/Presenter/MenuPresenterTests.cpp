/*
 * Drives the presenter with JSON messages and levels requests and checks the screens a recording
 * host receives and the notifications that are posted. The fixture gives it a main queue that runs
 * only when drained, an inline task pool and stub levels functions that note their calls.
 * Presenting is queued, so a test sets the host, sends a message, drains the queue and then reads
 * what the host recorded. Closing acts at once and needs no drain.
 */
#include "MenuPresenter.h"

#include <gtest/gtest.h>

#include <future>

#include "Localizer.h"
#include "RecordingMenuHost.h"

namespace {

// A task that is already finished. The shared future keeps the stored value alive after the local
// promise is gone.
template <class T>
Kit::Task<T> ready(T value)
{
    std::promise<T> promise;
    promise.set_value(std::move(value));
    return Kit::Task<T>(promise.get_future().share());
}

// The presenter is given plain pointers to the queue and the center, so both are declared before
// it and are destroyed after it.
struct PresenterFixture : ::testing::Test {
    PresenterFixture()
    {
        MenuPresenter::Environment environment;
        environment.mainQueue = &queue;
        environment.center = &center;
        environment.pool = Kit::TaskPool::makeInline();
        // The functions are matched by position: clear, current path, path for a name. They
        // capture the fixture, so a test can change currentPath after construction and still have
        // it used.
        environment.levels = {
            [this] { ++clears; },
            [this] { return ready(currentPath); },
            [this](const std::string& name) {
                names.push_back(name);
                // The deferred call runs only when someone waits for the result, and the exception
                // is then rethrown to that waiter. This is a failed lookup, unlike "absent", which
                // succeeds with no path.
                if (name == "fails")
                    return Kit::Task<std::optional<std::string>>(
                        std::async(std::launch::deferred, []() -> std::optional<std::string> {
                            throw std::runtime_error("no such file");
                        }).share());
                return ready<std::optional<std::string>>(name == "absent" ? std::nullopt
                                                                          : std::optional<std::string>("/levels/" + name));
            },
        };
        presenter = MenuPresenter::make(environment);
        center.addObserver("PluginGameCommunication", nullptr,
            [this](const Kit::Notification& note) { answers.push_back(note.userInfo); });
    }

    // GoogleTest allows one stdout capture at a time, so calls must not be nested. Work that
    // prints on a later turn has to be drained inside the body.
    std::string captureOutput(const std::function<void()>& body)
    {
        ::testing::internal::CaptureStdout();
        body();
        return ::testing::internal::GetCapturedStdout();
    }

    Kit::MainQueue queue;
    Kit::NotificationCenter center;
    std::shared_ptr<MenuPresenter> presenter;
    std::shared_ptr<RecordingMenuHost> host = std::make_shared<RecordingMenuHost>();
    std::string currentPath = "/levels/levels_20261227.json";
    int clears = 0;
    std::vector<std::string> names;
    std::vector<std::map<std::string, std::string>> answers;
};

TEST_F(PresenterFixture, ShowMenuPresentsOnALaterTurnWithABlackBackground)
{
    presenter->setViewController(host);
    presenter->showMenu(R"({"language":"de","tab":"gallery","localizations":{"Gallery":"Galerie"}})");
    // The screen waits for the queue, but the localizations are merged during the call itself.
    EXPECT_TRUE(host->presented.empty());
    EXPECT_EQ(Localizer::shared().localize("Gallery"), "Galerie");
    queue.drain();
    ASSERT_EQ(host->presented.size(), 1u);
    const auto& screen = *host->presented[0];
    EXPECT_EQ(screen.kind, MenuScreen::Kind::gallery);
    EXPECT_TRUE(screen.blackBackground);
    EXPECT_EQ(screen.settings.language, "de");
    EXPECT_EQ(presenter->hostingController(), host->presented[0]);
}

TEST_F(PresenterFixture, LoadLevelDocumentsFallBackToTheirDefaults)
{
    presenter->setViewController(host);
    struct Case {
        const char* text;
        const char* id;
        const char* language;
    };
    // Each field falls back by itself: a numeric id becomes empty and a null language becomes
    // "en". Text that is not a JSON object gives both defaults, and a download screen is still
    // presented.
    for (const Case& c : { Case { R"({"id":"a--b"})", "a--b", "en" }, Case { R"({"id":"x","language":"fr"})", "x", "fr" },
             Case { "not json", "", "en" }, Case { "[1,2]", "", "en" }, Case { R"({"id":5,"language":null})", "", "en" } }) {
        presenter->loadLevel(c.text);
        queue.drain();
        const auto& screen = *host->presented.back();
        EXPECT_EQ(screen.kind, MenuScreen::Kind::download) << c.text;
        EXPECT_FALSE(screen.blackBackground);
        EXPECT_EQ(screen.levelId, c.id) << c.text;
        EXPECT_EQ(screen.language, c.language) << c.text;
    }
}

TEST_F(PresenterFixture, MalformedMenuJsonGivesDefaultSettings)
{
    presenter->setViewController(host);
    // Cut off after the colon, so parsing fails, yet the menu still appears.
    presenter->showMenu("{\"language\": ");
    queue.drain();
    ASSERT_EQ(host->presented.size(), 1u);
    EXPECT_EQ(host->presented[0]->settings, Settings {});
}

TEST_F(PresenterFixture, DeeplyNestedMessagesAreRefusedWhole)
{
    presenter->setViewController(host);
    // The text is well-formed JSON with 20000 nested arrays, so only its depth can cause the
    // refusal. The valid id and language stand before the nesting and must not be picked up from a
    // half-read message.
    const std::string deep = R"({"id":"a--b","language":"de","tab":"gallery","nested":)" + std::string(20000, '[') + std::string(20000, ']') + "}";
    presenter->showMenu(deep);
    presenter->loadLevel(deep);
    queue.drain();
    ASSERT_EQ(host->presented.size(), 2u);
    EXPECT_EQ(host->presented[0]->settings, Settings {});
    EXPECT_EQ(host->presented[1]->levelId, "");
    EXPECT_EQ(host->presented[1]->language, "en");
}

TEST_F(PresenterFixture, WithoutAViewControllerNothingIsPresentedOrClosed)
{
    // Draining inside the capture catches output from either turn, and the exact match shows that
    // the line is printed just once.
    const auto shown = captureOutput([&] {
        presenter->showMenu(R"({"localizations":{"Today":"Heute"}})");
        queue.drain();
    });
    EXPECT_EQ(shown, "No view controller set to present Menu.\n");
    EXPECT_EQ(Localizer::shared().localize("Today"), "Heute");
    EXPECT_EQ(captureOutput([&] { presenter->forceClose(); }), "Invalid ViewController type for iOS/tvOS.\n");
}

TEST_F(PresenterFixture, ControllerFlagIsCachedOnShowAndRestoredOnClose)
{
    // The host's flag before showing, while the menu is up and after closing, then the cached
    // value. A false flag is raised to true and put back to false; a host without a flag never
    // gains one, and its cached value reads as false.
    struct Case {
        std::optional<bool> before;
        std::optional<bool> whileShown;
        std::optional<bool> afterClose;
        bool cached;
    };
    for (const Case& c : { Case { false, true, false, false }, Case { true, true, true, true },
             Case { std::nullopt, std::nullopt, std::nullopt, false } }) {
        host = std::make_shared<RecordingMenuHost>();
        host->controllerFlag = c.before;
        // A new presenter for each case, because the cached flag outlives a close, as the last
        // check in the loop shows.
        presenter = MenuPresenter::make({ &queue, &center, {}, Kit::TaskPool::makeInline() });
        presenter->setViewController(host);
        EXPECT_FALSE(presenter->getCachedUserInteraction());
        presenter->showMenu("{}");
        queue.drain();
        EXPECT_EQ(host->controllerFlag, c.whileShown);
        EXPECT_EQ(presenter->getCachedUserInteraction(), c.cached);
        presenter->forceClose();
        EXPECT_EQ(host->controllerFlag, c.afterClose);
        EXPECT_EQ(host->shown, nullptr);
        EXPECT_EQ(presenter->hostingController(), nullptr);
        EXPECT_EQ(presenter->getCachedUserInteraction(), c.cached);
    }
}

TEST_F(PresenterFixture, ForceCloseWithNothingPresentedTouchesNothing)
{
    host->controllerFlag = false;
    presenter->setViewController(host);
    presenter->forceClose();
    EXPECT_EQ(host->controllerFlag, false);
    // The optional tells "nothing cached yet" from a cached false, which
    // getCachedUserInteraction() reports alike.
    EXPECT_EQ(presenter->cachedUserInteraction(), std::nullopt);
    EXPECT_TRUE(host->dismissed.empty());
}

TEST_F(PresenterFixture, AForceCloseBeforeAQueuedShowMenuDoesNotCancelIt)
{
    presenter->setViewController(host);
    presenter->showMenu("{}");
    // Closing sees only what is already up. The queued presentation is left in place and runs at
    // the drain.
    presenter->forceClose();
    EXPECT_TRUE(host->dismissed.empty()) << "nothing was up yet";
    queue.drain();
    ASSERT_EQ(host->presented.size(), 1u);
    EXPECT_EQ(host->shown, host->presented[0]);
    EXPECT_EQ(presenter->hostingController(), host->presented[0]);
}

TEST_F(PresenterFixture, ASecondPresentationKeepsTheFirstCachedFlagAndReplacesTheScreen)
{
    host->controllerFlag = false;
    presenter->setViewController(host);
    presenter->showMenu("{}");
    queue.drain();
    // The flag is already true by now, raised by the first screen. Caching it again would lose the
    // original false, and the close below would then leave it true.
    presenter->loadLevel(R"({"id":"a--b"})");
    queue.drain();
    EXPECT_FALSE(presenter->getCachedUserInteraction());
    ASSERT_EQ(host->presented.size(), 2u);
    EXPECT_EQ(host->dismissed, (std::vector { host->presented[0] }));
    EXPECT_EQ(host->shown, host->presented[1]);
    presenter->forceClose();
    EXPECT_EQ(host->controllerFlag, false);
    EXPECT_EQ(host->shown, nullptr);
}

TEST_F(PresenterFixture, EveryLevelsRequestIsAnsweredOnce)
{
    // An empty name asks for the current levels and is the only request here that clears; the
    // others go to the lookup by name.
    presenter->requestLevels("");
    presenter->requestLevels("week1");
    presenter->requestLevels("absent");
    presenter->requestLevels("fails");
    // The inline pool leaves no worker to wait for, yet answers are still posted from the main
    // queue.
    EXPECT_TRUE(answers.empty());
    queue.drain();
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(names, (std::vector<std::string> { "week1", "absent", "fails" }));
    std::vector<std::string> paths;
    for (const auto& answer : answers) {
        EXPECT_EQ(answer.at("type"), "gameLevelsPath");
        EXPECT_EQ(answer.at("from"), "swift");
        paths.push_back(answer.at("message"));
    }
    // Answers keep the order of the requests. A missing file and a thrown error both arrive as an
    // empty path, so the requester always hears back.
    EXPECT_EQ(paths, (std::vector<std::string> { currentPath, "/levels/week1", "", "" }));
}

} // namespace

// The download screen over the fixture catalogue: its three forms, the progress line and its
// translations, the loadLevel message's bad input, a pattern already on the device, a level that
// is not in the catalogue, a cancel telling the game "menu" once, and a whole download from the
// loopback cloud server that ends in the game's selection message.
#include <cmath>
#include <filesystem>

#include "BridgeMessage.h"
#include "CloudHttpServer.h"
#include "DownloadView.h"
#include "GalleryScreenRules.h"
#include "HttpDatabase.h"
#include "Localizer.h"
#include "MenuServicesFixture.h"
#include "MenuText.h"
#include "NotificationCenter.h"
#include "PatternMessage.h"

using namespace ScreenTest;
using UI::Node;
using Lines = std::vector<std::string>;

namespace {

// Runs the download screen on the UI test host and reads back what it shows and sends.
// showDownload() turns a message into a view, keeps the view model the view builds, and hosts the
// view; waitFor() then pumps until the model, the node tree or a counter reaches the wanted state.
// Outcomes are read from dismissals, the bridge's posted selections and the messages to the game.
// Tests that need a slow or real transfer swap parts of the services before the screen is shown,
// because the view model is built from them.
const std::string cafe = "ana-nunez/AnaNunez--Cafe";

// Restores the shared translations a test changes.
class KeptTranslations {
public:
    // Takes the copy before the test merges anything. The Localizer is shared by the whole
    // process, so a merged text would otherwise show up in later tests.
    KeptTranslations()
        : kept_(Localizer::shared().dictionary())
    {
    }
    // Restoring in the destructor also covers a test body that an ASSERT leaves early.
    ~KeptTranslations() { Localizer::shared().setDictionary(kept_); }

private:
    std::map<std::string, std::string> kept_;
};

// The members here go in reverse order of declaration and before the base fixture, so the
// translations are restored after the view model and the pool are released.
class DownloadScreenTest : public ::testing::Test, protected MenuServicesFixture {
protected:
    // Wraps the view's factory so that the model the screen builds is also stored in the fixture's
    // model. That field is filled when the screen asks for its view model, so read it after this
    // call returns. A second call replaces it with the new screen's model.
    UI::Testing::TestHost& showDownload(const std::string& json, MenuServices made)
    {
        DownloadView view = DownloadView::fromJSON(json, std::move(made));
        // The original factory is copied out first; a replacement that called view.makeViewModel
        // would call itself.
        const auto make = view.makeViewModel;
        view.makeViewModel = [this, make] { return model = make(); };
        return show([view] { return view; });
    }

    bool shows(const std::string& id) const
    {
        // The id is wrapped in an optional to match the field's type, so a node without an id
        // differs even from an empty string.
        return host->first([&](const Node& n) { return n.mods.id == std::optional<std::string>(id); }) != nullptr;
    }

    // Until the test host is up, with its dismissal counted, the screen's work waits on its own pool.
    bool waitFor(const std::function<bool()>& done)
    {
        // The host is drained before the condition is tested, so done() sees the tree and model
        // after the work already queued for the screen.
        return pumpUntil([&] {
            host->drain();
            return done();
        });
    }

    KeptTranslations translations;
    // The view model of the screen shown last.
    std::shared_ptr<DownloadViewModel> model;
    // Given to services() by the tests that go through showDownload(). The layout and painting
    // tests call services() without it and set the view model by hand.
    std::shared_ptr<Kit::TaskPool> screenPool = std::make_shared<Kit::TaskPool>(2);
};

} // namespace

TEST(DownloadScreenValues, PercentagesAndTheProgressLine)
{
    // The percentage is cut, not rounded: 0.57 * 100 is 56.999... in a double and gives "56". A
    // finite negative is kept, so -0.5 gives "-50", while NaN and minus infinity give "0" and
    // values far above 1 stop at "100".
    const std::vector<std::pair<double, std::string>> percents = { { 0.0, "0" }, { 0.5, "50" }, { 0.57, "56" }, { 0.99, "99" },
        { 1.0, "100" }, { -0.5, "-50" }, { NAN, "0" }, { INFINITY, "100" }, { -INFINITY, "0" }, { 1e300, "100" } };
    for (const auto& [progress, text] : percents)
        EXPECT_EQ(DownloadViewModel::percentText(progress), text) << progress;

    // This is a plain TEST without the fixture's member, so it needs its own guard for the merges
    // below.
    KeptTranslations kept;
    EXPECT_EQ(DownloadView::progressLine(""), "% complete") << "before the first report the 100 goes";
    EXPECT_EQ(DownloadView::progressLine("50"), "50% complete");
    // The translation of "100% complete" is the template and each 100 in it is replaced, so "7"
    // turns "100 von 100: 100%" into "7 von 7: 7%".
    Localizer::shared().merge({ { "100% complete", "100 von 100: 100%" } });
    EXPECT_EQ(DownloadView::progressLine("7"), "7 von 7: 7%");
    // A translation without a 100 has nothing to replace and comes out unchanged.
    Localizer::shared().merge({ { "100% complete", "fertig" } });
    EXPECT_EQ(DownloadView::progressLine("7"), "fertig");
}

TEST(DownloadScreenValues, TheLoadLevelMessageIsReadLeniently)
{
    // fromJSON() merges the message's localizations into the shared dictionary, so even parsing
    // needs the guard.
    KeptTranslations kept;
    // Cut-off JSON, an empty string, an array instead of an object and values of the wrong type
    // all fall back to an empty id and "en". The number 5 is not turned into the text "5".
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        { "{", "", "en" },
        { "", "", "en" },
        { "[1]", "", "en" },
        { R"({"id": 5, "language": true})", "", "en" },
        { R"({"id": "kai/Kai--Reef", "language": "fr"})", "kai/Kai--Reef", "fr" },
    };
    for (const auto& [json, id, language] : cases) {
        // The view is not shown here, so empty services are enough.
        const auto view = DownloadView::fromJSON(json, {});
        EXPECT_EQ(view.id, id) << json;
        EXPECT_EQ(view.language, language) << json;
    }
    // The map is taken whole or not at all: the 3 under "Offline" also keeps the valid "Cancel
    // download" entry out.
    DownloadView::fromJSON(R"({"localizations": {"Cancel download": "Abbrechen", "Offline": 3}})", {});
    EXPECT_EQ(localized("Cancel download"), "Cancel download") << "one value that is no text merges nothing";
    DownloadView::fromJSON(R"({"localizations": {"Cancel download": "Abbrechen"}})", {});
    EXPECT_EQ(localized("Cancel download"), "Abbrechen");
}

TEST_F(DownloadScreenTest, APatternOnTheDeviceIsPlayedAtOnce)
{
    // Known to the assets already, so the screen's lookup does not race the moving clock.
    ASSERT_TRUE(assets->level("PainterJo--Harbour"));
    auto& test = showDownload(R"({"id": "painter-jo/PainterJo--Harbour"})", services(screenPool));
    // Dismissal is the sign that the screen is done. The wait accepts one or more, and the exact
    // count is checked below.
    ASSERT_TRUE(waitFor([&] { return dismissals > 0; }));
    // The selection carries the id as the message gave it, with the artist folder in front.
    EXPECT_EQ(bridge->postedSelections(), Lines { "painter-jo/PainterJo--Harbour" });
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(model->gameLevel.get()) << "no level is looked up";
    EXPECT_FALSE(shows("title"));
    // Choosing a pattern goes out as a selection through the bridge, so no "menu" message may
    // accompany it.
    EXPECT_TRUE(gameMessages().empty());
    EXPECT_EQ(test.first([](const Node& n) { return n.kind == UI::Kind::button; }), nullptr) << "the screen stays empty";
}

TEST_F(DownloadScreenTest, AnUnknownLevelShowsTheErrorAndReturningTellsTheGame)
{
    auto& test = showDownload(R"({"id": "nobody/Nobody--Here"})", services(screenPool));
    // The lookup runs on the screen's pool, so the error turns up some time after the screen is
    // shown.
    ASSERT_TRUE(waitFor([&] { return model->error.get(); }));
    EXPECT_FALSE(shows("title")) << "no level, no title";
    EXPECT_NO_THROW(test.findText("Return to main menu"));
    EXPECT_EQ(model->color.get(), UI::Color::gray()) << "before the level is known the screen is gray";
    test.tapText("Return to main menu");
    // The message may reach the game after the tap has been handled, so it is waited for and not
    // read at once.
    ASSERT_TRUE(waitFor([&] { return !gameMessages().empty(); }));
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(gameMessages(), Lines { ":menu" }) << "the game is not left waiting";
    EXPECT_TRUE(bridge->postedSelections().empty());
}

TEST_F(DownloadScreenTest, TheDownloadLayoutFollowsTheViewModel)
{
    Localizer::shared().merge({ { "Cancel download", "Abbrechen" } });
    DownloadView view { "x", "fr", [this] { return model = DownloadViewModel::make(services()); } };
    // The view model is the test's to set; nothing is started for an id the catalogue lacks.
    model = view.makeViewModel();
    // A local copy for the lambda below, so the view gets this same model however often it asks.
    // With the original factory the screen would build a second model and the setters below would
    // change one that is not on show.
    auto held = model;
    view.makeViewModel = [held] { return held; };
    auto& test = show([view] { return view; });
    // The id "x" is not a level, so the error is cleared by hand to get the download layout.
    model->setError(false);
    auto level = provider->level(cafe).get();
    ASSERT_TRUE(level);
    model->setGameLevel(level);
    // No colour at all, which is what the black title further down depends on.
    model->setColor(std::nullopt);
    model->updateProgress(0.5);
    settle();
    EXPECT_EQ(test.findId("title").text, "\"FR Café de Flore\"") << "the title in the message's language";
    EXPECT_EQ(test.findId("progress").text, "50% complete");
    EXPECT_NO_THROW(test.findText("Abbrechen"));
    EXPECT_NO_THROW(test.findText("Play will automatically begin when the download completes."));
    EXPECT_EQ(test.findId("title").env.foreground, UI::Color::black()) << "an accent colour that is no colour gives the primary colour";

    // Only the error flag changes; level and language "fr" stay. The title still loses its French
    // form, so the two layouts take their title from different places.
    model->setError(true);
    settle();
    EXPECT_EQ(test.findId("title").text, "\"Café de Flore\"") << "the error layout names the level by its title";
    EXPECT_NO_THROW(test.findText("Return to main menu"));
    EXPECT_FALSE(shows("progress"));
}

TEST_F(DownloadScreenTest, CancellingADownloadTellsTheGameMenuOnceAndPlaysNothing)
{
    // The catalogue answers from a store of its own; only the download waits on the cloud.
    QDCloudKitResources::Environment quiet;
    // A separate database object over the same folder. The delay and the call counts set on the
    // fixture's database therefore do not touch catalogue lookups.
    quiet.database = std::make_shared<Cloud::FolderDatabase>(root / "container");
    quiet.clock = clock;
    quiet.mainQueue = &mainQueue;
    quiet.pool = pool;
    auto made = services(screenPool);
    made.catalogue = GameLevelProvider::make({ QDCloudKitResources::make("iCloud.test.quiet", "Assets", quiet), store, bundle(), clock, Kit::TaskPool::makeInline() });
    // Both forms of the id are looked up before the calls are counted and the delay is set, so
    // these lookups neither add to the count nor hang.
    ASSERT_TRUE(assets->level("AnaNunez--Cafe"));
    ASSERT_TRUE(assets->level(cafe));
    // A baseline, since the fixture's database has already been used above.
    const auto before = database->calls();
    // Far longer than the test should run, so the download is still waiting when it is cancelled.
    database->setDelay(std::chrono::seconds(60));
    auto& test = showDownload(R"({"id": ")" + cafe + R"("})", made);
    // The request is under way: its first call to the cloud waits.
    ASSERT_TRUE(waitFor([&] {
        // The three counters are summed because it does not matter which kind of call the download
        // makes first. The cancel button must be there as well, as it is tapped next.
        const auto calls = database->calls();
        return shows("cancel") && calls.query + calls.fetchRecords + calls.fetchRecord > before.query + before.fetchRecords + before.fetchRecord;
    }));
    EXPECT_EQ(model->folder(), cafe);
    test.tapText("Cancel download");
    host->drain();
    // Checked after a single drain while the cloud call is still held, so closing cannot depend on
    // the download ending.
    EXPECT_EQ(dismissals, 1) << "the screen closes at once";
    // Lets the held call return; otherwise the cancelled request would sit out its 60 seconds.
    database->releaseDelays();
    ASSERT_TRUE(pumpUntil([&] { return !gameMessages().empty(); }));
    // Let the cancelled request report and end.
    for (int i = 0; i < 40; ++i) {
        // Forty rounds of 500 ms move the test clock 20 seconds on, with about 200 ms of real time
        // for the pool threads. A late report that sent a second "menu" or a selection would
        // appear in the lists checked next.
        clock->advance(std::chrono::milliseconds(500));
        drainAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(gameMessages(), Lines { ":menu" });
    EXPECT_TRUE(bridge->postedSelections().empty());
}

TEST_F(DownloadScreenTest, ALevelDownloadsFromTheLoopbackServerAndIsSentToTheGame)
{
    // The store reaches the fixture's container through the loopback server.
    Cloud::CloudHttpServer server(database, Cloud::CloudHttpServerOptions { "token" });
    Cloud::HttpDatabaseOptions http;
    // start() returns the port the server listens on, so the address can be built only once it
    // runs.
    http.baseURL = "http://127.0.0.1:" + std::to_string(server.start());
    QDCloudKitResources::Environment environment;
    environment.database = std::make_shared<Cloud::HttpDatabase>(http);
    environment.clock = clock;
    environment.mainQueue = &mainQueue;
    environment.pool = pool;
    // The test clock can move much faster than the real socket traffic, so the timeout is put out
    // of reach.
    environment.fetchTimeout = std::chrono::hours(1);
    const auto remote = QDCloudKitResources::make("iCloud.test.remote", "Assets", environment);
    // Catalogue and assets are built on the same store, so a level found in the one is downloaded
    // through the other.
    const auto catalogue = GameLevelProvider::make({ remote, store, bundle(), clock, Kit::TaskPool::makeInline() });
    const auto remoteAssets = GameLevelAssetsProvider::make({ remote, catalogue, bundle(), Kit::TaskPool::makeInline() });

    // A centre of the test's own, so what is heard comes from the bridge built below.
    Kit::NotificationCenter center;
    // The observer may be called from another thread than the one that reads the list.
    std::mutex heardMutex;
    std::vector<std::map<std::string, std::string>> heard;
    center.addObserver(BridgeMessage::notificationName, nullptr, [&](const Kit::Notification& notification) {
        std::lock_guard lock(heardMutex);
        heard.push_back(notification.userInfo);
    });
    PluginGameCommunication::Environment road;
    // The bridge asks the assets provider that did the download for the pattern's place, so the
    // message points to the files just fetched.
    road.patternURL = [remoteAssets](const std::string& id) { return remoteAssets->patternURL(id); };
    road.center = &center;
    road.pool = Kit::TaskPool::makeInline();

    auto made = services(screenPool);
    made.catalogue = catalogue;
    made.assets = remoteAssets;
    made.bridge = std::make_shared<PluginGameCommunication>(road);
    showDownload(R"({"id": ")" + cafe + R"(", "language": "en"})", made);
    std::vector<std::string> percents;
    auto watching = model->p.observe([&](const std::string& percent) { percents.push_back(percent); });
    ASSERT_TRUE(waitFor([&] { return dismissals > 0; }));
    // Checked after the dismissal, so a failed download is not taken for a finished one.
    ASSERT_FALSE(model->error.get());
    EXPECT_TRUE(model->gameLevel.get());
    ASSERT_FALSE(percents.empty());
    // Watching starts after the screen is shown and early reports can be missed, so the last value
    // is compared and not the whole series.
    EXPECT_EQ(percents.back(), "100");
    std::lock_guard lock(heardMutex);
    ASSERT_EQ(heard.size(), 1u) << "one selection and no menu message";
    EXPECT_EQ(heard[0].at(BridgeMessage::typeKey), "swiftMenuSelection");
    const auto message = PatternMessage::decoded(heard[0].at(BridgeMessage::messageKey));
    // The message names the level by its last path component, although the screen was opened with
    // "ana-nunez/AnaNunez--Cafe".
    EXPECT_EQ(message.id, "AnaNunez--Cafe");
    EXPECT_TRUE(std::filesystem::exists(message.image)) << message.image;
    EXPECT_TRUE(gameMessages().empty());
}

TEST_F(DownloadScreenTest, PaintsTheDownloadAndErrorLayoutsOnPhoneAndTablet)
{
    const auto folder = std::filesystem::path(::testing::TempDir()) / "download-screens";
    std::filesystem::create_directories(folder);
    auto level = provider->level(cafe).get();
    ASSERT_TRUE(level);
    // C0392B is red 192, green 57, blue 43. The pixel test at the end relies on it: red above 150
    // and blue below 100.
    level->edit().accentColor = "C0392B";
    for (const auto device : { Device::phone, Device::tablet }) {
        // Takes down the previous device's screen before the next model and host are made.
        host.reset();
        auto held = DownloadViewModel::make(services());
        DownloadView view { "x", "en", [held] { return held; } };
        auto& test = show([view] { return UI::View(view).background(UI::Color::whiteColor()); }, device);
        held->setError(false);
        held->setGameLevel(level);
        held->setColor(GalleryScreen::hexColor(level.value()->accentColor));
        held->updateProgress(0.42);
        settle();
        const std::string name = device == Device::phone ? "phone" : "tablet";
        ASSERT_TRUE(test.writePNG((folder / ("download-" + name + ".png")).string()));
        // Used before the next settle(), which may rebuild the tree this reference points into.
        const Node& title = test.findId("title");
        EXPECT_EQ(test.findId("progress").text, "42% complete");
        EXPECT_LT(title.frame.y, test.findId("progress").frame.y);
        held->setError(true);
        settle();
        ASSERT_TRUE(test.writePNG((folder / ("download-error-" + name + ".png")).string()));
        const Node& button = test.findId("return");
        // Four units in from the left edge at half height, to hit the button's fill and not its
        // label.
        const auto pixel = test.pixel({ button.content.x + 4, button.content.y + button.content.height / 2 });
        EXPECT_GT(pixel[0], 150) << "the return button is tinted with the level's colour";
        EXPECT_LT(pixel[2], 100);
    }
}

TEST_F(DownloadScreenTest, ClosedMidDownloadTheTransferEndsAtOnceAndTheNextStartDownloadsTheLevelWhole)
{
    using namespace std::chrono_literals;
    Cloud::CloudHttpServer server(database, Cloud::CloudHttpServerOptions { "token" });
    Cloud::HttpDatabaseOptions http;
    http.baseURL = "http://127.0.0.1:" + std::to_string(server.start());
    // Stands for one start of the app: a new client and a new store under the same names against
    // the same server. What the second store knows must come from what the first one recorded.
    const auto startStore = [&] {
        QDCloudKitResources::Environment environment;
        environment.database = std::make_shared<Cloud::HttpDatabase>(http);
        environment.clock = clock;
        environment.mainQueue = &mainQueue;
        environment.pool = pool;
        environment.fetchTimeout = std::chrono::hours(1);
        return QDCloudKitResources::make("iCloud.test.remote", "Assets", environment);
    };
    // The catalogue answers from a store of its own; only the download waits on the slow server.
    QDCloudKitResources::Environment quiet;
    quiet.database = std::make_shared<Cloud::FolderDatabase>(root / "container");
    quiet.clock = clock;
    quiet.mainQueue = &mainQueue;
    quiet.pool = pool;
    const auto catalogue = GameLevelProvider::make({ QDCloudKitResources::make("iCloud.test.quiet", "Assets", quiet), store, bundle(), clock, Kit::TaskPool::makeInline() });
    // The key under which the store keeps the level's request and its availability.
    const std::string folder = "Levels/" + cafe;

    const auto remote = startStore();
    // Asked before the delay is set, so the list of assets is in hand and the download itself is
    // what waits.
    ASSERT_FALSE(remote->assetInfoProvider().infos(folder, "Assets").empty());
    auto made = services(screenPool);
    made.catalogue = catalogue;
    made.assets = GameLevelAssetsProvider::make({ remote, catalogue, bundle(), Kit::TaskPool::makeInline() });
    const auto before = database->calls();
    database->setDelay(60s);
    showDownload(R"({"id": ")" + cafe + R"("})", made);
    // The server holds its answer while the download is under way.
    ASSERT_TRUE(waitFor([&] { return shows("cancel") && database->calls().fetchRecords > before.fetchRecords; }));
    const auto request = remote->queueManager().request(folder);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->state(), QDCloudRequest::State::downloading);

    // The host closes: its transfers stop, and the download ends without waiting for the server.
    const auto closed = std::chrono::steady_clock::now();
    remote->database()->stopTransfers();
    ASSERT_TRUE(waitFor([&] { return request->state() != QDCloudRequest::State::downloading; }));
    // Measured on the real clock, because the fixture's clock is moved by hand and says nothing
    // about waiting.
    const auto took = std::chrono::steady_clock::now() - closed;
    // Loose: within a poll step or so, where the server holds its answer for a minute.
    EXPECT_LT(took, 600ms) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_EQ(request->state(), QDCloudRequest::State::error);
    // Frees the server's held answer before the second download uses the same database.
    database->releaseDelays();
    EXPECT_FALSE(remote->isFolderAvailable(folder)) << "nothing of the stopped download is recorded";
    host.reset();

    // The next start downloads the level whole and sends it to the game.
    const auto next = startStore();
    EXPECT_FALSE(next->isFolderAvailable(folder));
    auto again = services(screenPool);
    again.catalogue = catalogue;
    again.assets = GameLevelAssetsProvider::make({ next, catalogue, bundle(), Kit::TaskPool::makeInline() });
    // The counter belongs to the fixture and runs on across both screens, so the second screen is
    // judged by an increase.
    const int dismissed = dismissals;
    showDownload(R"({"id": ")" + cafe + R"("})", again);
    // Stopping on an error too makes a failed download show up in the next check instead of as a
    // timeout.
    ASSERT_TRUE(waitFor([&] { return dismissals > dismissed || model->error.get(); }));
    EXPECT_FALSE(model->error.get());
    EXPECT_TRUE(model->gameLevel.get());
    EXPECT_TRUE(next->isFolderAvailable(folder));
}

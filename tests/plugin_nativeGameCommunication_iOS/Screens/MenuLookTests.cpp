// The menus as a player sees them on a phone and a tablet: the sort menu's rows and icons at its button,
// titles that fit their header in French on the smallest phone, the opaque header, a card that looks
// pressed, a failed download's card, the download screens over an opaque background; painted to PNGs.
#include <filesystem>

#include "DownloadView.h"
#include "GalleryOptionWords.h"
#include "GalleryScreenFixture.h"
#include "Localizer.h"
#include "MenuScreenView.h"
#include "MenuServicesFixture.h"

using namespace ScreenTest;
using UI::Node;
using Pixel = std::array<int, 4>;

namespace {

// Checks how the menus look by laying them out at real device sizes, then measuring node frames
// and text blocks and sampling painted pixels. Each test builds a host, either through show() or
// directly when it needs a special window size, settles it, and reads positions through drawn(),
// which adds the offsets a plain frame leaves out. Text merged into the shared Localizer is undone
// by the test class when the test ends. Most screens are also written as PNGs to one temporary
// folder for viewing by eye.
constexpr Pixel white { 255, 255, 255, 255 };

// Saves the process-wide dictionary before each test and puts it back afterwards, so French texts
// merged by one test cannot reach the next, even when an assertion ends the test early.
class MenuLookTest : public ::testing::Test, protected MenuServicesFixture {
protected:
    // kept_ is a map held by value, so it is a snapshot that later merges into the shared
    // dictionary do not change.
    MenuLookTest()
        : kept_(Localizer::shared().dictionary())
    {
    }
    ~MenuLookTest() override { Localizer::shared().setDictionary(kept_); }

    std::filesystem::path folder()
    {
        const auto made = std::filesystem::path(::testing::TempDir()) / "menu-looks";
        std::filesystem::create_directories(made);
        return made;
    }

    // Where a node is drawn: its frame moved by its own offset and its ancestors'.
    UI::Rect drawn(const Node& node)
    {
        UI::Rect frame = node.frame;
        // The walk starts at the node itself and goes up to the root, adding offsets. A row with
        // frame x 0 inside a panel offset by 100 is reported at 100.
        for (const Node* n = &node; n; n = n->parent) {
            if (n->mods.offset)
                frame = frame.offsetBy(n->mods.offset->x, n->mods.offset->y);
        }
        return frame;
    }

private:
    std::map<std::string, std::string> kept_;
};

const char* deviceName(Device device)
{
    return device == Device::phone ? "phone" : "tablet";
}

} // namespace

TEST_F(MenuLookTest, TheSortMenuOpensAtItsButtonWithOneLineRowsAndTheirIcons)
{
    for (const auto device : { Device::phone, Device::tablet }) {
        model.reset();
        auto& test = show([&] { return galleryOf(GalleryOption::allPatterns); }, device);
        // The sort button is the last menu in the tree. Its frame is copied before the tap, so the
        // later comparison does not depend on a node that opening the menu may replace.
        const UI::Rect sort = test.all([](const Node& n) { return n.kind == UI::Kind::menu; }).back()->frame;
        test.tap(*test.all([](const Node& n) { return n.kind == UI::Kind::menu; }).back());
        ASSERT_NE(test.host().openMenu(), nullptr);
        const UI::Rect panel = drawn(test.findId("menu-panel"));
        const UI::Size window = test.host().size();
        // The panel hangs from the button's right edge, with half a point allowed for rounding;
        // the next two checks keep it inside the window on the left and at the bottom.
        EXPECT_NEAR(panel.maxX(), sort.maxX(), 0.5) << deviceName(device);
        EXPECT_GE(panel.x, 0);
        EXPECT_LE(panel.maxY(), window.height);
        const std::vector<std::string> icons = { "sort-progress-down", "sort-progress-up", "sort-newest", "sort-oldest",
            "sort-alphabetically-up", "sort-alphabetically-down", "sort-random", "sort-favorites", "thumbnail-downloaded",
            "sort-completed-up", "sort-completed-down" };
        for (const auto& icon : icons) {
            // Template rendering is part of the match, so an image of the same name drawn in its
            // own colours, such as a badge on a card, does not count as the menu row's icon.
            const Node* image = test.first([&](const Node& n) { return n.kind == UI::Kind::image && n.image.name == icon && n.templateRendering; });
            ASSERT_NE(image, nullptr) << icon;
            // The downloaded badge sits 8 points in while the other ten icons sit 3 in.
            EXPECT_DOUBLE_EQ(image->mods.offset->x, icon == "thumbnail-downloaded" ? 8 : 3) << icon;
        }
        // The "menu:" part of the path limits the check to texts inside the open menu and leaves
        // out card titles and the header.
        for (const Node* title : test.all([](const Node& n) { return n.kind == UI::Kind::text && n.path().find("menu:") != std::string::npos; })) {
            // The layout is stored without its type and the cast does no check at run time, so it
            // is used on text nodes alone. A text with no layout gives null, which the assertion
            // catches.
            const auto block = std::static_pointer_cast<const UI::TextBlock>(title->textLayout);
            ASSERT_TRUE(block);
            EXPECT_EQ(block->lines.size(), 1u) << title->text;
        }
        // The last row can be reached: the panel scrolls when it is taller than the room below its button.
        const Node& last = test.findText(GallerySortOption(GallerySortOption::completedDecrease).title());
        // The drag starts 30 points above the panel's bottom edge, inside the list, and its 1500
        // points are meant to carry the list to its end. When all rows already fit, no drag is
        // made.
        if (drawn(last).maxY() > panel.maxY())
            test.drag({ panel.midX(), panel.maxY() - 30 }, 0, -1500);
        ASSERT_TRUE(test.writePNG((folder() / (std::string("sort-menu-") + deviceName(device) + ".png")).string()));
        EXPECT_NE(test.pixel({ panel.midX(), panel.y + 20 }), (Pixel { 0, 0, 0, 255 })) << "the panel is drawn";
        // The row is looked up again because its position may have changed with the drag.
        EXPECT_LE(drawn(test.findText(GallerySortOption(GallerySortOption::completedDecrease).title())).maxY(), panel.maxY() + 0.5);
    }
}

TEST_F(MenuLookTest, FrenchTitlesFitTheirHeaderOnTheSmallestPhoneAndTheHeaderIsOpaque)
{
    // These stand in the shared dictionary for the rest of the test; the class destructor takes
    // them out.
    Localizer::shared().merge({ { "All Patterns", "Tous les motifs" }, { "Patterns Around the World", "Motifs du monde entier, région par région" } });
    for (const auto option : { GalleryOption(GalleryOption::allPatterns), GalleryOption(GalleryOption::aroundTheWorld) }) {
        model.reset();
        UI::Environment small;
        // The host is built directly because this window size is not one of the devices show()
        // takes. The option is captured by value since the loop variable ends before the host
        // does.
        host = std::make_unique<UI::Testing::TestHost>([&, option] { return galleryOf(option); }, UI::Size { 320, 568 }, 1, small, options);
        settle();
        auto& test = *host;
        const Node& title = test.findId("title");
        const auto block = std::static_pointer_cast<const UI::TextBlock>(title.textLayout);
        ASSERT_TRUE(block);
        EXPECT_EQ(block->lines.size(), 1u) << title.text;
        EXPECT_LE(block->size.width, title.frame.width + 0.5) << title.text;
        // The title may shrink to fit, but not below 70 percent of its 24 points, which is 16.8.
        // The tiny allowance absorbs floating-point rounding.
        EXPECT_GE(block->fontSize, 24 * 0.7 - 1e-9);
        const UI::Rect titleFrame = drawn(title);
        // The text is centred in its frame, so its visible bottom is above the frame's. With the
        // frame at y 10, height 40, and text 20 high, the text ends at 40 and not at 50.
        const double titleBottom = titleFrame.y + (titleFrame.height + block->size.height) / 2;
        const Node& caption = test.findId("caption");
        // The node carrying the caption id need not be the text itself, so the text is found
        // through its path.
        const auto captionBlock = std::static_pointer_cast<const UI::TextBlock>(test.first([](const Node& n) { return n.kind == UI::Kind::text && n.path().find("#caption") != std::string::npos; })->textLayout);
        const UI::Rect captionFrame = drawn(caption);
        // The caption's visible top is worked out the same way, with the difference of the heights
        // halved. Frames may overlap as long as the lettering does not, give or take a point.
        EXPECT_GE(captionFrame.y + (captionFrame.height - captionBlock->size.height) / 2, titleBottom - 1) << "the title stays above its caption";
        ASSERT_TRUE(test.writePNG((folder() / ("header-fr-" + GalleryOptionWords::textForm(option) + ".png")).string()));
    }

    // A card scrolled under the header is hidden by it.
    model.reset();
    auto& test = show([&] { return galleryOf(GalleryOption::dailyPatterns); });
    const UI::Rect caption = drawn(test.findId("caption"));
    // The lift puts the card's top 10 points above the caption's top. With the card at y 150 and
    // the caption at 60 it is 100, which moves the card to 50.
    const double lift = test.findId("Kai--Lighthouse").frame.y - caption.y + 10;
    test.drag({ 200, 600 }, 0, -lift);
    const Node& moved = test.findId("Kai--Lighthouse");
    // The pixel check means something only if the card really lies there. Its top must be more
    // than 4 points above the caption's bottom, and the sample is taken 2 points above that
    // bottom, so the sample falls on the card's area.
    ASSERT_LT(moved.frame.y, caption.maxY() - 4) << "the card went under the caption";
    EXPECT_EQ(test.pixel({ moved.frame.midX(), caption.maxY() - 2 }), white);
}

TEST_F(MenuLookTest, ACardLooksPressedWhileAFingerIsOnIt)
{
    auto& test = show([&] { return galleryOf(GalleryOption::listOf({ "PainterJo--Harbour", "Kai--Reef" })); });
    const UI::Rect card = test.findId("Kai--Reef").frame;
    const UI::Point middle { card.midX(), card.y + 40 };
    const Pixel before = test.pixel(middle);
    // The finger is left down on purpose, so the pressed look can be sampled before anything is
    // released.
    test.host().pointerDown(middle.x, middle.y);
    EXPECT_NE(test.host().pressedTarget(), 0u);
    const Pixel pressed = test.pixel(middle);
    EXPECT_NE(pressed, before) << "the pressed card is drawn dimmed";
    ASSERT_TRUE(test.writePNG((folder() / "card-pressed-phone.png").string()));
    // Moving 60 points ends the press while the finger is still down, so the target must already
    // be 0 before pointerUp.
    test.host().pointerMove(middle.x, middle.y + 60);
    EXPECT_EQ(test.host().pressedTarget(), 0u) << "a drag is no press";
    test.host().pointerUp(middle.x, middle.y + 60);
    // The same screen point has to return to its first colour, which shows that the dimming is
    // fully undone and not just lessened.
    EXPECT_EQ(test.pixel(middle), before);
}

TEST_F(MenuLookTest, AFailedDownloadShowsTheCardsErrorState)
{
    auto& test = show([&] { return galleryOf(GalleryOption::listOf({ "PainterJo--Harbour", "Kai--Reef" })); });
    // A hundred failures are queued so that repeated calls made during the wait fail as well and
    // cannot turn the card into a finished download.
    database->failNextCalls(Cloud::CloudError(Cloud::ErrorCode::networkFailure, "Couldn't connect to server"), 100);
    test.tap(test.findId("Kai--Reef"));
    // Each poll settles first and then looks for the image under the tapped card's path, so
    // another card showing the same image cannot satisfy the wait. The tree is dumped if it never
    // appears.
    ASSERT_TRUE(pumpUntil([&] {
        settle();
        return test.first([](const Node& n) { return n.path().find("Kai--Reef") != std::string::npos && n.image.name == "thumbnail-download"; }) != nullptr;
    })) << test.dump();
    EXPECT_TRUE(bridge->postedSelections().empty());
    ASSERT_TRUE(test.writePNG((folder() / "card-error-phone.png").string()));
}

// The three forms a screen must fit: the smallest phone, the usual phone and the tablet.
struct Form {
    const char* name;
    UI::Size size;
    Device device;
};
const std::vector<Form> forms = { { "small", { 320, 480 }, Device::phone }, { "phone", { 390, 844 }, Device::phone },
    { "tablet", { 820, 1180 }, Device::tablet }, { "tablet-window", { 640, 921 }, Device::tablet } };

TEST_F(MenuLookTest, DownloadScreensStandOnAnOpaqueBackgroundAndFitEveryForm)
{
    // The keys are the full English texts, including the two spaces after a full stop, and have to
    // match what the view looks up. The longer French wording puts more strain on wrapping.
    const std::map<std::string, std::string> french = {
        { "Sorry, but there has been an error downloading this pattern.  This could be due to network connectivity issues or other download interruptions.  Please return to the main menu to try again.",
            "Désolé, une erreur s'est produite lors du téléchargement de ce motif.  Elle peut être due à un problème de connexion au réseau ou à une autre interruption du téléchargement.  Veuillez revenir au menu principal pour réessayer." },
        { "Return to main menu", "Revenir au menu principal" },
        { "Play will automatically begin when the download completes.", "La partie commencera automatiquement à la fin du téléchargement." },
        { "Cancel download", "Annuler le téléchargement" },
    };
    // English has to run first, because merging French changes the shared dictionary for all later
    // passes. The three loops give 2 x 4 x 2 = 16 screens.
    for (const bool inFrench : { false, true }) {
        if (inFrench)
            Localizer::shared().merge(french);
        for (const auto& form : forms) {
            for (const bool error : { false, true }) {
                const auto made = services();
                UI::Environment environment = environmentOf(form.device);
                // The environment's screen size is set to match the window passed to the host, so
                // views that size themselves from either one agree.
                environment.screenWidth = form.size.width;
                environment.screenHeight = form.size.height;
                // The builder captures its values by copy, since the host is a member and outlives
                // this pass.
                host = std::make_unique<UI::Testing::TestHost>([made, error] {
                    auto screen = MenuScreen::download(R"({"id": "Kai--Reef"})");
                    // The view makes its own model through this factory. Setting the error before
                    // the model is returned means the error form is there from the first build,
                    // with no download having to fail.
                    return presentedScreen(UI::View(DownloadView { screen.levelId, screen.language, [made, error] {
                                                                      auto model = DownloadViewModel::make(made);
                                                                      if (error)
                                                                          model->error.set(true);
                                                                      return model;
                                                                  } }),
                        screen.blackBackground);
                },
                    form.size, 1, environment, options);
                settle();
                auto& test = *host;
                const std::string name = std::string(error ? "download-error-" : "download-") + form.name + (inFrench ? "-fr" : "");
                const UI::Size window = test.host().size();
                // Opposite corners are sampled 3 points in, away from the texts and buttons, so a
                // background that covers just part of the window is noticed.
                EXPECT_EQ(test.pixel({ 3, 3 }), white) << name << ": no game shows through";
                EXPECT_EQ(test.pixel({ window.width - 3, window.height - 3 }), white) << name;
                // The two states show different controls: the error form offers the return button,
                // the running download its progress and cancel button.
                for (const char* id : error ? std::vector<const char*> { "title", "message", "return" } : std::vector<const char*> { "title", "message", "progress", "cancel" }) {
                    const Node* node = test.first([&](const Node& n) { return n.mods.id == std::optional<std::string>(id); });
                    ASSERT_NE(node, nullptr) << name << " " << id;
                    const UI::Rect frame = drawn(*node);
                    EXPECT_GE(frame.x, 0) << name << " " << id;
                    EXPECT_GE(frame.y, 0) << name << " " << id;
                    EXPECT_LE(frame.maxX(), window.width) << name << " " << id;
                    EXPECT_LE(frame.maxY(), window.height) << name << " " << id;
                }
                // Every line of every text is drawn whole inside its own frame.
                for (const Node* text : test.all([](const Node& n) { return n.kind == UI::Kind::text && !n.text.empty(); })) {
                    const auto block = std::static_pointer_cast<const UI::TextBlock>(text->textLayout);
                    ASSERT_TRUE(block) << name << " " << text->text;
                    EXPECT_FALSE(block->overflows) << name << " " << text->text;
                    // The block's height is compared with the frame as well as the overflow flag,
                    // with half a point for rounding.
                    EXPECT_LE(block->size.height, text->frame.height + 0.5) << name << " " << text->text;
                }
                ASSERT_TRUE(test.writePNG((folder() / (name + ".png")).string()));
            }
        }
    }
}

// The gallery pages and the calendar on every form: the tabs, the header's texts and the cards all
// inside the window, the cards side by side without overlapping.
TEST_F(MenuLookTest, GalleryPagesAndTheCalendarFitEveryForm)
{
    GalleryPages pages;
    pages.makeThumbnails = [](const GalleryViewModel&) { return std::make_shared<GalleryThumbnailProvider>(nullptr, bundle()); };
    pages.documents = documents;
    const auto made = services();
    // Every page gets the same services object, which the calendar needs in addition to the
    // gallery's model and thumbnails.
    pages.services = [made] { return made; };
    for (const auto& form : forms) {
        for (const char* tab : { "all", "daily", "world" }) {
            model.reset();
            model = makeModel();
            // The factory returns the model made just above, a new one for each of the twelve
            // combinations of form and tab.
            pages.makeViewModel = [shown = model] { return shown; };
            const GalleryTabView root(std::string(R"({"language": "en", "tab": ")") + tab + "\"}", pages);
            UI::Environment environment = environmentOf(form.device);
            environment.screenWidth = form.size.width;
            environment.screenHeight = form.size.height;
            host = std::make_unique<UI::Testing::TestHost>([root] { return UI::View(root); }, form.size, 1, environment, options);
            settle();
            auto& test = *host;
            const std::string name = std::string("tab-") + tab + "-" + form.name;
            const UI::Size window = test.host().size();
            std::vector<UI::Rect> cards;
            for (const Node* node : test.all([](const Node& n) { return n.kind == UI::Kind::text || (n.kind == UI::Kind::button && n.mods.id && n.mods.id->find("--") != std::string::npos); })) {
                const UI::Rect frame = drawn(*node);
                // The && binds first, so this skips nodes wholly outside the window, such as rows
                // further down the list, and also texts that are empty.
                if (!frame.intersects({ 0, 0, window.width, window.height }) || node->text.empty() && node->kind == UI::Kind::text)
                    continue;
                // Only the sides are checked, because a card may run past the bottom of a
                // scrolling list.
                EXPECT_GE(frame.x, -0.5) << name << " " << UI::Testing::describe(*node);
                EXPECT_LE(frame.maxX(), window.width + 0.5) << name << " " << UI::Testing::describe(*node);
                if (node->kind == UI::Kind::button)
                    cards.push_back(frame);
            }
            // Each pair is compared once. Insetting both by a point lets neighbours touch: cards
            // at 0 to 100 and 100 to 200 become 1 to 99 and 101 to 199, which do not meet.
            for (std::size_t i = 0; i < cards.size(); ++i)
                for (std::size_t j = i + 1; j < cards.size(); ++j)
                    EXPECT_FALSE(cards[i].insetBy(1, 1).intersects(cards[j].insetBy(1, 1))) << name << ": cards overlap";
            for (const char* id : { "title", "caption" }) {
                // A page without a text node of this id is passed over, so this checks the fit of
                // the titles that are there and not their presence.
                if (const Node* node = test.first([&](const Node& n) { return n.kind == UI::Kind::text && n.mods.id == std::optional<std::string>(id); })) {
                    const auto block = std::static_pointer_cast<const UI::TextBlock>(node->textLayout);
                    ASSERT_TRUE(block);
                    EXPECT_FALSE(block->overflows) << name << " " << id;
                }
            }
            ASSERT_TRUE(test.writePNG((folder() / (name + ".png")).string()));
        }
    }
}

// The status badges at the 24 points a card or a menu row gives them: "downloaded" is told from
// "download" at a glance, and drawn as a template (the sort menu's row) its marks still show.
TEST_F(MenuLookTest, TheDownloadedBadgeStandsApartAndKeepsItsMarksAsATemplate)
{
    // The window fits the row exactly: three badges of 24, two gaps of 8 and 8 of padding at each
    // end make 104, and 24 plus 16 makes the height of 40.
    host = std::make_unique<UI::Testing::TestHost>([] {
        // The suffix on the id keeps the two downloaded badges apart, since they are built from
        // the same image name.
        const auto badge = [](const char* name, bool asTemplate) {
            UI::View image = UI::Image(name);
            if (asTemplate)
                image = std::move(image).renderingTemplate();
            return std::move(image).resizable().scaledToFit().frame(24.0, 24.0).id(std::string(name) + (asTemplate ? "-template" : ""));
        };
        return UI::HStack(UI::StackOptions { {}, 8.0 }, badge("thumbnail-download", false), badge("thumbnail-downloaded", false), badge("thumbnail-downloaded", true))
            .padding(8)
            .background(UI::Color::rgb(0.85, 0.4, 0.5))
            .foregroundColor(UI::Color::black());
    },
        UI::Size { 104, 40 }, 2, UI::Environment {}, options);
    auto& test = *host;
    ASSERT_TRUE(test.writePNG((folder() / "badges.png").string()));
    const auto pixels = [&](const std::string& id) {
        const UI::Rect frame = test.findId(id).frame;
        std::vector<Pixel> out;
        // At scale 2 a pixel is half a point wide, so starting at 0.25 and stepping by 0.5 reads
        // pixel centres. A 24 point badge gives 48 x 48 = 2304 samples.
        for (double y = frame.y + 0.25; y < frame.maxY(); y += 0.5)
            for (double x = frame.x + 0.25; x < frame.maxX(); x += 0.5)
                out.push_back(test.pixel({ x, y }));
        return out;
    };
    const auto download = pixels("thumbnail-download"), downloaded = pixels("thumbnail-downloaded");
    double difference = 0;
    // The badges have equal frames, so the same index is the same place in both. Alpha is left out
    // by stopping at the third channel.
    for (std::size_t i = 0; i < download.size(); ++i)
        for (int c = 0; c < 3; ++c)
            difference += std::abs(download[i][c] - downloaded[i][c]);
    // Dividing by samples times three gives the average difference per colour channel on the 0 to
    // 255 scale.
    EXPECT_GT(difference / (download.size() * 3), 60) << "the two badges differ over most of their disc";

    // Inside the template's disc: the tint, and the ground showing through the cut-out marks.
    const UI::Rect frame = test.findId("thumbnail-downloaded-template").frame;
    int tinted = 0, through = 0;
    // The 4 point margin leaves a 16 point square whose corners are about 11.3 from the centre.
    // That is inside a disc of radius 12, so ground colour found here comes through the marks and
    // not from around the disc.
    for (double y = frame.y + 4; y < frame.maxY() - 4; y += 0.5)
        for (double x = frame.x + 4; x < frame.maxX() - 4; x += 0.5) {
            const Pixel p = test.pixel({ x, y });
            // Red alone tells the two apart: the black tint is near 0, while the ground's 0.85 is
            // about 217. Edge pixels between 40 and 180 count for neither.
            tinted += p[0] < 40;
            through += p[0] > 180;
        }
    EXPECT_GT(tinted, 60) << "the disc takes the tint";
    EXPECT_GT(through, 40) << "the marks are cut out, not a black disc";
}

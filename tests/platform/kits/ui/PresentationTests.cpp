// Presentations and controls: sheets, covers and alerts over the root, menus with submenus and disabled items,
// tab selection through a binding, a navigation bar's search field, dismissal through the environment, and the
// test API's own errors.
#include "Fixtures.h"
#include "Views.h"

#include <gtest/gtest.h>

using namespace UI;
using UI::Testing::TestError;
using UI::Testing::TestHost;

namespace {

// Tests drive a host by the words on screen and then read its layers, alerts or menu. The root is
// one layer and an open sheet or cover adds a second, so a layer count of 1 means that nothing is
// presented.
class PresentationTest : public ::testing::Test {
protected:
    TestHost make(std::function<View()> root) { return TestHost(std::move(root), { 390, 844 }, 1, {}, TestFixtures::options(nullptr, &queue)); }
    Kit::MainQueue queue;
};

// A sheet whose content closes itself through the environment's presentation.
struct SheetContent {
    View body(Context& context) const
    {
        // The content gets no binding from the view that opened it. What it finds in the
        // environment is enough to close it, and the button keeps its own copy for when it is
        // tapped later.
        const PresentationMode presentation = context.environment().presentationMode;
        return VStack(Text("in the sheet"), Button("Close", [presentation] { presentation.dismiss(); }));
    }
};

// Three separate flags drive the three presentations. Each is shown while its flag is true, and
// setting the flag to false takes it away again.
struct Presenter {
    View body(Context& context) const
    {
        auto sheet = context.state(false);
        auto cover = context.state(false);
        auto alert = context.state(false);
        // The last text repeats the alert's flag, so a test can see that the flag itself was reset
        // and not only that the alert has gone.
        return VStack(Button("Sheet", [sheet] { sheet.set(true); }), Button("Cover", [cover] { cover.set(true); }), Button("Alert", [alert] { alert.set(true); }), Text(*alert ? "alert up" : "alert down"))
            .sheet(sheet.binding(), [] { return View(SheetContent {}); })
            .fullScreenCover(cover.binding(), [cover] { return VStack(Text("covered"), Button("Done", [cover] { cover.set(false); })); })
            .alert("Offline", alert.binding(), { AlertButton { "Continue", ButtonRole::cancel, {} } }, "This device is currently offline.");
    }
};

TEST_F(PresentationTest, ASheetCoversTheRootUntilItsContentDismissesIt)
{
    auto test = make([] { return Presenter {}; });
    test.tapText("Sheet");
    EXPECT_EQ(test.host().layers().size(), 2u);
    EXPECT_NO_THROW(test.findText("in the sheet"));
    // The sheet is modal: the root's buttons are covered.
    EXPECT_THROW(test.tapText("Cover"), TestError);
    // A drag down over the sheet does not dismiss it.
    test.drag({ 195, 300 }, 0, 400);
    // The drag ran 400 points down and the count is still two, so the sheet is closed only by its
    // content here.
    EXPECT_EQ(test.host().layers().size(), 2u);
    test.tapText("Close");
    EXPECT_EQ(test.host().layers().size(), 1u);
}

TEST_F(PresentationTest, ACoverFillsTheWholeScreen)
{
    auto test = make([] { return Presenter {}; });
    test.tapText("Cover");
    const auto layers = test.host().layers();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers.back()->frame, (Rect { 0, 0, 390, 844 }));
    // Done clears the cover's flag directly, unlike the sheet, which is closed through the
    // environment.
    test.tapText("Done");
    EXPECT_EQ(test.host().layers().size(), 1u);
}

TEST_F(PresentationTest, AnAlertShowsItsTextsAndItsButtonResetsTheFlag)
{
    auto test = make([] { return Presenter {}; });
    EXPECT_TRUE(test.alerts().empty());
    test.tapText("Alert");
    const auto alerts = test.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Offline");
    EXPECT_EQ(alerts[0].message, "This device is currently offline.");
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string> { "Continue" });
    // Continue is the only button, so another label throws and leaves the alert up for the next
    // step.
    EXPECT_THROW(test.dismissAlert("Cancel"), TestError);
    // The button carries no action of its own, so the reset of the flag, seen below as "alert
    // down", is the work of the alert.
    test.dismissAlert("Continue");
    EXPECT_TRUE(test.alerts().empty());
    EXPECT_NO_THROW(test.findText("alert down"));
    // With no alert left, even the right label throws.
    EXPECT_THROW(test.dismissAlert("Continue"), TestError);
}

TEST_F(PresentationTest, MenusListTheirItemsOpenSubmenusAndRefuseDisabledItems)
{
    auto chosen = std::make_shared<std::vector<std::string>>();
    auto test = make([chosen] {
        return Menu(Image("square"), { Button("Newest", [chosen] { chosen->push_back("Newest"); }), Button("Completed", [chosen] { chosen->push_back("Completed"); }).disabled(true), Menu(Text("Artist"), { Button("Ada", [chosen] { chosen->push_back("Ada"); }) }) })
            .id("menu");
    });
    const Node& menu = test.find(Kind::menu);
    // A disabled item is still listed, and a submenu appears under its own title. The refusal
    // comes only when the disabled item is chosen.
    EXPECT_EQ(test.menuItems(menu), (std::vector<std::string> { "Newest", "Completed", "Artist" }));
    // The second argument is the path of titles to open first, so this lists the inside of the
    // submenu. Choosing works the same way, with the item as the last step.
    EXPECT_EQ(test.menuItems(menu, { "Artist" }), std::vector<std::string> { "Ada" });
    test.chooseMenuItem(test.find(Kind::menu), { "Newest" });
    EXPECT_EQ(test.host().openMenu(), nullptr) << "choosing an item closes the menu";
    test.chooseMenuItem(test.find(Kind::menu), { "Artist", "Ada" });
    EXPECT_EQ(*chosen, (std::vector<std::string> { "Newest", "Ada" }));
    EXPECT_THROW(test.chooseMenuItem(test.find(Kind::menu), { "Completed" }), TestError);
    // The refused item ran no action: the two earlier choices are still all there is.
    EXPECT_EQ(chosen->size(), 2u);
    // A tap beside an open menu closes it.
    test.host().closeMenu();
    test.drain();
    test.tap(test.find(Kind::menu));
    ASSERT_NE(test.host().openMenu(), nullptr);
    // A point near the bottom right corner of the 390 by 844 host. The raw pointer is used because
    // the tap is aimed at a place and not at a view.
    test.host().pointerDown(380, 800);
    test.host().pointerUp(380, 800);
    test.drain();
    EXPECT_EQ(test.host().openMenu(), nullptr);
}

enum class Page { home,
    all,
    search };

struct Tabs {
    View body(Context& context) const
    {
        // The start is the second tab, so what shows first must come from the state and not from
        // the order of the tabs.
        auto page = context.state(Page::all);
        // The typed text is held above the tabs. The search field writes it through the binding
        // and the result line reads it, so each key rebuilds both from one value.
        auto text = context.state(std::string {});
        return TabView(page.binding(), std::vector<TabItem<Page>> { { Page::home, "Home", Image("square").resizable().frame(28.0, 28.0), Text("home page") }, { Page::all, "All", Image("square").resizable().frame(28.0, 28.0), Text("all page") }, { Page::search, "Search", Image("square").resizable().frame(28.0, 28.0), NavigationStack(Text("results for " + *text).alwaysVisibleSearch(text.binding(), "Artist Names")) } });
    }
};

TEST_F(PresentationTest, TabsSelectThroughTheirBindingAndTheSearchFieldTakesTyping)
{
    auto test = make([] { return Tabs {}; });
    EXPECT_NO_THROW(test.findText("all page"));
    // Only the content of the selected tab can be found.
    EXPECT_THROW(test.findText("home page"), TestError);
    test.selectTab("Search");
    const Node& field = test.find(Kind::searchField);
    // The field sits 8 points below the navigation bar, which places it under the bar and not in
    // it.
    EXPECT_EQ(field.frame.y, Layout::navigationBarHeight + 8);
    test.type(field, "Ada");
    EXPECT_NO_THROW(test.findText("results for Ada"));
    // Backspace takes the last letter, Ada to Ad, and the change goes through the binding to the
    // text that shows it.
    test.host().keyPress(Key::backspace);
    test.drain();
    EXPECT_NO_THROW(test.findText("results for Ad"));
    // Enter ends the typing by taking the focus from the field, so the x that follows has no
    // receiver.
    test.host().keyPress(Key::enter);
    test.host().textInput("x");
    test.drain();
    EXPECT_NO_THROW(test.findText("results for Ad")) << "typing after the field lost focus goes nowhere";
    test.selectTab("All");
    EXPECT_NO_THROW(test.findText("all page"));
    EXPECT_THROW(test.type(test.findText("all page"), "x"), TestError);
}

TEST_F(PresentationTest, DismissingTheRootAsksTheHostsHandler)
{
    int dismissed = 0;
    auto test = make([] {
        struct Root {
            View body(Context& context) const
            {
                const PresentationMode mode = context.environment().presentationMode;
                return Button("Home", [mode] { mode.dismiss(); });
            }
        };
        return Root {};
    });
    test.host().setDismissHandler([&] { ++dismissed; });
    // The root has no sheet or cover around it that could close, so its dismissal goes to the
    // handler of the host.
    test.tapText("Home");
    EXPECT_EQ(dismissed, 1);
}

// A screen that closes itself while it first appears, before the host's owner has set the handler.
TEST_F(PresentationTest, ADismissalBeforeTheHandlerIsSetReachesItOnce)
{
    int dismissed = 0;
    // The view appears during construction, so the dismissal has already happened when make
    // returns. The host has to remember it until a handler arrives.
    auto test = make([] {
        struct Root {
            View body(Context& context) const
            {
                const PresentationMode mode = context.environment().presentationMode;
                return Text("closing").onAppear([mode] { mode.dismiss(); });
            }
        };
        return Root {};
    });
    test.host().setDismissHandler([&] { ++dismissed; });
    EXPECT_EQ(dismissed, 1);
    test.drain();
    // The second handler adds 10 and not 1, so a dismissal delivered twice would show up plainly
    // as 11.
    test.host().setDismissHandler([&] { dismissed += 10; });
    EXPECT_EQ(dismissed, 1) << "a dismissal is handed over once";
}

TEST_F(PresentationTest, TheTestApiExplainsWhatWentWrong)
{
    auto test = make([] { return VStack(Button("Locked", [] {}).disabled(true), Text("plain")); });
    // The exception is caught by hand because its message is checked too. FAIL covers the case in
    // which nothing is thrown.
    try {
        test.tapText("Locked");
        FAIL() << "a disabled button took a tap";
    } catch (const TestError& error) {
        EXPECT_NE(std::string(error.what()).find("is disabled"), std::string::npos);
    }
    try {
        test.findText("missing");
        FAIL();
    } catch (const TestError& error) {
        // The message carries the tree.
        EXPECT_NE(std::string(error.what()).find("\"plain\""), std::string::npos) << error.what();
    }
    // Each helper refuses a target of the wrong kind: a text without an action, a node that is not
    // a menu, and a tab that is not there.
    EXPECT_THROW(test.tapText("plain"), TestError);
    EXPECT_THROW(test.menuItems(test.findText("plain")), TestError);
    EXPECT_THROW(test.selectTab("None"), TestError);
}

} // namespace

namespace {

TEST(MenuModifiers, MapToTheKitsOwnFacilities)
{
    Kit::MainQueue queue;
    // Both flags are plain values outside the view state, read and written through hand-made
    // bindings. The host does not learn of a change to them, so each one below is followed by
    // markDirty.
    auto shown = std::make_shared<bool>(false);
    bool focus = false;
    TestHost test([shown, &focus] {
        return NavigationStack(VStack(Button("Open", [shown] { *shown = true; }).roundedButtonBorder().id("open"), Text("x").sectionFocus(Binding<bool>([&focus] { return focus; }, [&focus](bool v) { focus = v; })))
                                   .hideNavigationBar(true)
                                   .stackNavigationStyle()
                                   .presentFullScreen(Binding<bool>([shown] { return *shown; }, [shown](bool v) { *shown = v; }), [] { return Text("covered"); }));
    },
        { 390, 844 }, 1, {}, TestFixtures::options(nullptr, &queue));
    EXPECT_DOUBLE_EQ(test.findText("Open").env.buttonBorderRadius, 30);
    EXPECT_EQ(test.host().root()->children.front()->frame.y, 0) << "no bar: the content starts at the top";
    test.tapText("Open");
    test.host().markDirty();
    test.drain();
    EXPECT_NO_THROW(test.findText("covered"));
    // The cover is the last layer and fills the host, as one opened by fullScreenCover does.
    EXPECT_EQ(test.host().layers().back()->frame, (Rect { 0, 0, 390, 844 }));
    // The binding now asks for focus, yet the focused field stays 0: the modifier is accepted but
    // has no effect on focus.
    focus = true;
    test.host().markDirty();
    test.drain();
    EXPECT_EQ(test.host().focusedField(), 0u) << "the focus hook moves nothing";
}

} // namespace

namespace {

// An alert raised by content that is built only while the host lays it out.
struct MeasuredPresenter {
    View body(Context& context) const
    {
        // The flag is made in the outer body and captured, so it belongs to this view and not to
        // the content that layout builds.
        auto alert = context.state(false);
        return GeometryReader([alert](const GeometryProxy&) {
            return Button("Measured alert", [alert] { alert.set(true); }).alert("Weekly Bonus", alert.binding(), { AlertButton { "Continue", ButtonRole::cancel, {} } });
        });
    }
};

} // namespace

TEST_F(PresentationTest, AlertsOfContentBuiltDuringLayoutArePresented)
{
    auto test = make([] { return View(MeasuredPresenter {}); });
    test.tapText("Measured alert");
    test.drain();
    // Exactly one alert must come up, even if the content is built more than once. The check also
    // guards the index below.
    ASSERT_EQ(test.alerts().size(), 1u);
    EXPECT_EQ(test.alerts()[0].title, "Weekly Bonus");
    test.dismissAlert("Continue");
    test.drain();
    EXPECT_TRUE(test.alerts().empty());
}

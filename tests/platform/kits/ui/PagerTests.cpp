// The paged scroll view: a swipe by the pointer turns one page once pulled a quarter of the way and
// snaps back otherwise, the selection follows both ways, a sideways wheel notch turns a page, an
// up-and-down stroke on the pages scrolls the page around them, the dots show or stay hidden, pages
// slide while animations are on and jump while they are off, and a scroll view can be held still.
#include "Clock.h"
#include "Fixtures.h"
#include "Views.h"

#include <gtest/gtest.h>

using namespace UI;
using UI::Testing::TestHost;

namespace {

// The pager is as wide as the host, so a page whose frame starts at x 0 stands square and the next
// one waits at 300. A quarter of the width is 75 points: a pull of 50 falls short of it and one of
// 100 passes it.
constexpr double pageWidth = 300;

// The channel between a test and the view: the body writes the page it was built with into index,
// and a test leaves a request in setTo for the next build.
struct Seen {
    int index = -1;
    std::optional<int> setTo; // the app moves the pager itself
};

// Three coloured pages over a tall column in a vertical scroll view.
struct Pages {
    std::shared_ptr<Seen> seen;
    PageIndexDisplay dots = PageIndexDisplay::automatic;
    bool pageScrolls = true;
    View body(Context& context) const
    {
        auto index = context.state(0);
        if (seen->setTo) {
            index.set(*seen->setTo);
            // The request is used up once. If it stayed, every later rebuild would force the pager
            // back to that page and undo a swipe.
            seen->setTo.reset();
        }
        seen->index = *index;
        const std::array<Color, 3> colors { Color::rgb(1, 0, 0), Color::rgb(0, 1, 0), Color::rgb(0, 0, 1) };
        std::vector<View> pages;
        for (std::size_t i = 0; i < colors.size(); ++i)
            pages.push_back(Fill(colors[i]).id("page-" + std::to_string(i)));
        // The content is 200 + 1500 = 1700 high in a host of 600, so the outer view has 1100
        // points to scroll.
        return ScrollView(Axis::vertical,
            VStack(StackOptions { {}, 0.0 }, PagedScrollView(index.binding(), std::move(pages), dots).frame(pageWidth, 200.0), Fill(Color::gray()).frame(pageWidth, 1500.0)))
            .scrollDisabled(!pageScrolls)
            .id("page");
    }
};

// Tests make a host here, stroke or wheel it, let the slide end, and then compare the page
// recorded in seen with where the page views stand.
class PagerTest : public ::testing::Test {
protected:
    // The animation setting is not tied to one host, so it is put back here, even when a test
    // stops halfway.
    ~PagerTest() override { setAnimationsEnabled(true); }

    // The fixture's own seen replaces whatever was passed, which is why an empty Pages is enough.
    // Hosts are held by pointer, so a returned reference stays valid when a second call grows the
    // vector.
    TestHost& make(Pages pages)
    {
        pages.seen = seen;
        hosts.push_back(std::make_unique<TestHost>([pages] { return View(pages); }, Size { pageWidth, 600 }, 1, Environment {}, TestFixtures::options(clock, &queue)));
        hosts.back()->drain();
        return *hosts.back();
    }
    // Lets a slide end.
    void later(TestHost& host)
    {
        clock->advance(std::chrono::seconds(1));
        host.drain();
    }
    double pageX(TestHost& host, int page) { return host.findId("page-" + std::to_string(page)).frame.x; }
    double pageScroll(TestHost& host) { return host.findId("page").scrollOffset; }

    std::shared_ptr<Kit::ManualClock> clock = std::make_shared<Kit::ManualClock>();
    Kit::MainQueue queue;
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
    // Declared last and so destroyed first, while the queue, the clock and seen still exist.
    std::vector<std::unique_ptr<TestHost>> hosts;
};

} // namespace

TEST_F(PagerTest, ASwipeTurnsOnePageOrSnapsBack)
{
    auto& test = make({});
    struct Case {
        double dx;
        int page;
    };
    // The strokes share one host, so each starts from the page the last one left. From page 0, -50
    // snaps back, -100 turns to 1 and -290 to 2, still one page only. Then -200 finds no page
    // beyond, 60 is too short, 120 and 280 lead back to 0, and 200 has nowhere to go.
    for (const auto& [dx, page] : std::vector<Case> { { -50, 0 }, { -100, 1 }, { -290, 2 }, { -200, 2 }, { 60, 2 }, { 120, 1 }, { 280, 0 }, { 200, 0 } }) {
        test.drag({ 150, 100 }, dx, 0);
        later(test);
        EXPECT_EQ(seen->index, page) << dx;
        EXPECT_DOUBLE_EQ(pageX(test, page), 0) << dx << ": the page stands square in the pager";
        EXPECT_EQ(pageScroll(test), 0) << "a sideways stroke leaves the page where it is";
    }
}

TEST_F(PagerTest, TheSelectionMovesThePagerAndTheWheelTurnsIt)
{
    auto& test = make({});
    seen->setTo = 2;
    test.host().markDirty();
    test.drain();
    later(test);
    EXPECT_EQ(seen->index, 2);
    EXPECT_DOUBLE_EQ(pageX(test, 2), 0);
    EXPECT_EQ(test.first([](const Node& n) { return n.mods.id == std::optional<std::string>("page-0"); }), nullptr) << "a page out of view is not shown";

    test.host().wheel(1, 0, 150, 100);
    later(test);
    EXPECT_EQ(seen->index, 1) << "a notch towards the start turns back a page";
    // From page 1 the first notch reaches page 2, and the second finds the end.
    test.host().wheel(-1, 0, 150, 100);
    test.host().wheel(-1, 0, 150, 100);
    later(test);
    EXPECT_EQ(seen->index, 2) << "no page beyond the last";

    test.host().wheel(0, -2, 150, 100);
    EXPECT_GT(pageScroll(test), 0) << "the wheel up and down over the pages scrolls the page";
    EXPECT_EQ(seen->index, 2);
}

TEST_F(PagerTest, AnUpAndDownStrokeOnThePagesScrollsThePageUnlessItIsHeld)
{
    for (const bool pageScrolls : { true, false }) {
        auto& test = make({ seen, PageIndexDisplay::automatic, pageScrolls });
        // The stroke begins inside the pager but goes 120 up and only 20 sideways, so it belongs
        // to the outer view, which moves by exactly those 120 points.
        test.drag({ 150, 150 }, -20, -120);
        later(test);
        EXPECT_EQ(seen->index, 0);
        EXPECT_EQ(pageScroll(test), pageScrolls ? 120 : 0) << pageScrolls;
        // This point is below the pager, over the grey column. A free page goes on past 120, while
        // a held one is still at 0, so the comparison equals the flag.
        test.host().wheel(0, -2, 150, 400);
        EXPECT_EQ(pageScroll(test) > 120, pageScrolls) << "the wheel leaves a held page alone";
    }
}

TEST_F(PagerTest, DotsShowThePageUnlessHidden)
{
    auto& test = make({});
    const Rect dots = test.findId("page-dots").frame;
    EXPECT_NEAR(dots.midX(), pageWidth / 2, 0.5);
    EXPECT_LE(dots.maxY(), 200);
    test.host().paint();
    // Taken just inside the left edge of the dots' frame. The first page is pure red, so without a
    // backdrop the red channel would read 255.
    const auto backdrop = test.pixel({ dots.x + 3, dots.midY() });
    EXPECT_LT(backdrop[0], 230) << "the dots stand on a darker backdrop";
    EXPECT_EQ(test.all([](const Node& n) { return n.kind == Kind::shape && n.shape == ShapeKind::circle; }).size(), 3u);

    auto& hidden = make({ seen, PageIndexDisplay::never });
    EXPECT_EQ(hidden.first([](const Node& n) { return n.mods.id == std::optional<std::string>("page-dots"); }), nullptr);
}

TEST_F(PagerTest, PagesSlideWhileAnimationsAreOnAndJumpWhileOff)
{
    for (const bool animated : { true, false }) {
        setAnimationsEnabled(animated);
        auto& test = make({});
        test.drag({ 150, 100 }, -100, 0);
        // The selection changes as the finger lifts, before the clock moves. Only the picture lags
        // behind.
        EXPECT_EQ(seen->index, 1);
        clock->advance(std::chrono::milliseconds(100));
        test.drain();
        // The pull left page 1 at 300 - 100 = 200, so a slide runs from 200 to 0 and must be
        // somewhere between after a tenth of a second. Without animations it is already at 0.
        const double mid = pageX(test, 1);
        if (animated) {
            EXPECT_GT(mid, 0) << "mid-slide";
            EXPECT_LT(mid, 200);
        } else {
            EXPECT_DOUBLE_EQ(mid, 0);
        }
        later(test);
        EXPECT_DOUBLE_EQ(pageX(test, 1), 0);
    }
}

TEST_F(PagerTest, AHeldStrokeShowsTwoPagesAtOnce)
{
    auto& test = make({});
    test.host().pointerDown(200, 100);
    test.host().pointerMove(150, 100);
    test.host().pointerMove(100, 100);
    // The pointer has gone from 200 to 100, so page 1 stands at 300 - 100 and fills the right
    // third of the pager.
    EXPECT_DOUBLE_EQ(pageX(test, 1), 200) << "the page follows the finger";
    EXPECT_FALSE(test.findId("page-1").offscreen);
    EXPECT_EQ(seen->index, 0) << "not turned before the finger lets go";
    test.host().pointerUp(100, 100);
    later(test);
    EXPECT_EQ(seen->index, 1);
}

// The small widgets: the busy wheel's frames on the virtual clock, the template button's size and
// action, and the hover wrapper's flag.
#include <gtest/gtest.h>

#include "Clock.h"
#include "MainQueue.h"
#include "ProgressWheel.h"
#include "TemplateImageButton.h"
#include "Testing.h"
#include "Views.h"

using namespace UI;
using UI::Testing::TestHost;

namespace {

// Each test builds its own host into test, passing options() so that the host works on this
// fixture's clock and queue. Time moves only through tick(). The host is declared after the queue
// it was given by address, so it is destroyed first, while the queue still exists.
class WidgetTest : public ::testing::Test {
protected:
    HostOptions options()
    {
        HostOptions o;
        o.assets = std::make_shared<AssetCatalog>();
        o.clock = clock;
        o.queue = &queue;
        return o;
    }
    // Moves on in steps of 100 ms and drains after each one, so work that falls due in one step
    // has run before the clock moves again.
    void tick(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            clock->advance(std::chrono::milliseconds(100));
            test->drain();
        }
    }

    std::shared_ptr<Kit::ManualClock> clock = std::make_shared<Kit::ManualClock>();
    Kit::MainQueue queue;
    std::unique_ptr<TestHost> test;
};

} // namespace

TEST_F(WidgetTest, WheelTurnsThroughNineFramesEveryTenthOfASecond)
{
    test = std::make_unique<TestHost>([] { return ProgressWheel { 33 }; }, Size { 390, 844 }, 1, Environment {}, options());
    EXPECT_NO_THROW(test->findImage("progress-continual-10"));
    // The frame number times ten ends the image's name: eight ticks take frame 1 to frame 9,
    // "progress-continual-90", and the ninth wraps round to frame 1.
    tick(8);
    EXPECT_NO_THROW(test->findImage("progress-continual-90"));
    tick(1);
    EXPECT_NO_THROW(test->findImage("progress-continual-10"));
    const Node& image = test->findImage("progress-continual-10");
    EXPECT_EQ(image.frame.width, 33);
    for (int p = 1; p <= 9; ++p) {
        EXPECT_GE(ProgressWheel::next(p), 1);
        EXPECT_LE(ProgressWheel::next(p), 9);
    }
}

TEST_F(WidgetTest, TemplateButtonIsItsSizePlusPaddingAndRunsItsActionOncePerTap)
{
    auto taps = std::make_shared<int>(0);
    test = std::make_unique<TestHost>([taps] { return VStack(View(TemplateImageButton { "filter", Color::whiteColor(), { 32, 32 }, 6, [taps] { ++*taps; } }).id("button")); },
        Size { 390, 844 }, 1, Environment {}, options());
    const Node& button = test->findId("button");
    // 32 for the image plus 6 of padding on both sides makes 44, while the image itself stays 32
    // wide.
    EXPECT_EQ(button.frame.width, 44);
    EXPECT_EQ(button.frame.height, 44);
    EXPECT_EQ(test->findImage("filter").frame.width, 32);
    test->tap(test->findImage("filter"));
    test->drain();
    EXPECT_EQ(*taps, 1);
}

TEST_F(WidgetTest, HoverWrapperBuildsItsContentNotHovering)
{
    auto flags = std::make_shared<std::vector<bool>>();
    test = std::make_unique<TestHost>([flags] { return HoverWrapper { [flags](bool hovering) { flags->push_back(hovering); return Text("tile"); } }; },
        Size { 390, 844 }, 1, Environment {}, options());
    // Asks for another build, so the flag is checked on a rebuild as well as on the first one.
    test->host().markDirty();
    test->drain();
    // Without a recorded build the loop below would pass without checking anything.
    ASSERT_FALSE(flags->empty());
    for (bool flag : *flags)
        EXPECT_FALSE(flag);
}

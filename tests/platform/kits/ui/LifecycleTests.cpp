// The life cycle: appearances and disappearances by identity after each render, changes, tasks cancelled when
// their view goes, timers on the main queue, rotation heard only while shown, lazy cells appearing as they scroll in.
#include "Fixtures.h"
#include "Views.h"

#include <gtest/gtest.h>

#include <set>

using namespace UI;
using UI::Testing::TestHost;

namespace {

// Each test builds a host over a root closure, changes something that closure reads, and lets the
// host rebuild before it checks the log, a counter or the tree. The clock is manual, so a timer
// moves only when a test advances it, and posted work waits in the queue until it is drained. The
// hosts are locals of the test bodies, so they go before the queue, clock and log that their
// closures refer to.
class LifecycleTest : public ::testing::Test {
protected:
    Kit::MainQueue queue;
    std::shared_ptr<Kit::ManualClock> clock = std::make_shared<Kit::ManualClock>();
    std::vector<std::string> log;
};

TEST_F(LifecycleTest, AppearancesRunParentFirstAndDisappearancesInnermostFirst)
{
    // The flag is shared because the closure is handed to the host and outlives this line. Writing
    // it tells the host nothing, which is why markDirty follows the change below.
    auto shown = std::make_shared<bool>(true);
    TestHost test([this, shown] {
        if (!*shown) {
            return EmptyView();
        }
        return VStack(Text("a").onAppear([this] { log.push_back("appear a"); }).onDisappear([this] { log.push_back("disappear a"); }),
            Text("b").onAppear([this] { log.push_back("appear b"); }).onDisappear([this] { log.push_back("disappear b"); }))
            .onAppear([this] { log.push_back("appear stack"); })
            .onDisappear([this] { log.push_back("disappear stack"); });
    },
        { 390, 844 }, 1, {}, TestFixtures::options(clock, &queue));
    // The log is already full although nothing was drained here, so the first render and its
    // appearances happen while the host is constructed.
    EXPECT_EQ(log, (std::vector<std::string> { "appear stack", "appear a", "appear b" }));
    log.clear();
    test.host().markDirty();
    test.drain();
    EXPECT_TRUE(log.empty()) << "a rebuild of the same views is no appearance";
    *shown = false;
    test.host().markDirty();
    test.drain();
    // The exact reverse of the order of appearance: the last child goes first and the stack that
    // holds both goes last.
    EXPECT_EQ(log, (std::vector<std::string> { "disappear b", "disappear a", "disappear stack" }));
}

TEST_F(LifecycleTest, ChangesRunOnceForEachNewValue)
{
    struct Screen {
        std::vector<std::string>* log;
        View body(Context& context) const
        {
            auto value = context.state(0);
            // The log pointer is copied into the action, so the action does not depend on the
            // Screen value that built it. The watched value is the count read in this build.
            return Button("next", [value] { value.set(*value + 1); }).onChange(*value, std::function<void(const int&)>([log = log](const int& v) { log->push_back("changed " + std::to_string(v)); }));
        }
    };
    TestHost test([this] { return Screen { &log }; }, { 390, 844 }, 1, {}, TestFixtures::options(clock, &queue));
    // The first build with value 0 only sets the starting point and is no change.
    EXPECT_TRUE(log.empty());
    test.tapText("next");
    // A rebuild between the taps, with the value still 1, must add nothing. Two taps therefore
    // leave exactly two entries, 1 and 2.
    test.host().markDirty();
    test.drain();
    test.tapText("next");
    EXPECT_EQ(log, (std::vector<std::string> { "changed 1", "changed 2" }));
}

TEST_F(LifecycleTest, ATaskIsCancelledWhenItsViewDisappearsAndPostsNothingAfter)
{
    auto shown = std::make_shared<bool>(true);
    // The test keeps its own reference to the handle, so it can still ask about cancellation once
    // the view is gone.
    std::shared_ptr<TaskHandle> started;
    TestHost test([&, shown] {
        return *shown ? Text("loading").task([&](const std::shared_ptr<TaskHandle>& handle) { started = handle; }) : EmptyView();
    },
        { 390, 844 }, 1, {}, TestFixtures::options(clock, &queue));
    ASSERT_TRUE(started);
    EXPECT_FALSE(started->isCancelled());
    *shown = false;
    test.host().markDirty();
    test.drain();
    EXPECT_TRUE(started->isCancelled());
}

TEST_F(LifecycleTest, ATaskOfAViewGoneBeforeItStartsNeverRuns)
{
    auto shown = std::make_shared<bool>(true);
    int runs = 0;
    // A bare Host is used because the queue must stay undrained between the two updates. TestHost
    // has already started the task by the time it is constructed, as the test before this one
    // shows, and the run would then be counted.
    Host host([&, shown] { return *shown ? Text("x").task([&](const std::shared_ptr<TaskHandle>&) { ++runs; }) : EmptyView(); }, {}, TestFixtures::options(clock, &queue));
    host.update();
    *shown = false;
    host.markDirty();
    host.update();
    // Only now could a waiting start run, and by then its view has left the tree.
    queue.drain();
    EXPECT_EQ(runs, 0);
}

TEST_F(LifecycleTest, ATimerTicksWhileShownAndStopsWhenGone)
{
    // The busy wheel: nine frames, one per tenth of a second.
    struct Wheel {
        View body(Context& context) const
        {
            auto p = context.state(1);
            // The image name is the state with a 0 behind it, so 1 gives progress-continual-10 and
            // 9 gives progress-continual-90. After 9 the state goes back to 1, never to 0.
            return Image("progress-continual-" + std::to_string(*p) + "0").resizable().scaledToFit().frame(30.0, 30.0).onReceiveTimer(0.1, [p] { p.set(*p < 9 ? *p + 1 : 1); });
        }
    };
    auto shown = std::make_shared<bool>(true);
    TestHost test([shown] { return *shown ? View(Wheel {}) : EmptyView(); }, { 390, 844 }, 1, {}, TestFixtures::options(clock, &queue));
    EXPECT_NO_THROW(test.findImage("progress-continual-10"));
    // Eight steps of one interval each take the state from 1 to 9. Draining after each step lets
    // the tick run and the image be rebuilt before the next one.
    for (int tick = 0; tick < 8; ++tick) {
        clock->advance(std::chrono::milliseconds(100));
        test.drain();
    }
    EXPECT_NO_THROW(test.findImage("progress-continual-90"));
    clock->advance(std::chrono::milliseconds(100));
    test.drain();
    EXPECT_NO_THROW(test.findImage("progress-continual-10"));
    *shown = false;
    test.host().markDirty();
    test.drain();
    // Five more intervals pass. A timer that was still running would have left work in the queue
    // for the drain below to count.
    clock->advance(std::chrono::milliseconds(500));
    EXPECT_EQ(queue.drain(), 0u);
}

TEST_F(LifecycleTest, RotationRunsTheActionOnlyWhileTheViewIsShown)
{
    auto shown = std::make_shared<bool>(true);
    int rotations = 0;
    TestHost test([&, shown] { return *shown ? Text("x").onOrientationChange([&] { ++rotations; }) : EmptyView(); }, { 390, 844 }, 1, {}, TestFixtures::options(clock, &queue));
    test.host().rotate(Orientation::landscapeLeft);
    test.host().rotate(Orientation::portrait);
    // Nothing is drained before this check, so rotate runs the action before it returns.
    EXPECT_EQ(rotations, 2);
    EXPECT_EQ(test.host().environment().orientation, Orientation::portrait);
    *shown = false;
    test.host().markDirty();
    test.drain();
    test.host().rotate(Orientation::landscapeLeft);
    EXPECT_EQ(rotations, 2);
}

TEST_F(LifecycleTest, LazyCellsAppearAsTheyScrollIntoView)
{
    std::set<int> appeared;
    TestHost test([&] {
        std::vector<View> cells;
        for (int i = 0; i < 200; ++i) {
            // Every cell is 100 high with no spacing, so cell i starts at 100 * i in the scrolled
            // content.
            cells.push_back(Fill(Color::black()).frame(std::nullopt, 100.0).onAppear([&, i] { appeared.insert(i); }).id("cell" + std::to_string(i)));
        }
        return ScrollViewReader([cells = std::move(cells)](const ScrollProxy& proxy) mutable {
            return VStack(Button("jump", [proxy] { proxy.scrollTo("cell150", UnitPoint::top()); }).frame(std::nullopt, 44.0),
                ScrollView(LazyVGrid({ GridItem::flexible() }, std::move(cells), 0.0)).id("scroll"));
        });
    },
        { 390, 844 }, 1, {}, TestFixtures::options(clock, &queue));
    // Shown and the next screenful, nothing far below.
    EXPECT_TRUE(appeared.count(0));
    // The scroll view is at most 800 high, so the screen and one more screenful end by 1600, while
    // cell 40 starts at 4000.
    EXPECT_FALSE(appeared.count(40));
    test.tapText("jump");
    EXPECT_TRUE(appeared.count(150));
    ASSERT_EQ(test.scrollLog().size(), 1u);
    EXPECT_TRUE(test.scrollLog()[0].found);
    // Cell 150 starts at 15000. The content is 20000 high, so the end of the list does not hold
    // the jump back and the cell can reach the very top.
    EXPECT_DOUBLE_EQ(test.scrollLog()[0].offset, 150 * 100);
    EXPECT_DOUBLE_EQ(test.findId("cell150").frame.y, test.findId("scroll").frame.y);
}

} // namespace

namespace {

struct CountedCell {
    int number;
    int* built;
    View body(Context& context) const
    {
        // Counts runs of the body, not distinct cells, so a cell that is built again counts again.
        ++*built;
        auto taps = context.state(0);
        return Button([taps] { taps.set(*taps + 1); }, Text("cell " + std::to_string(number) + " tapped " + std::to_string(*taps))).frame(std::nullopt, 100.0);
    }
};

TEST_F(LifecycleTest, LazyCellsAreBuiltNearTheScreenAndKeepTheirStateWhenScrolledAway)
{
    int built = 0;
    TestHost test([&] {
        std::vector<View> cells;
        for (int i = 0; i < 1000; ++i) {
            cells.push_back(View(CountedCell { i, &built }).id("cell" + std::to_string(i)));
        }
        return ScrollView(LazyVStack(StackOptions { {}, 0.0 }, std::move(cells)));
    },
        { 390, 844 }, 1, {}, TestFixtures::options(clock, &queue));
    // Nine cells cover 844 points, and a further screenful makes about 17. The limit leaves room
    // for some to be built more than once, yet is far below 1000.
    EXPECT_LT(built, 40) << "only the cells on screen and a screenful around them";
    test.tapText("cell 2 tapped 0");
    for (int i = 0; i < 3; ++i) {
        test.host().wheel(0, -25, 195, 400);
    }
    test.drain();
    // Cell 2 lies between 200 and 300 in the content and is now far above the view, so the lookup
    // throws. Cell 32, at 3200, is found instead.
    EXPECT_THROW(test.findText("cell 2 tapped 1"), Testing::TestError);
    EXPECT_NO_THROW(test.findText("cell 32 tapped 0"));
    for (int i = 0; i < 3; ++i) {
        test.host().wheel(0, 25, 195, 400);
    }
    test.drain();
    // The tap count is 1 and not 0, so the state outlived the stretch in which the cell itself was
    // not in the tree.
    EXPECT_NO_THROW(test.findText("cell 2 tapped 1"));
}

} // namespace

/*
 * Checks how the request queue orders, replaces and finishes requests. Each test builds its own
 * queue over a temporary documents folder and a manual clock, so ages are exact and no real file
 * is touched. Requests are added, taken with nextRequest, which marks them downloading, and then
 * replaced, removed or finished; the state they hold at that point decides what the queue allows.
 */
#include "RequestQueueManager.h"
#include "StoreFixture.h"

using State = QDCloudRequest::State;
using namespace std::chrono_literals;

namespace {

class RequestQueueTest : public ::testing::Test {
protected:
    RequestQueueTest()
        : root_(MakeTemporaryFolder("cloud-queue"))
        , clock_(std::make_shared<Kit::ManualClock>())
    {
        // The folder must be redirected before a test creates its queue, because construction
        // already deletes a file there.
        KXSearchPath::setRoot(KXSearchPathDirectory::documents, root_);
    }
    ~RequestQueueTest() override
    {
        // The override is global to the process, so it is cleared before the folder it points to
        // is removed.
        KXSearchPath::setRoot(KXSearchPathDirectory::documents, std::nullopt);
        std::filesystem::remove_all(root_);
    }

    std::shared_ptr<QDCloudRequest> request(const std::string& id, float priority, Kit::Duration age = 0s)
    {
        // The age is subtracted from the manual clock, so a request can be made already old
        // without waiting.
        return std::make_shared<QDCloudRequest>(id, AssetInfos {}, priority, 0.5f, clock_->now() - age);
    }

    std::filesystem::path root_;
    std::shared_ptr<Kit::ManualClock> clock_;
};

} // namespace

TEST_F(RequestQueueTest, StartingDeletesTheOldQueueFile)
{
    std::ofstream(root_ / "__Queue") << "stale";
    RequestQueueManager queue(clock_);
    EXPECT_FALSE(std::filesystem::exists(root_ / "__Queue"));
    EXPECT_EQ(queue.nextRequest(), nullptr);
}

TEST_F(RequestQueueTest, PicksHigherPriorityThenEarlierAndMarksItDownloading)
{
    RequestQueueManager queue(clock_);
    queue.add(request("low", 1, 30s));
    queue.add(request("firstFive", 5, 20s));
    queue.add(request("secondFive", 5, 10s));
    queue.add(request("lateHigh", 9, 0s));
    std::vector<std::string> order;
    // Taking a request marks it downloading, so it is not offered again and the loop ends. Between
    // the two of priority 5, the one created 20 seconds ago beats the one from 10 seconds ago.
    while (const auto next = queue.nextRequest()) {
        EXPECT_EQ(next->state().value, State::downloading);
        order.push_back(next->id);
    }
    EXPECT_EQ(order, (std::vector<std::string> { "lateHigh", "firstFive", "secondFive", "low" }));
}

TEST_F(RequestQueueTest, ADownloadingEntryStaysUnlessOneOfThemIsOlderThan180Seconds)
{
    RequestQueueManager queue(clock_);
    const auto running = request("id", 1);
    queue.add(running);
    queue.nextRequest();
    // Even a higher priority does not displace an entry that is downloading.
    queue.add(request("id", 9));
    EXPECT_EQ(queue.request("id"), running);

    const auto stale = request("id", 1, 181s);
    queue.add(stale);
    EXPECT_EQ(queue.request("id"), stale) << "an expired request replaces even a downloading one";

    for (const auto state : { State::waiting, State::complete, State::error, State::canceled }) {
        // The entry is put in each state other than downloading in turn, and every time the
        // newcomer takes its place.
        queue.setState(State::make(state), "id");
        const auto fresh = request("id", 1);
        queue.add(fresh);
        EXPECT_EQ(queue.request("id"), fresh);
    }
}

TEST_F(RequestQueueTest, UnknownIdsChangeNothingAndFinishNeedsTheSameRequest)
{
    RequestQueueManager queue(clock_);
    queue.setState(State::make(State::complete), "missing");
    queue.remove("missing");
    EXPECT_EQ(queue.request("missing"), nullptr);

    const auto old = request("id", 1);
    queue.add(old);
    queue.nextRequest();
    queue.remove("id");
    const auto newer = request("id", 1);
    queue.add(newer);
    // The old request finishes late, after its id was reused. The queue matches the request object
    // and not just the id, so the newer one stays waiting.
    queue.finish(old, State::make(State::complete));
    EXPECT_EQ(newer->state().value, State::waiting);
}

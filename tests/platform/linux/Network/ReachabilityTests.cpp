// The network status the reachability flags amount to, and the keys of addresses.
#include "linux/Network/Vyr_Reachability.h"
#include "linux/Network/Vyr_ReachabilityNotifier.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace
{

using Vyr::Reachability;

// The columns are the flags, then the status expected from the internet object and from the local
// one. In every row that lacks 0x2 both statuses are 0, even when 0x40000 is set.
TEST(Reachability, FlagsGiveTheNetworkStatus)
{
	const Reachability internet("InternetConnection", nullptr);
	const Reachability local("LocalWiFiConnection", nullptr, true);
	const struct
	{
		uint32_t flags;
		int internet;
		int local;
	} kCases[] = {
		{0x0, 0, 0},
		{0x40000, 0, 0},
		{0x2, 2, 0},
		{0x2 | 0x40000, 1, 0},
		{0x2 | 0x20000, 2, 2},
		{0x2 | 0x4 | 0x1, 0, 0},
		{0x2 | 0x1, 2, 0},
		{0x2 | 0x4, 2, 0},
		{0x2 | 0x8, 0, 0},
		{0x2 | 0x10000 | 0x20000, 2, 2},
		{0x2 | 0x4 | 0x10, 2, 0},
	};
	// 0x1 and 0x4 block the internet status only together: 0x2 | 0x4 | 0x1 gives 0, while either
	// of them alone beside 0x2 gives 2. The local object gives 2 only in the rows that hold
	// 0x20000.
	for (const auto& testCase : kCases)
	{
		EXPECT_EQ(testCase.internet, internet.NetworkStatusForFlags(testCase.flags)) << std::hex << testCase.flags;
		EXPECT_EQ(testCase.local, local.NetworkStatusForFlags(testCase.flags)) << std::hex << testCase.flags;
	}
}

TEST(Reachability, QueriesReadTheFlagsEachTime)
{
	// The lambda captures this variable by reference, so the assignment further down changes what
	// the same object answers. A Reachability that kept the flags from its first query would fail
	// the second group of checks.
	uint32_t current = 0x2 | 0x4 | 0x20 | 0x10;
	const Reachability host("example.org", [&current]
		{ return std::optional<uint32_t>(current); });
	EXPECT_TRUE(host.IsConnectionRequired());
	EXPECT_TRUE(host.IsConnectionOnDemand());
	EXPECT_TRUE(host.IsInterventionRequired());
	EXPECT_TRUE(host.IsReachableViaWiFi());
	current = 0x2 | 0x40000;
	EXPECT_TRUE(host.IsReachableViaWWAN());
	EXPECT_FALSE(host.IsConnectionRequired());

	// A flag source without a value is read as flags 0, which counts as not reachable.
	const Reachability silent("nowhere", []
		{ return std::optional<uint32_t>(); });
	EXPECT_FALSE(silent.IsReachable());
	EXPECT_EQ(0u, silent.GetFlags());
}

TEST(Reachability, AddressKeysAndTheLoopback)
{
	uint32_t address = 0;
	// inet_pton stores the address in network byte order, and MakeAddressKey has to read it in
	// that order to give back the same text.
	inet_pton(AF_INET, "192.168.1.20", &address);
	EXPECT_EQ("192.168.1.20", Reachability::MakeAddressKey(address));
	inet_pton(AF_INET, "127.0.0.1", &address);
	const Reachability loopback = Reachability::ForAddress(address);
	EXPECT_EQ("127.0.0.1", loopback.GetKey());
	// No flag source is passed for the loopback, yet its flags are exact: 0x2 | 0x10000 | 0x20000,
	// which the table above maps to status 2.
	EXPECT_EQ(0x2u | 0x10000u | 0x20000u, loopback.GetFlags());
	EXPECT_TRUE(loopback.IsReachableViaWiFi());
	EXPECT_EQ(Reachability::ForInternetConnection().GetKey(), "InternetConnection");
}

} // namespace

namespace
{

// The count goes up before the optional action runs, so the action may change the notifier in the
// middle of a report.
struct CountingWatcher : Vyr::ReachabilityNotifier::MWatcher
{
	void InvokeCallback() override
	{
		++calls;
		if (then)
		{
			then();
		}
	}
	int calls = 0;
	std::function<void()> then;
};

TEST(ReachabilityNotifier, FirstReportAfterFiveSecondsThenAtEveryChange)
{
	Vyr::ReachabilityNotifier notifier;
	CountingWatcher early;
	CountingWatcher late;
	notifier.Add(early, 100.0);
	notifier.Add(late, 102.0);
	// The wait runs separately for each watcher from the time given to Add: early is due at 100 +
	// 5 = 105, late at 102 + 5 = 107. The limit is inclusive, so 104.9 reports nothing and 105.0
	// reports early alone.
	notifier.NotifyFirstTimeIfDue(104.9);
	EXPECT_EQ(0, early.calls);
	notifier.NotifyFirstTimeIfDue(105.0);
	EXPECT_EQ(1, early.calls);
	EXPECT_EQ(0, late.calls);
	notifier.NotifyFirstTimeIfDue(200.0);
	EXPECT_EQ(1, early.calls) << "the first report comes once";
	EXPECT_EQ(1, late.calls);
	notifier.NotifyChange();
	EXPECT_EQ(2, early.calls);
	EXPECT_EQ(2, late.calls);

	CountingWatcher changedFirst;
	notifier.Add(changedFirst, 300.0);
	// This change comes before the watcher's due time of 305 and uses up its first report, so the
	// call at 306 adds nothing and the count stays 1.
	notifier.NotifyChange();
	notifier.NotifyFirstTimeIfDue(306.0);
	EXPECT_EQ(1, changedFirst.calls) << "a change is the first report";
	notifier.Remove(early);
	notifier.Remove(late);
	notifier.Remove(changedFirst);
	EXPECT_TRUE(notifier.IsEmpty());
}

TEST(ReachabilityNotifier, AWatcherRemovedWhileAnotherReportsIsNotCalled)
{
	Vyr::ReachabilityNotifier notifier;
	CountingWatcher first;
	CountingWatcher second;
	notifier.Add(first, 0.0);
	notifier.Add(second, 0.0);
	// The watcher added first must be called first for this to hold. Its action then removes the
	// second one while NotifyChange is still running, and that pass must no longer reach it.
	first.then = [&]
	{ notifier.Remove(second); };
	notifier.NotifyChange();
	EXPECT_EQ(1, first.calls);
	EXPECT_EQ(0, second.calls);
	notifier.Remove(first);
}

} // namespace

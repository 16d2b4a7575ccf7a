/*
 * Tests which interface orientations the app delegate allows: its starting mask for each device
 * kind, the mask chosen for a text, and the locks a game sends through the bridge. Locks travel as
 * notifications on the main queue, so the last test drains it before looking at the result.
 */
#include "BridgeFixture.h"
#include "Vyr_AppOrvaneDelegate.h"

namespace VyrTest
{
namespace
{

using Vyr::AppOrvaneDelegate;

TEST(AppOrvaneDelegate, StartsPortraitOnAPhoneAndFreeOnATablet)
{
	EXPECT_EQ(AppOrvaneDelegate(AppOrvaneDelegate::Idiom::kPhone).SupportedInterfaceOrientations(), 2u);
	EXPECT_EQ(AppOrvaneDelegate(AppOrvaneDelegate::Idiom::kPad).SupportedInterfaceOrientations(), 30u);
}

// Case matters and other texts are not errors: "Portrait", an empty text and an absent one all
// give 30.
TEST(AppOrvaneDelegate, MasksAreChosenByExactText)
{
	const std::pair<std::optional<std::string>, uint64_t> cases[] = {
		{"portrait", 2}, {"landscape", 24}, {"Portrait", 30}, {"1", 30}, {"", 30}, {std::nullopt, 30}};
	for (const auto& [text, mask] : cases)
	{
		EXPECT_EQ(AppOrvaneDelegate::MaskFor(text), mask) << text.value_or("(absent)");
	}
}

using AppOrientationLock = BridgeFixture;

TEST_F(AppOrientationLock, TheGameLocksTheOrientationFromTheMainChunkOn)
{
	std::vector<uint64_t> applied;
	AppOrvaneDelegate delegate(AppOrvaneDelegate::Idiom::kPhone, [&](uint64_t mask)
		{ applied.push_back(mask); });
	ASSERT_EQ(host.Run("bridge.lockOrientation('landscape')"), "");
	Drain();
	EXPECT_TRUE(applied.empty()) << "nothing is heard before the main chunk";
	delegate.WillLoadMain();
	delegate.WillLoadMain();
	ASSERT_EQ(host.Run("bridge.lockOrientation('landscape')"), "");
	Drain();
	EXPECT_EQ(delegate.GetAllowedOrientations(), 24u);
	ASSERT_EQ(host.Run("bridge.lockOrientation('Portrait') bridge.lockOrientation('portrait') bridge.lockOrientation(1)"), "");
	Drain();
	// The lock sent before WillLoadMain is missing, and the second WillLoadMain adds no
	// duplicates. The number 1 arrives as the text "1", hence the last 30.
	EXPECT_EQ(applied, (std::vector<uint64_t>{24, 30, 2, 30}));
}

} // namespace
} // namespace VyrTest

/*
 * Checks how a value is picked for the device, and that traits read once stay fixed even when
 * another source is set.
 */
#include "Device.h"

#include <gtest/gtest.h>

TEST(Device, ChoosesTheTabletValueOnATabletAndKeepsTheFirstTraits)
{
    Device::setTraitsSource([] { return Device::Traits { true, true, 1024, 768 }; });
    EXPECT_DOUBLE_EQ(Device::choose<double>(1.6, 1.5, 1.25, 1.0), 1.25);
    // Without a tablet value the last argument applies, not one of the first two.
    EXPECT_DOUBLE_EQ(Device::choose<double>(1.6, 1.5, std::nullopt, 1.0), 1.0);
    // Comes too late: the calls above have already read the tablet traits.
    Device::setTraitsSource([] { return Device::Traits {}; });
    EXPECT_TRUE(Device::isPad());
    EXPECT_TRUE(Device::isLandscape());
    EXPECT_DOUBLE_EQ(Device::screenWidth(), 1024);
    EXPECT_FALSE(Device::alwaysFalseFlag1 || Device::alwaysFalseFlag2);
}

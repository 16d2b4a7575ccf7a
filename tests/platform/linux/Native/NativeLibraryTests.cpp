// The native library's own rules: alerts, properties, popups and the view constructors.
#include "NativeGame.h"

#include "linux/Alerts/Vyr_HeadlessAlertDriver.h"

namespace
{

using VyrTest::Lines;
using VyrTest::NativeGame;

// Runs native library calls as Lua chunks and looks at three places for the outcome: the headless
// alert driver's list of presented alerts, the events recorded by the script, and the captured
// log. The cast is unchecked and relies on the platform using the headless driver. An open alert
// is ended through Complete or cancelAlert before the next is shown.
const Vyr::HeadlessAlertDriver& Driver(NativeGame& game)
{
	return static_cast<const Vyr::HeadlessAlertDriver&>(game.game.platform.GetAlerts().GetDriver());
}

TEST(NativeAlertTest, LabelsStopAtTheFirstNonTextAndAtFive)
{
	NativeGame game;
	game.Run("alert = native.showAlert('Title', 'Message', { 'A', 2, {}, 'D' }, record)");
	ASSERT_EQ(1u, Driver(game).presented.size());
	// The number 2 is accepted as text, the table ends the list, and 'D' after it is lost.
	EXPECT_EQ((std::vector<std::string>{"A", "2"}), Driver(game).presented[0].buttonLabels);
	// Buttons count from 0 here and from 1 in Lua, so 1 arrives as index 2.
	game.game.platform.GetAlerts().Complete(1, false);
	EXPECT_EQ(game.Events(), (Lines{"completion index=2 action=clicked"}));

	game.Run("alert = native.showAlert('T', 'M', { '1', '2', '3', '4', '5', '6' })");
	EXPECT_EQ(5u, Driver(game).presented.back().buttonLabels.size());
	game.game.platform.GetAlerts().Complete(0, false);
}

TEST(NativeAlertTest, AListenerWithoutLabelsIsNeverCalledAndCancelWorksOnce)
{
	NativeGame game;
	game.Run("alert = native.showAlert('T', 'M', nil, record)");
	EXPECT_TRUE(Driver(game).presented.back().buttonLabels.empty());
	// The second cancel finds nothing open and must do no harm.
	game.Run("native.cancelAlert(alert); native.cancelAlert(alert)");
	EXPECT_TRUE(game.Events().empty());
	EXPECT_FALSE(game.game.platform.GetAlerts().HasOpenAlert());
	EXPECT_EQ("nil", game.Run("return native.showAlert('only a title')"));
	EXPECT_TRUE(game.Logged("native.showAlert() called with unexpected parameters"));
	// A wrong listener is only logged, whereas cancelAlert with a wrong argument below raises a
	// Lua error, which Run returns as text.
	game.Run("native.showAlert('T', 'M', { 'OK' }, 42)");
	EXPECT_TRUE(game.Logged("native.showAlert() expects a listener as argument #4 (got number)"));
	EXPECT_NE(std::string::npos, game.Run("native.cancelAlert({})").find("native.Alert expected"));
}

TEST(NativeLibraryTest, PropertiesAndPopupsCheckTheirArguments)
{
	NativeGame game;
	EXPECT_NE(std::string::npos, game.Run("native.setProperty()").find("bad argument #1 to 'setProperty' (no string key provided)"));
	EXPECT_NE(std::string::npos, game.Run("native.setProperty('k')").find("(no value provided)"));
	// The number 1 is refused as a key, although Lua would convert it to a string.
	EXPECT_NE(std::string::npos, game.Run("native.getProperty(1)").find("(no string key provided)"));
	// A wrong name simply answers false here, while hidePopup logs a message.
	EXPECT_EQ("false", game.Run("return native.canShowPopup(3)"));
	game.Run("native.hidePopup(3)");
	EXPECT_TRUE(game.Logged("native.hidePopup() bad argument #1 (expected string name of the popup but got number)"));
	game.Run("native.hidePopup('mail')");
	EXPECT_TRUE(game.Logged("native.hidePopup() does not support mail popups on this device"));
	game.Run("native.setActivityIndicator(true)");
	EXPECT_TRUE(game.game.platform.IsActivityIndicatorVisible());
}

} // namespace

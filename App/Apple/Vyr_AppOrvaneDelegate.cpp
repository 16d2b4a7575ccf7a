/*
 * Keeps the mask of allowed orientations. The idiom sets the first value, WillLoadMain starts
 * observing, and each notification then replaces the mask and reports it to the window layer.
 */
#include "Vyr_AppOrvaneDelegate.h"

#include "BridgeMessage.h"

namespace Vyr
{

AppOrvaneDelegate::AppOrvaneDelegate(Idiom idiom, OrientationsChanged changed) :
	fAllowedOrientations(idiom == Idiom::kPhone ? kPortrait : kAll),
	fChanged(std::move(changed))
{
}

AppOrvaneDelegate::~AppOrvaneDelegate()
{
	if (fObserver)
	{
		// The observer captured this object, so it must not outlive it.
		Kit::NotificationCenter::defaultCenter().removeObserver(*fObserver);
	}
}

void AppOrvaneDelegate::WillLoadMain()
{
	if (!fObserver)
	{
		fObserver = Kit::NotificationCenter::defaultCenter().addObserver(BridgeMessage::orientationNotificationName,
			this, [this](const Kit::Notification& notification)
			{ HandleOrientationChange(notification); });
	}
}

uint64_t AppOrvaneDelegate::MaskFor(const std::optional<std::string>& orientation)
{
	if (orientation == "portrait")
	{
		return kPortrait;
	}
	if (orientation == "landscape")
	{
		return kLandscape;
	}
	// No value or an unknown one allows everything, 2 | 4 | 8 | 16 = 30, even on a phone that
	// started with portrait only.
	return kAll;
}

void AppOrvaneDelegate::HandleOrientationChange(const Kit::Notification& notification)
{
	// Stored before the callback runs, so a callback that asks for the supported orientations gets
	// the new mask.
	fAllowedOrientations = MaskFor(notification.object);
	if (fChanged)
	{
		fChanged(fAllowedOrientations);
	}
}

} // namespace Vyr

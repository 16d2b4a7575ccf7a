// Vyr::AppOrvaneDelegate: the app's hook around the engine. It decides which interface
// orientations are allowed and lets the Lua game lock them through "ChangeOrientation".
#pragma once

#include "NotificationCenter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Vyr
{

class AppOrvaneDelegate
{
public:
	// Interface-orientation mask bits.
	static constexpr uint64_t kPortrait = 2;
	static constexpr uint64_t kPortraitUpsideDown = 4;
	static constexpr uint64_t kLandscapeRight = 8;
	static constexpr uint64_t kLandscapeLeft = 16;
	static constexpr uint64_t kLandscape = kLandscapeRight | kLandscapeLeft;
	static constexpr uint64_t kAll = kPortrait | kPortraitUpsideDown | kLandscape;

	enum class Idiom
	{
		kPhone = 0,
		kPad = 1,
	};

	// The window layer hears each new mask, so that it turns to an allowed orientation now.
	using OrientationsChanged = std::function<void(uint64_t mask)>;

	explicit AppOrvaneDelegate(Idiom idiom, OrientationsChanged changed = nullptr);
	~AppOrvaneDelegate();
	AppOrvaneDelegate(const AppOrvaneDelegate&) = delete;
	AppOrvaneDelegate& operator=(const AppOrvaneDelegate&) = delete;

	// Before the main chunk runs: from here on the game's orientation locks are heard.
	void WillLoadMain();
	void DidLoadMain() {}

	static uint64_t MaskFor(const std::optional<std::string>& orientation);
	void HandleOrientationChange(const Kit::Notification& notification);

	uint64_t SupportedInterfaceOrientations() const { return fAllowedOrientations; }
	uint64_t GetAllowedOrientations() const { return fAllowedOrientations; }
	void SetAllowedOrientations(uint64_t mask) { fAllowedOrientations = mask; }

private:
	uint64_t fAllowedOrientations;
	OrientationsChanged fChanged;
	std::optional<Kit::NotificationCenter::Token> fObserver;
};

} // namespace Vyr

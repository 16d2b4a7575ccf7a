// Vyr::LinuxVideoPlayer: the full-screen video player of the Linux host (media.playVideo).
// It plays the file over the game, with its sound, and sends one "completion" event when the
// video ends, fails or is dismissed.
#pragma once

#include "Media/Vyr_PlatformMediaProvider.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vyr
{

class LinuxVideoDecoder;
class LinuxVideoSound;

class LinuxVideoPlayer : public PlatformVideoPlayer
{
public:
	explicit LinuxVideoPlayer(const LuaStateHandle& state);
	~LinuxVideoPlayer() override;

	bool Load(const char* path, bool isRemote) override;
	void Play() override;

	// The host's clock moved on; a pending end is reported here.
	void Advance(double seconds);
	// The user closed the player (Escape in the window, or a test).
	void Dismiss();

	bool IsPresented() const { return fPresented; }
	bool ShowsControls() const { return IsFlag(kShowControls); }
	const std::vector<uint8_t>& GetFrame() const { return fFrame; }
	int GetFrameWidth() const;
	int GetFrameHeight() const;
	// The video's sound; null without one.
	const LinuxVideoSound* GetSound() const { return fSound.get(); }

private:
	void Done();

	std::unique_ptr<LinuxVideoDecoder> fDecoder;
	std::unique_ptr<LinuxVideoSound> fSound;
	std::vector<uint8_t> fFrame;
	double fTime = 0.0;
	double fNextFrameTime = -1.0;
	std::vector<uint8_t> fNextFrame;
	bool fPresented = false;
	bool fPendingDone = false;
};

} // namespace Vyr

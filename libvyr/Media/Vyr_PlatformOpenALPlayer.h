// Vyr::PlatformOpenALPlayer: the process-wide channel audio player, shared by its users.
// This is the runtime's seam: it keeps the suspension state and the mixer frequency; the
// audio issue gives it the mixer and the channels.
#pragma once

namespace Vyr
{

class PlatformOpenALPlayer
{
public:
	// Makes the player on first use; every call adds one user.
	static PlatformOpenALPlayer* GetInstance();
	// Drops one user; the last one deletes the player.
	static void ReleaseInstance();
	// The player or null; never makes one.
	static PlatformOpenALPlayer* PeekInstance();

	// 0 means the mixer's own default.
	void SetAudioPlayFrequency(int frequency) { fFrequency = frequency; }
	int GetAudioPlayFrequency() const { return fFrequency; }
	void ResetChannels() {}
	void Suspend() { fSuspended = true; }
	void Resume() { fSuspended = false; }
	bool IsSuspended() const { return fSuspended; }
	bool NeedsReactivation() const { return false; }
	void Reactivate() {}

private:
	PlatformOpenALPlayer() = default;

	int fFrequency = 0;
	bool fSuspended = false;
};

} // namespace Vyr

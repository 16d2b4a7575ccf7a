// The engine's mixer interface over the kit: each call goes to the kit, sounds are its
// MixerSound records.
#include "Platform/Vyr_MAudioMixer.h"

#include "kits/mixer/Vyr_MixerKit.h"

namespace Vyr
{

namespace
{

// The cast checks nothing, so the pointer has to be one that the kit's LoadSound or LoadStream
// returned; null stays null.
MixerSound* AsSound(void* sound)
{
	return static_cast<MixerSound*>(sound);
}

const MixerSound* AsSound(const void* sound)
{
	return static_cast<const MixerSound*>(sound);
}

// Pairs the caller's callback with its user data, because the kit's callback carries a single user
// data pointer and the address of this record takes that place.
struct Finished
{
	MAudioMixer::FinishedCallback callback = nullptr;
	void* userData = nullptr;
};

class MixerKitAudioMixer final : public MAudioMixer
{
public:
	// Looks the kit up anew for each call. The result is dereferenced unchecked, so a successful
	// Open must still be in force, not yet matched by its Close.
	MixerKit& Kit() const { return *MixerKit::Get(); }

	// Gives back one Open. The mixer object itself is static and remains, but its calls into the
	// kit need another user still counted.
	void Close() override { MixerKit::Quit(); }

	void SetFinishedCallback(FinishedCallback callback, void* userData) override
	{
		fFinished = {callback, userData};
		// The kit receives the address of fFinished, not a copy, so the record must live as long
		// as Forward is registered; the mixer being static in Open sees to that. A null callback
		// passes null for both.
		Kit().SetFinishedCallback(callback ? Forward : nullptr, callback ? &fFinished : nullptr);
	}

	void* LoadSound(const char* path) override { return Kit().LoadSound(path); }
	void* LoadStream(const char* path, const StreamParameters& parameters) override
	{
		// Filled by position, and the kit's four fields are all int: a changed order in its struct
		// would still compile and mix up the values.
		MixerSound::StreamParameters kit = {parameters.bufferSize, parameters.maxQueueBuffers,
			parameters.startupBuffers, parameters.buffersPerUpdate};
		return Kit().LoadStream(path, kit);
	}
	void FreeSound(void* sound) override { Kit().FreeSound(AsSound(sound)); }
	const char* GetLastLoadError() const override { return Kit().GetLastError(); }
	// Asks the sound directly, as GetDurationMs does, without going through the kit, so the
	// pointer must be non-null and not yet freed.
	bool IsPredecoded(const void* sound) const override { return AsSound(sound)->IsPredecoded(); }
	int GetDurationMs(const void* sound) const override { return AsSound(sound)->GetDurationMs(); }
	bool RewindSound(void* sound) override { return Kit().RewindSound(AsSound(sound)); }
	bool SeekSound(void* sound, int ms) override { return Kit().SeekSound(AsSound(sound), ms); }

	int PlayChannelTimed(int channel, void* sound, int loops, int durationMs) override
	{
		return Kit().PlayChannelTimed(channel, AsSound(sound), loops, durationMs);
	}
	int FadeInChannelTimed(int channel, void* sound, int loops, int fadeMs, int durationMs) override
	{
		return Kit().FadeInChannelTimed(channel, AsSound(sound), loops, fadeMs, durationMs);
	}
	int HaltChannel(int channel) override { return Kit().HaltChannel(channel); }
	int PauseChannel(int channel) override { return Kit().PauseChannel(channel); }
	int ResumeChannel(int channel) override { return Kit().ResumeChannel(channel); }
	int ExpireChannel(int channel, int ms) override { return Kit().ExpireChannel(channel, ms); }
	int FadeOutChannel(int channel, int ms) override { return Kit().FadeOutChannel(channel, ms); }
	int FadeChannel(int channel, int ms, float volume) override { return Kit().FadeChannel(channel, ms, volume); }
	int RewindChannel(int channel) override { return Kit().RewindChannel(channel); }
	int SeekChannel(int channel, int ms) override { return Kit().SeekChannel(channel, ms); }

	int ReserveChannels(int count) override { return Kit().ReserveChannels(count); }
	int AllocateChannels(int count) override { return Kit().AllocateChannels(count); }
	int FindFreeChannel(int start) override { return Kit().FindFreeChannel(start); }
	// ALuint is an unsigned int, so source names cross the interface unchanged, here and in
	// GetChannel.
	unsigned GetSource(int channel) override { return Kit().GetSource(channel); }
	int GetChannel(unsigned source) override { return Kit().GetChannel(source); }
	int IsChannelActive(int channel) override { return Kit().IsChannelActive(channel); }
	int IsChannelPlaying(int channel) override { return Kit().IsChannelPlaying(channel); }
	int IsChannelPaused(int channel) override { return Kit().IsChannelPaused(channel); }
	int CountFreeChannels(bool unreservedOnly) override { return Kit().CountFreeChannels(unreservedOnly); }
	int CountUsedChannels(bool unreservedOnly) override { return Kit().CountUsedChannels(unreservedOnly); }

	bool SetVolume(int channel, float volume) override { return Kit().SetVolume(channel, volume); }
	float GetVolume(int channel) override { return Kit().GetVolume(channel); }
	bool SetMinVolume(int channel, float volume) override { return Kit().SetMinVolume(channel, volume); }
	float GetMinVolume(int channel) override { return Kit().GetMinVolume(channel); }
	bool SetMaxVolume(int channel, float volume) override { return Kit().SetMaxVolume(channel, volume); }
	float GetMaxVolume(int channel) override { return Kit().GetMaxVolume(channel); }
	bool SetMasterVolume(float volume) override { return Kit().SetMasterVolume(volume); }
	float GetMasterVolume() override { return Kit().GetMasterVolume(); }

	void BeginInterruption() override { Kit().BeginInterruption(); }
	void EndInterruption() override { Kit().EndInterruption(); }
	bool IsInInterruption() const override { return Kit().IsInInterruption(); }

private:
	// Static, since the kit takes a plain function pointer. It recovers the record from userData
	// and passes the caller's own pointer on in its place.
	static void Forward(int channel, ALuint source, MixerSound* sound, bool naturally, void* userData)
	{
		const Finished& finished = *static_cast<const Finished*>(userData);
		finished.callback(channel, source, sound, naturally, finished.userData);
	}

	Finished fFinished;
};

} // namespace

MAudioMixer* MAudioMixer::Open(int frequency, int channels)
{
	// One mixer serves all Open calls, and each that succeeds adds a user of the kit: after two,
	// the device closes on the second Close.
	static MixerKitAudioMixer mixer;
	return MixerKit::Init(frequency, channels) ? &mixer : nullptr;
}

} // namespace Vyr

// Vyr::MAudioMixer: the audio-mixing kit as the channel player sees it: a row of channels
// that play, fade and time-limit sounds, and the sounds loaded whole or streamed. Sounds are
// the kit's own, opaque here. The platform's kit defines Open.
#pragma once

namespace Vyr
{

class MAudioMixer
{
public:
	struct StreamParameters
	{
		int bufferSize; // bytes a queued buffer holds
		int maxQueueBuffers;
		int startupBuffers;
		int buffersPerUpdate;
	};
	// The channel, its source, the sound and whether it ended by itself; from the kit's update
	// thread, or from the caller's thread for a channel that the caller halted.
	using FinishedCallback = void (*)(int channel, unsigned source, void* sound, bool finishedNaturally,
		void* userData);

	// The process's mixer, opened on the first call (frequency 0: the device's own) with one
	// more user, growing its channel row when asked for more. Null when no device opens.
	static MAudioMixer* Open(int frequency, int channels);
	// One user less; the last one closes the device.
	virtual void Close() = 0;

	virtual void SetFinishedCallback(FinishedCallback callback, void* userData) = 0;
	virtual void* LoadSound(const char* path) = 0;
	virtual void* LoadStream(const char* path, const StreamParameters& parameters) = 0;
	// Halts the channels that play it, then deletes it.
	virtual void FreeSound(void* sound) = 0;
	// Why the last load failed: the decoder's words for a file that is not a sound.
	virtual const char* GetLastLoadError() const = 0;
	virtual bool IsPredecoded(const void* sound) const = 0;
	// -1 when the file does not say how long it is.
	virtual int GetDurationMs(const void* sound) const = 0;
	virtual bool RewindSound(void* sound) = 0;
	virtual bool SeekSound(void* sound, int ms) = 0;

	// Channel -1 means "any free channel" when playing and "all channels" otherwise; failed
	// operations count -1. Durations and fades in milliseconds; a duration of -1 plays to the end.
	virtual int PlayChannelTimed(int channel, void* sound, int loops, int durationMs) = 0;
	virtual int FadeInChannelTimed(int channel, void* sound, int loops, int fadeMs, int durationMs) = 0;
	virtual int HaltChannel(int channel) = 0;
	virtual int PauseChannel(int channel) = 0;
	virtual int ResumeChannel(int channel) = 0;
	virtual int ExpireChannel(int channel, int ms) = 0;
	virtual int FadeOutChannel(int channel, int ms) = 0;
	virtual int FadeChannel(int channel, int ms, float volume) = 0;
	virtual int RewindChannel(int channel) = 0;
	virtual int SeekChannel(int channel, int ms) = 0;

	// -1 asks for the current count.
	virtual int ReserveChannels(int count) = 0;
	virtual int AllocateChannels(int count) = 0;
	virtual int FindFreeChannel(int start) = 0;
	virtual unsigned GetSource(int channel) = 0;
	virtual int GetChannel(unsigned source) = 0;
	virtual int IsChannelActive(int channel) = 0;
	virtual int IsChannelPlaying(int channel) = 0;
	virtual int IsChannelPaused(int channel) = 0;
	virtual int CountFreeChannels(bool unreservedOnly) = 0;
	virtual int CountUsedChannels(bool unreservedOnly) = 0;

	virtual bool SetVolume(int channel, float volume) = 0;
	virtual float GetVolume(int channel) = 0;
	virtual bool SetMinVolume(int channel, float volume) = 0;
	virtual float GetMinVolume(int channel) = 0;
	virtual bool SetMaxVolume(int channel, float volume) = 0;
	virtual float GetMaxVolume(int channel) = 0;
	virtual bool SetMasterVolume(float volume) = 0;
	virtual float GetMasterVolume() = 0;

	// An interruption pauses the device; it gives silence until the interruption ends.
	virtual void BeginInterruption() = 0;
	virtual void EndInterruption() = 0;
	virtual bool IsInInterruption() const = 0;

protected:
	~MAudioMixer() = default;
};

} // namespace Vyr

// Vyr::MixerKit: the process's audio-mixing kit over OpenAL Soft. It owns the device, the
// context and a row of channels (voices with volume bounds, fades and time limits), and an
// update thread that refills streams and reports finished channels. On the loopback device
// nothing runs by itself: Render mixes the next samples and does the update work inline.
// Where no sound device opens, the kit says so once and plays on a silent output: a loopback
// device that its thread mixes in real time, so sounds play, time out and finish as on a device.
//
// Channel -1 means "any free channel" when playing and "all channels" otherwise. Counts of
// failed operations are -1; queries answer -1 for a channel that does not exist.
#pragma once

#include "kits/mixer/Vyr_MixerSound.h"

#include <AL/al.h>

#include <cstdint>

namespace Vyr
{

class MixerVoice;

class MixerKit
{
public:
	// Called with the channel, its source, the sound and whether it ended by itself; from the
	// update thread, or from the caller's thread for a channel that the caller halted.
	using FinishedCallback = void (*)(int channel, ALuint source, MixerSound* sound, bool finishedNaturally,
		void* userData);
	// A voice the platform plays outside the channels; called like FinishedCallback.
	using VoiceCallback = void (*)(MixerVoice& voice, void* userData);

	// The loopback device renders only when Render asks (tests and benchmarks); takes effect
	// at the next Init that opens the device.
	static void UseLoopbackDevice(bool loopback);

	// Opens the device on the first call (frequency 0: the device's own) and counts one more
	// user; later calls grow the channel row when they ask for more. Null on failure.
	static MixerKit* Init(int frequency, int channels);
	// One user less; the last one closes the device.
	static void Quit();
	static MixerKit* Get();

	void SetFinishedCallback(FinishedCallback callback, void* userData);

	MixerSound* LoadSound(const char* path);
	MixerSound* LoadStream(const char* path, const MixerSound::StreamParameters& parameters);
	// Halts the channels that play it, then deletes it.
	void FreeSound(MixerSound* sound);
	// Why the last load failed.
	const char* GetLastError() const { return fLastError; }

	// Durations and fades in milliseconds; a duration of -1 plays to the end.
	int PlayChannelTimed(int channel, MixerSound* sound, int loops, int durationMs);
	int FadeInChannelTimed(int channel, MixerSound* sound, int loops, int fadeMs, int durationMs);
	int HaltChannel(int channel);
	int PauseChannel(int channel);
	int ResumeChannel(int channel);
	int ExpireChannel(int channel, int ms);
	int FadeOutChannel(int channel, int ms);
	int FadeChannel(int channel, int ms, float volume);
	int RewindChannel(int channel);
	int SeekChannel(int channel, int ms);
	bool RewindSound(MixerSound* sound);
	bool SeekSound(MixerSound* sound, int ms);

	int ReserveChannels(int count);
	// -1 asks for the current count.
	int AllocateChannels(int count);
	int FindFreeChannel(int start);
	ALuint GetSource(int channel);
	int GetChannel(ALuint source);

	int IsChannelActive(int channel);
	int IsChannelPlaying(int channel);
	int IsChannelPaused(int channel);
	int CountFreeChannels(bool unreservedOnly);
	int CountUsedChannels(bool unreservedOnly);

	bool SetVolume(int channel, float volume);
	float GetVolume(int channel);
	bool SetMinVolume(int channel, float volume);
	float GetMinVolume(int channel);
	bool SetMaxVolume(int channel, float volume);
	float GetMaxVolume(int channel);
	bool SetMasterVolume(float volume);
	float GetMasterVolume();

	// An interruption pauses the device; rendering gives silence until it ends.
	void BeginInterruption();
	void EndInterruption();
	bool IsInInterruption() const { return fInInterruption; }

	// Voices of the platform's players, updated with the channels.
	MixerVoice* CreateVoice(VoiceCallback finished, void* userData);
	void DestroyVoice(MixerVoice* voice);
	// Runs a voice operation under the kit's lock.
	template <typename Operation>
	auto WithLock(Operation operation);

	bool IsLoopback() const;
	int GetFrequency() const;
	// Loopback only: mixes frames of interleaved float stereo (1.0 full scale) into samples.
	bool Render(float* samples, int frames);

	struct State;

private:
	MixerKit(State* state);
	~MixerKit();
	void Lock();
	void Unlock();
	// Mixes frames in slices of 1/50 s, each after an update pass.
	void RenderSlices(float* samples, int frames);
	// The update thread without a sound device: renders the loopback device in real time.
	void RenderSilently();

	State* fState;
	const char* fLastError;
	bool fInInterruption;
};

template <typename Operation>
auto MixerKit::WithLock(Operation operation)
{
	struct Guard
	{
		MixerKit& kit;
		~Guard() { kit.Unlock(); }
	};
	Lock();
	Guard guard{*this};
	return operation();
}

} // namespace Vyr

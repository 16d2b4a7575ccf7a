// Vyr::PlatformOpenALPlayer: the process-wide channel player over the mixing kit. It starts
// the kit on first need, shares decoded sounds between users by path, keeps each channel's
// onComplete listener and turns the kit's finished callback into an "audio" event on the
// main thread, and pauses and resumes the channels around interruptions.
#pragma once

#include <atomic>
#include <unordered_set>

struct lua_State;
struct Vyr_LuaTableMap;

namespace Vyr
{

class MAudioMixer;
class PlatformNotifier;

class PlatformOpenALPlayer
{
public:
	static constexpr int kChannelCount = 32;
	static constexpr int kNoReference = -2;

	// Makes the player on first use; every call adds one user.
	static PlatformOpenALPlayer* GetInstance();
	// Drops one user; the last one deletes the player.
	static void ReleaseInstance();
	// The player or null; never makes one.
	static PlatformOpenALPlayer* PeekInstance();
	// The process-wide mixer frequency, 0 for the kit's choice; read when the kit starts.
	static void SetMixerFrequency(int hertz);
	static int GetMixerFrequency();
	// The sources config.lua asks for ("maxSources"), 0 when it names none. Kept for the
	// platforms whose audio layer takes it; the player here always has its 32 channels.
	static void SetMaxSources(int count);
	static int GetMaxSources();

	virtual ~PlatformOpenALPlayer();

	// Handles are the kit's sound data; null on failure.
	virtual void* LoadSound(const char* path);
	virtual void* LoadStream(const char* path, int bufferSize, int maxQueueBuffers, int startupBuffers,
		int buffersPerUpdate);
	virtual void FreeSound(void* data);

	virtual int PlayChannelTimed(int channel, void* data, int loops, int durationMs);
	virtual int PauseChannel(int channel);
	virtual int ResumeChannel(int channel);
	virtual int HaltChannel(int channel);
	virtual int ReserveChannels(int count);
	virtual unsigned GetSourceFromChannel(int channel);
	virtual int GetChannelFromSource(unsigned source);
	virtual int FindFreeChannel(int start);
	virtual int GetDuration(void* data);
	virtual bool RewindData(void* data);
	virtual bool SeekData(void* data, int ms);
	virtual int SeekChannel(int channel, int ms);
	virtual int RewindChannel(int channel);
	virtual int IsChannelActive(int channel);
	virtual int IsSourceActive(unsigned source);
	virtual int IsChannelPlaying(int channel);
	virtual int IsSourcePlaying(unsigned source);
	virtual int IsChannelPaused(int channel);
	virtual int IsSourcePaused(unsigned source);
	virtual int CountFreeChannels();
	virtual int CountUnreservedFreeChannels();
	virtual int CountUsedChannels();
	virtual int CountUnreservedUsedChannels();
	virtual int CountTotalChannels();
	virtual int CountReservedChannels();
	virtual int StopWithDelay(int channel, int ms);
	virtual int FadeInChannelTimed(int channel, void* data, int loops, int fadeMs, int durationMs);
	virtual int FadeOutChannel(int channel, int ms);
	virtual int FadeChannel(int channel, int ms, float volume);
	virtual bool SetVolume(int channel, float volume);
	virtual float GetVolume(int channel);
	virtual bool SetMaxVolume(int channel, float volume);
	virtual float GetMaxVolume(int channel);
	virtual bool SetMinVolume(int channel, float volume);
	virtual float GetMinVolume(int channel);
	virtual bool SetMasterVolume(float volume);
	virtual float GetMasterVolume();
	virtual void Suspend();
	virtual void Resume();
	virtual bool IsSuspended() const;
	virtual void BeginInterruption();
	virtual void EndInterruption();
	virtual bool IsInInterruption() const;
	// Any thread: hands the channel's listener, if any, an "audio" event.
	virtual void OnPlaybackFinished(int channel, unsigned source, void* data, bool finishedNaturally);
	virtual void SetDeactivateOnFailedResume(bool deactivate);
	virtual bool DeactivatesOnFailedResume() const;

	// Replaces (and deletes) the completion notifier; the player owns it.
	void SetNotifier(PlatformNotifier* notifier);
	// Main thread. A negative channel releases reference at once.
	void SetChannelListener(lua_State* L, int channel, int reference);
	// Forgets every listener and halts the channels that had one.
	void ResetChannels();

	// True for a handle that was loaded and not yet freed.
	bool IsValidHandle(const void* data) const;
	bool IsInitialized() const { return fInitialized; }
	// Why the last load of a file that exists failed; empty when the mixer never opened.
	const char* GetLastLoadError() const;

private:
	PlatformOpenALPlayer();
	bool EnsureInitialized();
	int TakeListener(int channel);
	void LockChannel(int channel);
	void UnlockChannel(int channel);
	void ReleaseReference(int reference);

	int fListeners[kChannelCount];
	bool fInitialized;
	bool fSuspended;
	Vyr_LuaTableMap* fPathToData;
	Vyr_LuaTableMap* fDataToPath;
	Vyr_LuaTableMap* fUseCounts;
	int fSavedStates[kChannelCount];
	bool fDeactivateOnFailedResume;
	PlatformNotifier* fNotifier;
	MAudioMixer* fMixer = nullptr;
	std::atomic<unsigned char> fLocks[kChannelCount];
	// Streams and sounds handed out and not yet freed.
	std::unordered_set<const void*> fLiveHandles;
};

} // namespace Vyr

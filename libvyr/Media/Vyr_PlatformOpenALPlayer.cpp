// The player in four parts: the singleton and its lazy start of the kit; the sound cache
// (one entry per path, use-counted); the channel listeners guarded by per-channel spin
// flags, which the kit's update thread also takes; and the operations passed to the kit.
#include "Media/Vyr_PlatformOpenALPlayer.h"

#include "Lua/Vyr_LuaTableMap.h"
#include "Media/Vyr_AudioCompletionEvent.h"
#include "Media/Vyr_PlatformNotifier.h"
#include "Platform/Vyr_MAudioMixer.h"
#include "Platform/Vyr_PlatformAudioSessionManager.h"

#include <chrono>
#include <thread>

namespace Vyr
{

namespace
{

PlatformOpenALPlayer* sInstance = nullptr;
int sUsers = 0;
int sMixerFrequency = 0;
int sMaxSources = 0;

// The kit never reports a gain of exactly 0 as silence of the master: 0 travels as 2^-126.
constexpr float kSilentMaster = 1.17549435e-38f;

void Finished(int channel, unsigned source, void* sound, bool naturally, void* userData)
{
	static_cast<PlatformOpenALPlayer*>(userData)->OnPlaybackFinished(channel, source, sound, naturally);
}

} // namespace

// Each call counts as one user and must be matched by a ReleaseInstance. Creating the player does
// not open the kit; that waits for EnsureInitialized.
PlatformOpenALPlayer* PlatformOpenALPlayer::GetInstance()
{
	if (!sInstance)
	{
		sInstance = new PlatformOpenALPlayer();
	}
	++sUsers;
	return sInstance;
}

void PlatformOpenALPlayer::ReleaseInstance()
{
	// With two users, the first release leaves 1 and keeps the player, and the second reaches 0
	// and deletes it. The test for a positive count stops an extra release from driving it below
	// zero.
	if (sUsers > 0 && --sUsers == 0)
	{
		delete sInstance;
		sInstance = nullptr;
	}
}

// Adds no user, so the result may be null and lasts only as long as the users counted by
// GetInstance.
PlatformOpenALPlayer* PlatformOpenALPlayer::PeekInstance()
{
	return sInstance;
}

// Read when EnsureInitialized opens the kit, so a later change does not reach a kit that is
// already open.
void PlatformOpenALPlayer::SetMixerFrequency(int hertz)
{
	sMixerFrequency = hertz;
}

int PlatformOpenALPlayer::GetMixerFrequency()
{
	return sMixerFrequency;
}

void PlatformOpenALPlayer::SetMaxSources(int count)
{
	sMaxSources = count;
}

int PlatformOpenALPlayer::GetMaxSources()
{
	return sMaxSources;
}

PlatformOpenALPlayer::PlatformOpenALPlayer() :
	fInitialized(false),
	fSuspended(false),
	fPathToData(nullptr),
	fDataToPath(nullptr),
	fUseCounts(nullptr),
	fDeactivateOnFailedResume(true),
	fNotifier(nullptr)
{
	for (int i = 0; i < kChannelCount; ++i)
	{
		fListeners[i] = kNoReference;
		fSavedStates[i] = 0;
		fLocks[i].store(0);
	}
}

PlatformOpenALPlayer::~PlatformOpenALPlayer()
{
	if (fInitialized)
	{
		PlatformAudioSessionManager::DestroyInstance();
		// The callback is removed before the kit closes, so that closing cannot report a finished
		// channel to a player that is being destroyed.
		fMixer->SetFinishedCallback(nullptr, nullptr);
		fMixer->Close();
		fMixer = nullptr;
		// Both shares were created from fPathToData, so they are freed before it.
		Vyr_LuaTableMapFreeShare(fDataToPath);
		Vyr_LuaTableMapFreeShare(fUseCounts);
		Vyr_LuaTableMapFree(fPathToData);
		fInitialized = false;
	}
	delete fNotifier;
}

// Starts the session, the kit and the sound maps on first need. When the kit fails to open,
// fInitialized stays false, so the caller returns its failure value and the next operation tries
// again.
bool PlatformOpenALPlayer::EnsureInitialized()
{
	if (fInitialized)
	{
		return true;
	}
	PlatformAudioSessionManager* session = PlatformAudioSessionManager::GetInstance();
	session->SetPropertyFloat64(FourCharCode("hwsr"), double(sMixerFrequency));
	session->SetAudioSessionActive(true);
	fMixer = MAudioMixer::Open(sMixerFrequency, kChannelCount);
	if (!fMixer)
	{
		return false;
	}
	fMixer->SetFinishedCallback(Finished, this);
	for (int i = 0; i < kChannelCount; ++i)
	{
		fListeners[i] = kNoReference;
		fLocks[i].store(0);
		fSavedStates[i] = 0;
	}
	fPathToData = Vyr_LuaTableMapCreate();
	fDataToPath = Vyr_LuaTableMapCreateShare(fPathToData);
	fUseCounts = Vyr_LuaTableMapCreateShare(fPathToData);
	fInitialized = true;
	return true;
}

const char* PlatformOpenALPlayer::GetLastLoadError() const
{
	return fInitialized ? fMixer->GetLastLoadError() : "";
}

// Looks the address up without dereferencing it, so a pointer to a sound already freed can be
// tested and refused.
bool PlatformOpenALPlayer::IsValidHandle(const void* data) const
{
	return data != nullptr && fLiveHandles.count(data) != 0;
}

void* PlatformOpenALPlayer::LoadSound(const char* path)
{
	if (!path || !EnsureInitialized())
	{
		return nullptr;
	}
	void* data = Vyr_LuaTableMapGetPointerByString(fPathToData, path);
	if (!data)
	{
		data = fMixer->LoadSound(path);
		if (!data)
		{
			return nullptr;
		}
		Vyr_LuaTableMapSetPointerByString(fPathToData, path, data);
		Vyr_LuaTableMapSetStringByPointer(fDataToPath, data, path);
		fLiveHandles.insert(data);
	}
	// Runs for a cached sound as well as a new one: each successful LoadSound adds one use, which
	// one FreeSound gives back.
	Vyr_LuaTableMapSetIntegerByPointer(
		fUseCounts, data, Vyr_LuaTableMapGetIntegerByPointer(fUseCounts, data) + 1);
	return data;
}

// Streams bypass the path cache, so loading the same path twice asks the kit for two streams, with
// no use count. A parameter of zero or less selects its default: 0, 20, -1, 3 becomes 8192, 20, 4,
// 3.
void* PlatformOpenALPlayer::LoadStream(
	const char* path, int bufferSize, int maxQueueBuffers, int startupBuffers, int buffersPerUpdate)
{
	if (!path || !EnsureInitialized())
	{
		return nullptr;
	}
	MAudioMixer::StreamParameters parameters = {bufferSize > 0 ? bufferSize : 8192,
		maxQueueBuffers > 0 ? maxQueueBuffers : 12, startupBuffers > 0 ? startupBuffers : 4,
		buffersPerUpdate > 0 ? buffersPerUpdate : 2};
	void* data = fMixer->LoadStream(path, parameters);
	if (data)
	{
		fLiveHandles.insert(data);
	}
	return data;
}

void PlatformOpenALPlayer::FreeSound(void* data)
{
	if (!data || !fInitialized || !IsValidHandle(data))
	{
		return;
	}
	// Only predecoded sounds have map entries and a use count; a stream goes straight to the kit's
	// free. At a count of 2 the first call stores 1 and keeps the data, and the second removes the
	// entries and frees it.
	if (fMixer->IsPredecoded(data))
	{
		if (!Vyr_LuaTableMapHasPointer(fDataToPath, data))
		{
			return;
		}
		lua_Integer count = Vyr_LuaTableMapGetIntegerByPointer(fUseCounts, data);
		if (count > 1)
		{
			Vyr_LuaTableMapSetIntegerByPointer(fUseCounts, data, count - 1);
			return;
		}
		// The path comes out of fDataToPath, so it is used to clear fPathToData before its own
		// entry is removed.
		const char* path = Vyr_LuaTableMapGetStringByPointer(fDataToPath, data);
		if (path)
		{
			Vyr_LuaTableMapRemoveString(fPathToData, path);
		}
		Vyr_LuaTableMapRemovePointer(fDataToPath, data);
		Vyr_LuaTableMapRemovePointer(fUseCounts, data);
	}
	fLiveHandles.erase(data);
	fMixer->FreeSound(data);
}

// Spins until the exchange returns 0, which means the flag was free. The lock is not recursive: a
// thread that takes a channel it already holds spins forever. Keep the guarded work to a few
// assignments, because the other side burns processor time while it waits.
void PlatformOpenALPlayer::LockChannel(int channel)
{
	while (fLocks[channel].exchange(1, std::memory_order_acquire) != 0)
	{
	}
}

void PlatformOpenALPlayer::UnlockChannel(int channel)
{
	// Pairs with the acquire in LockChannel, so the next holder sees the listener written under
	// the lock.
	fLocks[channel].store(0, std::memory_order_release);
}

// Reads and clears in one locked step. If OnPlaybackFinished and ResetChannels reach the same
// channel together, only one of them gets the reference, so it is not used twice.
int PlatformOpenALPlayer::TakeListener(int channel)
{
	LockChannel(channel);
	int reference = fListeners[channel];
	fListeners[channel] = kNoReference;
	UnlockChannel(channel);
	return reference;
}

void PlatformOpenALPlayer::ReleaseReference(int reference)
{
	if (reference != kNoReference && fNotifier)
	{
		fNotifier->ReleaseReference(reference);
	}
}

// Takes over the reference in every case: with a channel out of range it is released at once
// instead of stored.
void PlatformOpenALPlayer::SetChannelListener(lua_State* L, int channel, int reference)
{
	if (channel < 0 || channel >= kChannelCount)
	{
		ReleaseLuaReference(L, reference);
		return;
	}
	LockChannel(channel);
	int previous = fListeners[channel];
	fListeners[channel] = reference;
	UnlockChannel(channel);
	// Done after unlocking, because it works on the Lua registry and the kit's thread may be
	// spinning on this channel.
	ReleaseLuaReference(L, previous);
}

void PlatformOpenALPlayer::ResetChannels()
{
	for (int i = 0; i < kChannelCount; ++i)
	{
		// The listener is taken before the halt, so a finish reported because of the halt finds
		// none and queues no event.
		int reference = TakeListener(i);
		if (reference != kNoReference)
		{
			ReleaseReference(reference);
			HaltChannel(i);
		}
	}
}

void PlatformOpenALPlayer::SetNotifier(PlatformNotifier* notifier)
{
	// The player owns its notifier. Setting the current one again must change nothing, or it would
	// be deleted and then kept.
	if (notifier != fNotifier)
	{
		delete fNotifier;
		fNotifier = notifier;
	}
}

void PlatformOpenALPlayer::OnPlaybackFinished(int channel, unsigned source, void* data, bool finishedNaturally)
{
	if (channel < 0 || channel >= kChannelCount)
	{
		return;
	}
	int reference = TakeListener(channel);
	if (reference == kNoReference)
	{
		return;
	}
	// The kit's update thread can be the caller, so no listener is called here. The reference
	// travels with the event, and the queued task calls it on the main thread.
	if (fNotifier && fNotifier->GetLuaState())
	{
		// The event counts channels from 1, so the kit's channel 0 is reported as 1.
		fNotifier->QueueNotificationWithListener(
			new AudioCompletionEvent(channel + 1, source, data, finishedNaturally), reference);
	}
}

int PlatformOpenALPlayer::PlayChannelTimed(int channel, void* data, int loops, int durationMs)
{
	// A handle that was freed or never loaded gives -1 here and does not reach the kit.
	if (!EnsureInitialized() || !IsValidHandle(data))
	{
		return -1;
	}
	return fMixer->PlayChannelTimed(channel, data, loops, durationMs);
}

int PlatformOpenALPlayer::FadeInChannelTimed(int channel, void* data, int loops, int fadeMs, int durationMs)
{
	if (!EnsureInitialized() || !IsValidHandle(data))
	{
		return -1;
	}
	return fMixer->FadeInChannelTimed(channel, data, loops, fadeMs, durationMs);
}

// Defines a member that starts the kit if needed, then forwards to it, or returns Failure if it
// cannot start. Arguments is the kit's whole call, so the two names may differ: StopWithDelay
// calls ExpireChannel.
#define VYR_PLAYER_FORWARD(Result, Name, Failure, Parameters, Arguments) \
	Result PlatformOpenALPlayer::Name Parameters \
	{ \
		return EnsureInitialized() ? fMixer->Arguments : Failure; \
	}

// Even a plain query in this list opens the kit on first use. The total and reserved counts go
// through AllocateChannels and ReserveChannels with -1 in place of a count.
VYR_PLAYER_FORWARD(int, PauseChannel, -1, (int channel), PauseChannel(channel))
VYR_PLAYER_FORWARD(int, ResumeChannel, -1, (int channel), ResumeChannel(channel))
VYR_PLAYER_FORWARD(int, HaltChannel, -1, (int channel), HaltChannel(channel))
VYR_PLAYER_FORWARD(int, ReserveChannels, -1, (int count), ReserveChannels(count))
VYR_PLAYER_FORWARD(int, FindFreeChannel, -1, (int start), FindFreeChannel(start))
VYR_PLAYER_FORWARD(int, SeekChannel, -1, (int channel, int ms), SeekChannel(channel, ms))
VYR_PLAYER_FORWARD(int, RewindChannel, -1, (int channel), RewindChannel(channel))
VYR_PLAYER_FORWARD(int, IsChannelActive, -1, (int channel), IsChannelActive(channel))
VYR_PLAYER_FORWARD(int, IsChannelPlaying, -1, (int channel), IsChannelPlaying(channel))
VYR_PLAYER_FORWARD(int, IsChannelPaused, -1, (int channel), IsChannelPaused(channel))
VYR_PLAYER_FORWARD(int, CountFreeChannels, -1, (), CountFreeChannels(false))
VYR_PLAYER_FORWARD(int, CountUnreservedFreeChannels, -1, (), CountFreeChannels(true))
VYR_PLAYER_FORWARD(int, CountUsedChannels, -1, (), CountUsedChannels(false))
VYR_PLAYER_FORWARD(int, CountUnreservedUsedChannels, -1, (), CountUsedChannels(true))
VYR_PLAYER_FORWARD(int, CountTotalChannels, -1, (), AllocateChannels(-1))
VYR_PLAYER_FORWARD(int, CountReservedChannels, -1, (), ReserveChannels(-1))
VYR_PLAYER_FORWARD(int, StopWithDelay, -1, (int channel, int ms), ExpireChannel(channel, ms))
VYR_PLAYER_FORWARD(int, FadeOutChannel, -1, (int channel, int ms), FadeOutChannel(channel, ms))
VYR_PLAYER_FORWARD(int, FadeChannel, -1, (int channel, int ms, float volume), FadeChannel(channel, ms, volume))
VYR_PLAYER_FORWARD(bool, SetVolume, false, (int channel, float volume), SetVolume(channel, volume))
VYR_PLAYER_FORWARD(float, GetVolume, -1.0f, (int channel), GetVolume(channel))
VYR_PLAYER_FORWARD(bool, SetMaxVolume, false, (int channel, float volume), SetMaxVolume(channel, volume))
VYR_PLAYER_FORWARD(float, GetMaxVolume, -1.0f, (int channel), GetMaxVolume(channel))
VYR_PLAYER_FORWARD(bool, SetMinVolume, false, (int channel, float volume), SetMinVolume(channel, volume))
VYR_PLAYER_FORWARD(float, GetMinVolume, -1.0f, (int channel), GetMinVolume(channel))

#undef VYR_PLAYER_FORWARD

unsigned PlatformOpenALPlayer::GetSourceFromChannel(int channel)
{
	// Source 0 stands for no source, which GetChannelFromSource in turn answers with -1. Only
	// negative channels are refused here; the upper bound is left to the kit.
	return channel >= 0 && EnsureInitialized() ? fMixer->GetSource(channel) : 0;
}

int PlatformOpenALPlayer::GetChannelFromSource(unsigned source)
{
	return source != 0 && EnsureInitialized() ? fMixer->GetChannel(source) : -1;
}

int PlatformOpenALPlayer::IsSourceActive(unsigned source)
{
	int channel = GetChannelFromSource(source);
	// An unknown source gives -1 here, so a negative channel is not passed on to the kit.
	return channel < 0 ? -1 : IsChannelActive(channel);
}

int PlatformOpenALPlayer::IsSourcePlaying(unsigned source)
{
	int channel = GetChannelFromSource(source);
	return channel < 0 ? -1 : IsChannelPlaying(channel);
}

int PlatformOpenALPlayer::IsSourcePaused(unsigned source)
{
	int channel = GetChannelFromSource(source);
	return channel < 0 ? -1 : IsChannelPaused(channel);
}

int PlatformOpenALPlayer::GetDuration(void* data)
{
	// Null is tested first so that it does not open the kit; the handle test then guards the kit
	// from stale pointers.
	return data && EnsureInitialized() && IsValidHandle(data) ? fMixer->GetDurationMs(data) : -1;
}

bool PlatformOpenALPlayer::RewindData(void* data)
{
	return EnsureInitialized() && IsValidHandle(data) && fMixer->RewindSound(data);
}

bool PlatformOpenALPlayer::SeekData(void* data, int ms)
{
	return EnsureInitialized() && IsValidHandle(data) && fMixer->SeekSound(data, ms);
}

bool PlatformOpenALPlayer::SetMasterVolume(float volume)
{
	if (!EnsureInitialized())
	{
		return false;
	}
	// A volume of 0 is replaced by the smallest normal float; 0.5 passes unchanged.
	return fMixer->SetMasterVolume(volume == 0.0f ? kSilentMaster : volume);
}

float PlatformOpenALPlayer::GetMasterVolume()
{
	if (!EnsureInitialized())
	{
		return -1.0f;
	}
	float volume = fMixer->GetMasterVolume();
	// Undoes the replacement made by SetMasterVolume, so a caller who set 0 reads back 0. The
	// comparison is exact and relies on getting the same float back.
	return volume == kSilentMaster ? 0.0f : volume;
}

void PlatformOpenALPlayer::Suspend()
{
	BeginInterruption();
	fSuspended = true;
}

void PlatformOpenALPlayer::Resume()
{
	// Without a Suspend before it, this does nothing, so an interruption begun directly through
	// BeginInterruption is not ended here.
	if (fSuspended)
	{
		EndInterruption();
		fSuspended = false;
	}
}

bool PlatformOpenALPlayer::IsSuspended() const
{
	return fSuspended;
}

void PlatformOpenALPlayer::BeginInterruption()
{
	// A second call must stop here: the channels are already paused, and a new pass would
	// overwrite the saved states that EndInterruption needs to resume them.
	if (!fInitialized || fMixer->IsInInterruption())
	{
		return;
	}
	MAudioMixer* kit = fMixer;
	for (int i = 0; i < kChannelCount; ++i)
	{
		fSavedStates[i] = kit->IsChannelPlaying(i);
		// Only channels that report 1 are paused and later resumed. If channel 3 was playing and
		// the game had paused channel 5, EndInterruption restarts 3 and leaves 5 alone.
		if (fSavedStates[i] == 1)
		{
			kit->PauseChannel(i);
		}
	}
	// Lets the pauses reach the device before it stops.
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	kit->BeginInterruption();
	PlatformAudioSessionManager::GetInstance()->SetAudioSessionActive(false);
}

// Undoes BeginInterruption in reverse order: the session first, then the kit, then the channels.
void PlatformOpenALPlayer::EndInterruption()
{
	if (!fInitialized)
	{
		return;
	}
	PlatformAudioSessionManager* session = PlatformAudioSessionManager::GetInstance();
	// On this early return the saved states are kept and the kit is not told that the interruption
	// ended, so a later call can still resume the channels. With the setting off, a failed
	// activation is ignored and the resume goes on.
	if (!session->SetAudioSessionActive(true) && DeactivatesOnFailedResume())
	{
		session->SetAudioSessionActive(false);
		return;
	}
	MAudioMixer* kit = fMixer;
	kit->EndInterruption();
	for (int i = 0; i < kChannelCount; ++i)
	{
		if (fSavedStates[i] == 1)
		{
			kit->ResumeChannel(i);
		}
		// Cleared so that another EndInterruption without a new BeginInterruption resumes nothing.
		fSavedStates[i] = 0;
	}
}

bool PlatformOpenALPlayer::IsInInterruption() const
{
	return fInitialized && fMixer->IsInInterruption();
}

void PlatformOpenALPlayer::SetDeactivateOnFailedResume(bool deactivate)
{
	fDeactivateOnFailedResume = deactivate;
}

bool PlatformOpenALPlayer::DeactivatesOnFailedResume() const
{
	return fDeactivateOnFailedResume;
}

} // namespace Vyr

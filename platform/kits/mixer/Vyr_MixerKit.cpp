// The kit in three parts: the device and its users (Init, Quit, the update thread), the
// per-channel state and its update pass (fades, time limits, finished channels), and the
// channel operations, each under the one lock. Finished channels are collected under the
// lock and reported after it is released, so a callback never runs inside the kit.
#include "kits/mixer/Vyr_MixerKit.h"

#include "kits/mixer/Vyr_MixerVoice.h"

#include "Core/Vyr_Log.h"

#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace Vyr
{

namespace
{

// kFadeIn and kFadeOut move a channel's factor, while kFadeTo moves its volume itself, so a
// finished kFadeTo leaves a lasting new volume. A channel has room for one fade at a time, and a
// later one replaces the earlier.
enum FadeKind
{
	kNoFade,
	kFadeIn,
	kFadeOut,
	kFadeTo,
};

// The gain the source gets is volume times factor: a volume of 0.8 halfway through a fade-in plays
// at 0.4. Times are milliseconds on the clock of State::Now, and -1 in expireAt or pausedAt means
// not set.
struct Channel
{
	// Owned through this raw pointer, as the vector copies Channel values freely; AllocateChannels
	// and Quit delete it.
	MixerVoice* voice = nullptr;
	float volume = 1.0f;
	// The fade-in and fade-out factor on top of the volume.
	float factor = 1.0f;
	float minVolume = 0.0f;
	float maxVolume = 1.0f;
	int64_t expireAt = -1;
	// Passed on as the natural flag when the limit strikes: true for a duration given at the start
	// of play, false for one set by ExpireChannel.
	bool expireIsNatural = false;
	FadeKind fade = kNoFade;
	int64_t fadeStart = 0;
	int64_t fadeMs = 0;
	float fadeFrom = 0.0f;
	float fadeTo = 0.0f;
	int64_t pausedAt = -1;
};

// What a finished callback needs, copied when the sound ends, because the channel may be playing
// something else or be gone by the time the callback runs.
struct Finished
{
	int channel;
	ALuint source;
	MixerSound* sound;
	bool natural;
	MixerVoice* voice; // set for a platform voice instead of a channel
};

struct ExtraVoice
{
	MixerVoice* voice;
	MixerKit::VoiceCallback callback;
	void* userData;
};

// Update passes run this often on a real device.
constexpr auto kUpdateInterval = std::chrono::milliseconds(5);
// Loopback renders are cut into slices of 1/50 s with an update pass before each.
constexpr int kSlicesPerSecond = 50;
constexpr int kMaxPending = 256;

bool sUseLoopback = false;
MixerKit* sKit = nullptr;
// Init calls not yet matched by a Quit; the device closes when this falls to zero.
int sUsers = 0;

} // namespace

struct MixerKit::State
{
	ALCdevice* device = nullptr;
	ALCcontext* context = nullptr;
	// Rendered only when Render asks.
	bool loopback = false;
	// Without a sound device: a loopback device that the update thread renders in real time and
	// throws away, so that sounds play and finish as they would on a device.
	bool silent = false;
	int frequency = 0;
	LPALCRENDERSAMPLESSOFT render = nullptr;
	LPALCDEVICEPAUSESOFT pauseDevice = nullptr;
	LPALCDEVICERESUMESOFT resumeDevice = nullptr;

	std::recursive_mutex lock;
	// A recursive mutex does not tell how deep it is held, so the depth is counted here, and
	// changed while holding the lock. Unlock needs it to recognise the outermost release.
	int lockDepth = 0;
	std::vector<Channel> channels;
	int reserved = 0;
	std::vector<ExtraVoice> voices;
	// Owns every sound loaded and not yet freed. Callers' pointers are looked up here before use,
	// so one that is not in the set is refused without being dereferenced.
	std::unordered_set<MixerSound*> sounds;
	FinishedCallback callback = nullptr;
	void* userData = nullptr;

	std::thread thread;
	std::atomic<bool> quit{false};
	std::chrono::steady_clock::time_point start;
	// The clock of the loopback and silent devices: it moves with the audio produced, so time
	// limits and fades keep step with the samples whatever the pace of rendering.
	int64_t renderedFrames = 0;

	// Filled under the lock and emptied by the outermost Unlock; it holds at most kMaxPending
	// records between two such releases.
	Finished pending[kMaxPending];
	int pendingCount = 0;

	int64_t Now() const
	{
		if (loopback || silent)
		{
			// Multiplying before dividing keeps the milliseconds: at 48000 Hz, 72000 frames give
			// 1500, where dividing first would give 1000.
			return renderedFrames * 1000 / frequency;
		}
		return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
			.count();
	}

	bool IsChannel(int channel) const { return channel >= 0 && channel < int(channels.size()); }

	void Apply(Channel& c)
	{
		c.voice->SetGain(c.volume * c.factor);
	}

	void AddPending(const Finished& finished)
	{
		if (pendingCount < kMaxPending)
		{
			pending[pendingCount++] = finished;
		}
	}

	// Stops a channel that has a sound and queues its finished record; an idle channel is left
	// alone and reports nothing. The caller must hold the lock, as the callback waits for the
	// outermost Unlock.
	void Halt(int index, bool natural)
	{
		Channel& c = channels[size_t(index)];
		// Read before Stop, so that the record names the sound whatever Stop does to the voice.
		MixerSound* sound = c.voice->GetSound();
		if (!sound)
		{
			return;
		}
		c.voice->Stop();
		// After Stop, because Reset puts the factor back to 1: the other way round, the end of a
		// fade-out would sound at full volume for a moment.
		Reset(c);
		AddPending({index, c.voice->GetSource(), sound, natural, nullptr});
	}

	void Reset(Channel& c)
	{
		c.factor = 1.0f;
		c.expireAt = -1;
		c.pausedAt = -1;
		// A volume fade belongs to the channel rather than to the sound, so it is not cancelled
		// here; FadeInChannelTimed drops it when the channel next starts.
		if (c.fade != kFadeTo)
		{
			c.fade = kNoFade;
		}
		Apply(c);
	}

	// One step of the clock for every channel and extra voice, run under the lock by the update
	// thread or before each rendered slice. The order matters: a sound that ended by itself is
	// reported as natural even when its time limit falls in the same pass.
	void UpdatePass()
	{
		int64_t now = Now();
		for (size_t i = 0; i < channels.size(); ++i)
		{
			Channel& c = channels[i];
			MixerSound* sound = c.voice->GetSound();
			if (!sound)
			{
				continue;
			}
			// True when the voice has played to its end, which makes the finish natural. It is
			// asked even of a paused voice, before the pause check below.
			if (c.voice->Update())
			{
				Reset(c);
				AddPending({int(i), c.voice->GetSource(), sound, true, nullptr});
				continue;
			}
			// Limits and fades stand still during a pause; ResumeChannel then shifts their times
			// by its length.
			if (c.voice->IsPaused())
			{
				continue;
			}
			if (c.expireAt >= 0 && now >= c.expireAt)
			{
				Halt(int(i), c.expireIsNatural);
				continue;
			}
			if (c.fade != kNoFade)
			{
				// A fade from 0 to 1 over 200 ms begun at 1000 gives t = 0.25 at 1050, so the
				// value is 0.25. A length of 0 counts as complete at once, which also avoids
				// dividing by zero.
				float t = c.fadeMs > 0 ? float(now - c.fadeStart) / float(c.fadeMs) : 1.0f;
				// A pass that comes late would give t above 1 and overshoot the target; clamped,
				// the last step lands on fadeTo.
				t = std::clamp(t, 0.0f, 1.0f);
				float value = c.fadeFrom + (c.fadeTo - c.fadeFrom) * t;
				// Kept because the fade is cleared below, before the test whether a fade-out has
				// to stop the channel.
				FadeKind kind = c.fade;
				(kind == kFadeTo ? c.volume : c.factor) = value;
				if (t >= 1.0f)
				{
					c.fade = kNoFade;
				}
				Apply(c);
				// A fade-out ends in silence and then stops the sound, reported as not natural;
				// the other kinds let it play on.
				if (t >= 1.0f && kind == kFadeOut)
				{
					Halt(int(i), false);
				}
			}
		}
		for (ExtraVoice& extra : voices)
		{
			if (extra.voice->Update())
			{
				// Channel -1 and a null sound mark a record for a voice outside the channels;
				// Unlock tells the two apart by the voice field.
				AddPending({-1, extra.voice->GetSource(), nullptr, true, extra.voice});
			}
		}
	}

	// Grows the list to count channels and does not shrink it. When a voice cannot be made, the
	// channels added so far stay and the result is false.
	bool AddChannels(int count)
	{
		while (int(channels.size()) < count)
		{
			Channel c;
			c.voice = new MixerVoice();
			if (!c.voice->IsValid())
			{
				delete c.voice;
				return false;
			}
			channels.push_back(c);
		}
		return true;
	}
};

void MixerKit::UseLoopbackDevice(bool loopback)
{
	// Read by the Init that opens the device, so it has no effect on a kit already running.
	sUseLoopback = loopback;
}

MixerKit* MixerKit::Get()
{
	return sKit;
}

MixerKit* MixerKit::Init(int frequency, int channels)
{
	if (sKit)
	{
		// A further Init shares the running kit: the channel count can grow but not shrink, and
		// the frequency asked for is ignored. Each such call needs its own Quit.
		sKit->WithLock([channels]()
			{ sKit->fState->AddChannels(channels); });
		++sUsers;
		return sKit;
	}
	State* state = new State();
	state->loopback = sUseLoopback;
	ALCint rate = frequency > 0 ? frequency : 44100;
	// Asks for 64 sources beyond the channels, which leaves room for the voices made by
	// CreateVoice.
	ALCint sources = std::max(channels, 0) + 64;
	if (!state->loopback)
	{
		state->device = alcOpenDevice(nullptr);
		// No device is not yet a failure: the kit falls back to a loopback device, rendered by its
		// own thread.
		state->silent = state->device == nullptr;
	}
	if (state->loopback || state->silent)
	{
		// Looked up without a device, since none is open yet. If either function is absent the
		// device stays null, and Init fails below with nullptr.
		auto openLoopback = LPALCLOOPBACKOPENDEVICESOFT(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
		state->render = LPALCRENDERSAMPLESSOFT(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
		state->device = openLoopback && state->render ? openLoopback(nullptr) : nullptr;
	}
	if (state->device)
	{
		// Levels stay linear and exact: float samples (no dither), no head-related filters, no limiter.
		ALCint loopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
			ALC_FLOAT_SOFT, ALC_FREQUENCY, rate, ALC_MONO_SOURCES, sources, ALC_HRTF_SOFT, ALC_FALSE,
			ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
		ALCint deviceAttributes[] = {ALC_MONO_SOURCES, sources, ALC_FREQUENCY, rate, 0};
		if (frequency <= 0)
		{
			// A zero in place of ALC_FREQUENCY ends the attribute list there, so the device keeps
			// its own rate.
			deviceAttributes[2] = 0;
		}
		state->context = alcCreateContext(
			state->device, state->loopback || state->silent ? loopbackAttributes : deviceAttributes);
	}
	if (!state->context || !alcMakeContextCurrent(state->context))
	{
		if (state->context)
		{
			alcDestroyContext(state->context);
		}
		if (state->device)
		{
			alcCloseDevice(state->device);
		}
		delete state;
		return nullptr;
	}
	// The device may run at another rate than the one asked for; the clock and the slice size must
	// use the real one.
	alcGetIntegerv(state->device, ALC_FREQUENCY, 1, &rate);
	state->frequency = rate > 0 ? rate : 44100;
	state->pauseDevice = LPALCDEVICEPAUSESOFT(alcGetProcAddress(state->device, "alcDevicePauseSOFT"));
	state->resumeDevice = LPALCDEVICERESUMESOFT(alcGetProcAddress(state->device, "alcDeviceResumeSOFT"));
	state->start = std::chrono::steady_clock::now();
	sKit = new MixerKit(state);
	// The kit and its user count are set before the channels are made, so that Quit can undo
	// everything if a voice fails.
	sUsers = 1;
	if (!state->AddChannels(channels))
	{
		Quit();
		return nullptr;
	}
	// A thread is started last, when the channels exist and sKit is set, as its loop uses both. A
	// loopback kit gets none: its owner drives it through Render.
	if (state->silent)
	{
		Vyr_Log("WARNING: no sound device could be opened: sounds play on a silent output");
		state->thread = std::thread(&MixerKit::RenderSilently, sKit);
	}
	else if (!state->loopback)
	{
		state->thread = std::thread([state]()
			{
            while (!state->quit.load(std::memory_order_acquire)) {
                std::this_thread::sleep_for(kUpdateInterval);
                sKit->WithLock([state]() { state->UpdatePass(); });
            } });
	}
	return sKit;
}

void MixerKit::Quit()
{
	// Extra calls and calls before Init do nothing; with several users only the last Quit goes on
	// to close the device.
	if (!sKit || --sUsers > 0)
	{
		return;
	}
	State* state = sKit->fState;
	state->quit.store(true, std::memory_order_release);
	// Joined before anything is deleted, because the loop works on the state and the kit up to its
	// last pass.
	if (state->thread.joinable())
	{
		state->thread.join();
	}
	// Voices go before the sounds they may be playing, and both before the context, while OpenAL
	// calls still have one to act on.
	for (Channel& c : state->channels)
	{
		delete c.voice;
	}
	for (ExtraVoice& extra : state->voices)
	{
		delete extra.voice;
	}
	for (MixerSound* sound : state->sounds)
	{
		delete sound;
	}
	alcMakeContextCurrent(nullptr);
	alcDestroyContext(state->context);
	alcCloseDevice(state->device);
	delete sKit;
	sKit = nullptr;
	delete state;
}

MixerKit::MixerKit(State* state) :
	fState(state),
	fLastError(""),
	fInInterruption(false)
{
}

MixerKit::~MixerKit() = default;

void MixerKit::Lock()
{
	fState->lock.lock();
	++fState->lockDepth;
}

void MixerKit::Unlock()
{
	// An inner release, such as FindFreeChannel called from FadeInChannelTimed, leaves the
	// finished records for the outermost one; otherwise callbacks would run with the lock still
	// held.
	if (--fState->lockDepth > 0)
	{
		fState->lock.unlock();
		return;
	}
	// The outermost unlock hands over what finished; callbacks run outside the lock.
	Finished finished[kMaxPending];
	int count = fState->pendingCount;
	// Copied to the stack and the count cleared before the lock goes, so a callback may call the
	// kit again and queue new records without disturbing this round.
	std::copy(fState->pending, fState->pending + count, finished);
	fState->pendingCount = 0;
	std::vector<ExtraVoice>& voices = fState->voices;
	FinishedCallback callback = fState->callback;
	void* userData = fState->userData;
	ExtraVoice handlers[kMaxPending];
	for (int i = 0; i < count; ++i)
	{
		if (finished[i].voice)
		{
			// The handler is looked up while the lock still guards the list. A voice destroyed
			// since its record was queued is not found, and gets an empty handler that is skipped
			// below.
			auto found = std::find_if(voices.begin(), voices.end(),
				[&](const ExtraVoice& extra)
				{ return extra.voice == finished[i].voice; });
			handlers[i] = found != voices.end() ? *found : ExtraVoice{nullptr, nullptr, nullptr};
		}
	}
	fState->lock.unlock();
	for (int i = 0; i < count; ++i)
	{
		if (!finished[i].voice)
		{
			if (callback)
			{
				callback(finished[i].channel, finished[i].source, finished[i].sound, finished[i].natural, userData);
			}
		}
		else if (handlers[i].callback)
		{
			handlers[i].callback(*handlers[i].voice, handlers[i].userData);
		}
	}
}

void MixerKit::SetFinishedCallback(FinishedCallback callback, void* userData)
{
	WithLock([&]()
		{
        fState->callback = callback;
        fState->userData = userData; });
}

MixerSound* MixerKit::LoadSound(const char* path)
{
	return WithLock([&]() -> MixerSound*
		{
        MixerSound* sound = path ? MixerSound::LoadWhole(path, fLastError) : nullptr;
        if (sound) {
            fState->sounds.insert(sound);
        }
        return sound; });
}

MixerSound* MixerKit::LoadStream(const char* path, const MixerSound::StreamParameters& parameters)
{
	MixerSound::StreamParameters bounded = parameters;
	bounded.maxQueueBuffers = std::clamp(bounded.maxQueueBuffers, 2, 64);
	// Bounded by the limit already clamped on the line above, so that order has to stay: 100 queue
	// buffers become 64, and 80 startup buffers then become 64 too.
	bounded.startupBuffers = std::clamp(bounded.startupBuffers, 1, bounded.maxQueueBuffers);
	bounded.buffersPerUpdate = std::clamp(bounded.buffersPerUpdate, 1, bounded.maxQueueBuffers);
	return WithLock([&]() -> MixerSound*
		{
        MixerSound* sound = path ? MixerSound::LoadStream(path, bounded, fLastError) : nullptr;
        if (sound) {
            fState->sounds.insert(sound);
        }
        return sound; });
}

void MixerKit::FreeSound(MixerSound* sound)
{
	WithLock([&]()
		{
        // Erasing first doubles as the check: null, a foreign pointer or a sound already freed is
        // not in the set, and nothing happens.
        if (fState->sounds.erase(sound) == 0) {
            return;
        }
        // Whatever plays the sound must stop before it is deleted. Channels report the halt as not
        // natural, whereas extra voices are stopped without a report.
        for (size_t i = 0; i < fState->channels.size(); ++i) {
            if (fState->channels[i].voice->GetSound() == sound) {
                fState->Halt(int(i), false);
            }
        }
        for (ExtraVoice& extra : fState->voices) {
            if (extra.voice->GetSound() == sound) {
                extra.voice->Stop();
            }
        }
        delete sound; });
}

int MixerKit::PlayChannelTimed(int channel, MixerSound* sound, int loops, int durationMs)
{
	return FadeInChannelTimed(channel, sound, loops, 0, durationMs);
}

// Starts the sound and returns its channel, or -1 when the sound is unknown, no channel is free or
// the voice does not start. With -1 it picks a free unreserved channel; a busy channel is refused,
// not interrupted.
int MixerKit::FadeInChannelTimed(int channel, MixerSound* sound, int loops, int fadeMs, int durationMs)
{
	return WithLock([&]() -> int
		{
        State& s = *fState;
        if (!sound || s.sounds.count(sound) == 0) {
            return -1;
        }
        if (channel == -1) {
            channel = FindFreeChannel(-1);
        }
        if (!s.IsChannel(channel) || s.channels[size_t(channel)].voice->IsActive()) {
            return -1;
        }
        Channel& c = s.channels[size_t(channel)];
        s.Reset(c);
        // Reset spares a volume fade, so one left from the previous sound is dropped here. The
        // volume stays at the value it had reached.
        if (c.fade == kFadeTo) {
            c.fade = kNoFade;
        }
        if (fadeMs > 0) {
            c.factor = 0.0f;
            c.fade = kFadeIn;
            c.fadeStart = s.Now();
            c.fadeMs = fadeMs;
            c.fadeFrom = 0.0f;
            c.fadeTo = 1.0f;
        }
        // The gain is set before Start so that a fade-in begins silent; set afterwards, the first
        // samples could be heard at full volume.
        s.Apply(c);
        if (!c.voice->Start(sound, loops)) {
            // Undoes the prepared fade-in, so that the idle channel is not left with a factor of
            // 0.
            s.Reset(c);
            return -1;
        }
        // A negative duration means no limit. Zero is a limit, reached at the next update pass.
        if (durationMs >= 0) {
            c.expireAt = s.Now() + durationMs;
            c.expireIsNatural = true;
        }
        return channel; });
}

namespace
{

// Runs operation on the channel, or on every channel for -1; the number it was true for, or
// -1 for a channel that does not exist.
template <typename State, typename Operation>
int ForChannels(State& s, int channel, Operation operation)
{
	if (channel != -1 && !s.IsChannel(channel))
	{
		return -1;
	}
	// For -1 the range covers all channels, and with none allocated the result is 0; for channel 3
	// it is 3 up to but not including 4.
	int first = channel == -1 ? 0 : channel;
	int last = channel == -1 ? int(s.channels.size()) : channel + 1;
	int count = 0;
	for (int i = first; i < last; ++i)
	{
		count += operation(i, s.channels[size_t(i)]) ? 1 : 0;
	}
	return count;
}

} // namespace

int MixerKit::HaltChannel(int channel)
{
	return WithLock([&]()
		{ return ForChannels(*fState, channel, [&](int i, Channel& c)
			  {
            if (!c.voice->IsActive()) {
                return false;
            }
            fState->Halt(i, false);
            return true; }); });
}

int MixerKit::PauseChannel(int channel)
{
	return WithLock([&]()
		{
        int64_t now = fState->Now();
        return ForChannels(*fState, channel, [&](int, Channel& c) {
            if (!c.voice->Pause()) {
                return false;
            }
            c.pausedAt = now;
            return true;
        }); });
}

int MixerKit::ResumeChannel(int channel)
{
	return WithLock([&]()
		{
        int64_t now = fState->Now();
        return ForChannels(*fState, channel, [&](int, Channel& c) {
            if (!c.voice->Resume()) {
                return false;
            }
            // Time limits and fades do not run while paused.
            if (c.pausedAt >= 0) {
                // Paused at 1000 and resumed at 1600, a limit due at 1500 moves to 2100: the 500
                // ms that were left are left still.
                int64_t paused = now - c.pausedAt;
                c.expireAt = c.expireAt >= 0 ? c.expireAt + paused : -1;
                c.fadeStart += paused;
                c.pausedAt = -1;
            }
            return true;
        }); });
}

int MixerKit::ExpireChannel(int channel, int ms)
{
	return WithLock([&]()
		{
        int64_t now = fState->Now();
        return ForChannels(*fState, channel, [&](int, Channel& c) {
            if (!c.voice->IsActive()) {
                return false;
            }
            // Replaces any limit the channel had, and a negative ms removes it. The test comes
            // with the update passes, so the stop falls on the first pass at or after the limit.
            c.expireAt = ms < 0 ? -1 : now + ms;
            c.expireIsNatural = false;
            return true;
        }); });
}

int MixerKit::FadeOutChannel(int channel, int ms)
{
	return WithLock([&]()
		{
        int64_t now = fState->Now();
        return ForChannels(*fState, channel, [&](int i, Channel& c) {
            if (!c.voice->IsActive()) {
                return false;
            }
            // With no time to fade the channel stops within this call, and its report goes out at
            // the outermost unlock.
            if (ms <= 0) {
                fState->Halt(i, false);
                return true;
            }
            c.fade = kFadeOut;
            c.fadeStart = now;
            c.fadeMs = ms;
            // Starts from the present factor, so a fade-out that cuts into a fade-in at 0.4 goes
            // down from 0.4 without a jump.
            c.fadeFrom = c.factor;
            c.fadeTo = 0.0f;
            return true;
        }); });
}

int MixerKit::FadeChannel(int channel, int ms, float volume)
{
	if (volume < 0.0f)
	{
		return -1;
	}
	return WithLock([&]()
		{
        int64_t now = fState->Now();
        return ForChannels(*fState, channel, [&](int, Channel& c) {
            if (!c.voice->IsActive()) {
                return false;
            }
            // A fade in progress is finished where it stands.
            if (c.fade == kFadeIn || c.fade == kFadeOut) {
                c.factor = c.fade == kFadeIn ? 1.0f : c.factor;
            }
            c.fade = kFadeTo;
            c.fadeStart = now;
            c.fadeMs = ms > 0 ? ms : 0;
            // Fades the volume from where it stands, in either direction. From 1.0 to 0.5 over
            // 1000 ms it is at 0.75 after 500 ms, and the sound plays on at 0.5 afterwards.
            c.fadeFrom = c.volume;
            c.fadeTo = volume;
            return true;
        }); });
}

int MixerKit::RewindChannel(int channel)
{
	return WithLock([&]()
		{ return ForChannels(*fState, channel, [](int, Channel& c)
			  { return c.voice->Rewind(); }); });
}

int MixerKit::SeekChannel(int channel, int ms)
{
	return WithLock([&]()
		{ return ForChannels(*fState, channel, [&](int, Channel& c)
			  { return c.voice->SeekToMs(ms); }); });
}

bool MixerKit::RewindSound(MixerSound* sound)
{
	return SeekSound(sound, 0);
}

bool MixerKit::SeekSound(MixerSound* sound, int ms)
{
	return WithLock([&]()
		{
        if (fState->sounds.count(sound) == 0) {
            return false;
        }
        bool moved = false;
        bool playing = false;
        for (Channel& c : fState->channels) {
            if (c.voice->GetSound() == sound) {
                playing = true;
                // SeekToMs stands first so that it runs for every channel playing the sound; after
                // `moved ||` it would be skipped once one had succeeded.
                moved = c.voice->SeekToMs(ms) || moved;
            }
        }
        // A stream that is not playing starts from its beginning anyway.
        return playing ? moved : (sound->IsPredecoded() ? ms >= 0 && ms <= sound->GetDurationMs() : ms >= 0); });
}

int MixerKit::ReserveChannels(int count)
{
	return WithLock([&]()
		{
        // A negative count only asks for the present number. Reserved channels are the lowest
        // ones, which FindFreeChannel passes over when given a negative start.
        if (count >= 0) {
            fState->reserved = std::min(count, int(fState->channels.size()));
        }
        return fState->reserved; });
}

int MixerKit::AllocateChannels(int count)
{
	return WithLock([&]()
		{
        State& s = *fState;
        if (count < 0) {
            return int(s.channels.size());
        }
        // Shrinks from the end, so the remaining channels keep their numbers. Halting first lets a
        // sound that was playing still be reported, under the number of a channel that no longer
        // exists.
        while (int(s.channels.size()) > count) {
            s.Halt(int(s.channels.size()) - 1, false);
            delete s.channels.back().voice;
            s.channels.pop_back();
        }
        s.AddChannels(count);
        // The reservation must not exceed the channels left: 8 reserved of 16 becomes 4 after
        // shrinking to 4.
        s.reserved = std::min(s.reserved, int(s.channels.size()));
        return int(s.channels.size()); });
}

int MixerKit::FindFreeChannel(int start)
{
	return WithLock([&]()
		{
        State& s = *fState;
        // With 4 channels reserved, a start of -1 searches from channel 4, while a start of 0 may
        // return a reserved one.
        for (int i = start < 0 ? s.reserved : start; i < int(s.channels.size()); ++i) {
            if (!s.channels[size_t(i)].voice->IsActive()) {
                return i;
            }
        }
        return -1; });
}

ALuint MixerKit::GetSource(int channel)
{
	return WithLock([&]() -> ALuint
		{ return fState->IsChannel(channel) ? fState->channels[size_t(channel)].voice->GetSource() : 0; });
}

int MixerKit::GetChannel(ALuint source)
{
	return WithLock([&]()
		{
        // Source 0 is what GetSource gives for a channel that does not exist, so it matches none.
        for (size_t i = 0; source != 0 && i < fState->channels.size(); ++i) {
            if (fState->channels[i].voice->GetSource() == source) {
                return int(i);
            }
        }
        return -1; });
}

// The three state queries return 0 or 1 for one channel and a count for -1. A channel that does
// not exist gives -1, which is also true in a condition.
int MixerKit::IsChannelActive(int channel)
{
	return WithLock([&]()
		{ return ForChannels(*fState, channel, [](int, Channel& c)
			  { return c.voice->IsActive(); }); });
}

int MixerKit::IsChannelPlaying(int channel)
{
	return WithLock([&]()
		{ return ForChannels(*fState, channel, [](int, Channel& c)
			  { return c.voice->IsPlaying(); }); });
}

int MixerKit::IsChannelPaused(int channel)
{
	return WithLock([&]()
		{ return ForChannels(*fState, channel, [](int, Channel& c)
			  { return c.voice->IsPaused(); }); });
}

int MixerKit::CountFreeChannels(bool unreservedOnly)
{
	return WithLock([&]()
		{
        int count = 0;
        for (size_t i = unreservedOnly ? size_t(fState->reserved) : 0; i < fState->channels.size(); ++i) {
            count += fState->channels[i].voice->IsActive() ? 0 : 1;
        }
        return count; });
}

int MixerKit::CountUsedChannels(bool unreservedOnly)
{
	return WithLock([&]()
		{
        int count = 0;
        for (size_t i = unreservedOnly ? size_t(fState->reserved) : 0; i < fState->channels.size(); ++i) {
            count += fState->channels[i].voice->IsActive() ? 1 : 0;
        }
        return count; });
}

namespace
{

// The average over all channels for -1; -1 for a channel that does not exist.
template <typename State, typename Field>
float ReadChannels(State& s, int channel, Field field)
{
	if (channel == -1)
	{
		if (s.channels.empty())
		{
			return 0.0f;
		}
		float sum = 0.0f;
		for (Channel& c : s.channels)
		{
			sum += field(c);
		}
		// Volumes of 1.0 and 0.5 read as 0.75 for channel -1. An empty list was answered with 0
		// above, as there is nothing to divide by.
		return sum / float(s.channels.size());
	}
	return s.IsChannel(channel) ? field(s.channels[size_t(channel)]) : -1.0f;
}

} // namespace

bool MixerKit::SetVolume(int channel, float volume)
{
	// Written as a negated comparison so that NaN, for which every comparison is false, is refused
	// along with negative values.
	if (!(volume >= 0.0f))
	{
		return false;
	}
	return WithLock([&]()
		{ return ForChannels(*fState, channel, [&](int, Channel& c)
					 {
            // A running volume fade would overwrite the new volume at the next pass, so it is
            // cancelled. Fade-ins and fade-outs act on the factor and carry on.
            if (c.fade == kFadeTo) {
                c.fade = kNoFade;
            }
            c.volume = volume;
            fState->Apply(c);
            return true; }) > 0; });
}

float MixerKit::GetVolume(int channel)
{
	return WithLock([&]()
		{ return ReadChannels(*fState, channel, [](Channel& c)
			  { return c.volume; }); });
}

bool MixerKit::SetMinVolume(int channel, float volume)
{
	if (!(volume >= 0.0f && volume <= 1.0f))
	{
		return false;
	}
	return WithLock([&]()
		{ return ForChannels(*fState, channel, [&](int, Channel& c)
					 {
            c.minVolume = volume;
            // Set on the source itself, so that OpenAL bounds the final gain; volume and factor
            // keep their own values.
            alSourcef(c.voice->GetSource(), AL_MIN_GAIN, volume);
            return true; }) > 0; });
}

float MixerKit::GetMinVolume(int channel)
{
	return WithLock([&]()
		{ return ReadChannels(*fState, channel, [](Channel& c)
			  { return c.minVolume; }); });
}

bool MixerKit::SetMaxVolume(int channel, float volume)
{
	if (!(volume >= 0.0f && volume <= 1.0f))
	{
		return false;
	}
	return WithLock([&]()
		{ return ForChannels(*fState, channel, [&](int, Channel& c)
					 {
            c.maxVolume = volume;
            alSourcef(c.voice->GetSource(), AL_MAX_GAIN, volume);
            return true; }) > 0; });
}

float MixerKit::GetMaxVolume(int channel)
{
	return WithLock([&]()
		{ return ReadChannels(*fState, channel, [](Channel& c)
			  { return c.maxVolume; }); });
}

bool MixerKit::SetMasterVolume(float volume)
{
	if (!(volume >= 0.0f))
	{
		return false;
	}
	return WithLock([&]()
		{
        alListenerf(AL_GAIN, volume);
        return alGetError() == AL_NO_ERROR; });
}

float MixerKit::GetMasterVolume()
{
	return WithLock([&]()
		{
        ALfloat gain = 0.0f;
        alGetListenerf(AL_GAIN, &gain);
        return gain; });
}

void MixerKit::BeginInterruption()
{
	WithLock([&]()
		{
        // Interruptions do not nest: a second begin changes nothing, and one end closes them all.
        if (fInInterruption) {
            return;
        }
        fInInterruption = true;
        // Only a real device is paused here. The loopback and silent ones are held by the flag,
        // which RenderSlices checks before each slice.
        if (!fState->loopback && !fState->silent && fState->pauseDevice) {
            fState->pauseDevice(fState->device);
        } });
}

void MixerKit::EndInterruption()
{
	WithLock([&]()
		{
        if (!fInInterruption) {
            return;
        }
        fInInterruption = false;
        if (!fState->loopback && !fState->silent && fState->resumeDevice) {
            fState->resumeDevice(fState->device);
        } });
}

MixerVoice* MixerKit::CreateVoice(VoiceCallback finished, void* userData)
{
	return WithLock([&]() -> MixerVoice*
		{
        MixerVoice* voice = new MixerVoice();
        if (!voice->IsValid()) {
            delete voice;
            return nullptr;
        }
        // The kit keeps ownership of the voice, until DestroyVoice or the last Quit deletes it.
        fState->voices.push_back({ voice, finished, userData });
        return voice; });
}

void MixerKit::DestroyVoice(MixerVoice* voice)
{
	WithLock([&]()
		{
        auto& voices = fState->voices;
        auto found = std::find_if(voices.begin(), voices.end(), [&](const ExtraVoice& extra) { return extra.voice == voice; });
        // A pointer not made by CreateVoice, or already destroyed, is not found and is left alone.
        if (found != voices.end()) {
            voices.erase(found);
            delete voice;
        } });
}

bool MixerKit::IsLoopback() const
{
	return fState->loopback;
}

int MixerKit::GetFrequency() const
{
	return fState->frequency;
}

bool MixerKit::Render(float* samples, int frames)
{
	// A silent kit is refused too, because its own thread does the rendering and a second caller
	// would advance the clock twice.
	if (!fState->loopback)
	{
		return false;
	}
	RenderSlices(samples, frames);
	return true;
}

void MixerKit::RenderSilently()
{
	// The frames due since the last pass are rendered as often as a device's updates run, at
	// most two slices a pass: a thread kept from running falls behind, as a device's underrun
	// does, rather than crediting a sound started meanwhile with time from before it began. An
	// interruption stops the clock, as a paused device does.
	std::vector<float> samples;
	auto last = std::chrono::steady_clock::now();
	double owed = 0.0;
	while (!fState->quit.load(std::memory_order_acquire))
	{
		std::this_thread::sleep_for(kUpdateInterval);
		const auto now = std::chrono::steady_clock::now();
		const double most = 2.0 * fState->frequency / kSlicesPerSecond;
		// At 48000 Hz a pass after 5 ms owes 240 frames, and the cap is 1920 frames, or 40 ms;
		// after a stall of a second the rest is dropped.
		owed = std::min(most, owed + std::chrono::duration<double>(now - last).count() * fState->frequency);
		last = now;
		const int frames = int(owed);
		// The fraction is carried over: at 44100 Hz, 5 ms are 220.5 frames, so 220 are rendered
		// now and the half counts towards the next pass.
		owed -= frames;
		if (frames > 0)
		{
			// Two floats per frame, as the loopback format is stereo; the samples are then thrown
			// away.
			samples.resize(size_t(frames) * 2);
			RenderSlices(samples.data(), frames);
		}
	}
}

void MixerKit::RenderSlices(float* samples, int frames)
{
	// At 48000 Hz a slice is 960 frames. A request for 2000 renders 960, then the remaining 1040
	// in one go, because only 80 would be left over, less than half a slice.
	const int slice = std::max(1, fState->frequency / kSlicesPerSecond);
	while (frames > 0)
	{
		// A short remainder joins the slice before it: each render call costs the mixer a set-up
		// per source, so slivers are dear.
		int count = frames - slice < slice / 2 ? frames : slice;
		WithLock([&]()
			{
            if (fInInterruption) {
                // A paused device gives silence and its clock stands still.
                std::memset(samples, 0, size_t(count) * 2 * sizeof(float));
                return;
            }
            // Before the render, so that gains and stops due by now already apply to this slice.
            // The lock is released after each slice, so finished callbacks run between slices
            // rather than after the whole request.
            fState->UpdatePass();
            fState->render(fState->device, samples, count);
            fState->renderedFrames += count; });
		samples += size_t(count) * 2;
		frames -= count;
	}
}

} // namespace Vyr

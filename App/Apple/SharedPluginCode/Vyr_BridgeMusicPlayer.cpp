/*
 * Plays one sound file through one mixer voice. Load takes a kit start, a loaded sound and a
 * voice, and the destructor gives all three back. Playback calls run under the kit's lock. When a
 * voice finishes, VoiceFinished posts a job to the main queue, where Callback::Run fetches the
 * listener under the record's own lock and calls it.
 */
#include "Vyr_BridgeMusicPlayer.h"

#include "MainQueue.h"
#include "kits/mixer/Vyr_MixerKit.h"
#include "kits/mixer/Vyr_MixerVoice.h"

#include <algorithm>
#include <mutex>

namespace Vyr
{

struct BridgeMusicPlayer::Callback
{
	std::mutex lock;
	Finished finished;
	// Lets VoiceFinished, which receives only a plain pointer, obtain a weak reference without
	// prolonging the record's life.
	std::weak_ptr<Callback> self;

	// Main queue: the callback may have been cleared since the voice finished.
	void Run()
	{
		Finished copy;
		{
			// The function is copied under the lock and called outside it, so a listener may
			// replace itself or destroy the player without locking this mutex twice.
			std::lock_guard guard(lock);
			copy = finished;
		}
		if (copy)
		{
			copy(true);
		}
	}
};

std::unique_ptr<BridgeMusicPlayer> BridgeMusicPlayer::Load(const std::string& path, std::string& error)
{
	MixerKit* kit = MixerKit::Init(0, 0);
	if (!kit)
	{
		error = "the audio device cannot be opened";
		return nullptr;
	}
	MixerSound* sound = kit->LoadSound(path.c_str());
	if (!sound)
	{
		error = kit->GetLastError() ? kit->GetLastError() : "the file cannot be decoded";
		MixerKit::Quit();
		return nullptr;
	}
	auto callback = std::make_shared<Callback>();
	callback->self = callback;
	// The kit holds a plain pointer to the callback record, which the player keeps alive.
	MixerVoice* voice = kit->CreateVoice(&BridgeMusicPlayer::VoiceFinished, callback.get());
	if (!voice)
	{
		// From here the sound is already loaded, so it is freed before the Quit that matches Init.
		error = "no audio source is free";
		kit->FreeSound(sound);
		MixerKit::Quit();
		return nullptr;
	}
	return std::unique_ptr<BridgeMusicPlayer>(new BridgeMusicPlayer(sound, voice, std::move(callback)));
}

BridgeMusicPlayer::BridgeMusicPlayer(MixerSound* sound, MixerVoice* voice, std::shared_ptr<Callback> callback) :
	fSound(sound),
	fVoice(voice),
	fCallback(std::move(callback))
{
}

BridgeMusicPlayer::~BridgeMusicPlayer()
{
	{
		// Cleared before the voice stops, so a finish reported from here on reaches no listener.
		std::lock_guard lock(fCallback->lock);
		fCallback->finished = nullptr;
	}
	MixerKit* kit = MixerKit::Get();
	kit->WithLock([this]
		{ fVoice->Stop(); });
	// The voice goes before the sound it plays from, and Quit comes last because both calls need
	// the kit.
	kit->DestroyVoice(fVoice);
	kit->FreeSound(fSound);
	MixerKit::Quit();
	// The kit may be about to call back on its own thread with this record; it goes a turn later.
	Kit::MainQueue::shared().post([callback = fCallback] {});
}

void BridgeMusicPlayer::VoiceFinished(MixerVoice&, void* userData)
{
	std::weak_ptr<Callback> callback = static_cast<Callback*>(userData)->self;
	Kit::MainQueue::shared().post(
		[callback]
		{
			if (std::shared_ptr<Callback> alive = callback.lock())
			{
				alive->Run();
			}
		});
}

void BridgeMusicPlayer::SetFinished(Finished finished)
{
	std::lock_guard lock(fCallback->lock);
	fCallback->finished = std::move(finished);
}

void BridgeMusicPlayer::Play()
{
	MixerKit::Get()->WithLock(
		[this]
		{
			// A paused voice resumes and an active one is left alone, so a second Play does not
			// restart the file. Only an idle voice starts anew, and it then gets the stored
			// volume.
			if (fVoice->IsPaused())
			{
				fVoice->Resume();
			}
			else if (!fVoice->IsActive() && fVoice->Start(fSound, 0))
			{
				fVoice->SetGain(fVolume);
			}
		});
}

void BridgeMusicPlayer::Pause()
{
	MixerKit::Get()->WithLock([this]
		{ fVoice->Pause(); });
}

void BridgeMusicPlayer::Stop()
{
	MixerKit::Get()->WithLock([this]
		{ fVoice->Stop(); });
}

bool BridgeMusicPlayer::IsPlaying() const
{
	return MixerKit::Get()->WithLock([this]
		{ return fVoice->IsPlaying(); });
}

void BridgeMusicPlayer::SetVolume(float volume)
{
	// The clamped value is what GetVolume returns: 1.5 is kept as 1 and -0.2 as 0.
	fVolume = std::clamp(volume, 0.0f, 1.0f);
	MixerKit::Get()->WithLock([this]
		{ fVoice->SetGain(fVolume); });
}

} // namespace Vyr

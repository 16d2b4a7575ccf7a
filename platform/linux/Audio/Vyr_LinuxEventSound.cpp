#include "linux/Audio/Vyr_LinuxEventSound.h"

#include "Media/Vyr_PlatformOpenALPlayer.h"

#include "kits/mixer/Vyr_MixerKit.h"
#include "kits/mixer/Vyr_MixerVoice.h"

namespace Vyr
{

LinuxEventSound::LinuxEventSound(const LuaStateHandle& state) :
	PlatformEventSound(state),
	fKit(MixerKit::Init(PlatformOpenALPlayer::GetMixerFrequency(), 0)),
	fVoice(nullptr),
	fSound(nullptr),
	fPlaying(false)
{
	if (fKit)
	{
		fVoice = fKit->CreateVoice(Finished, this);
	}
}

LinuxEventSound::~LinuxEventSound()
{
	if (fKit)
	{
		fKit->DestroyVoice(fVoice);
		fKit->FreeSound(fSound);
		MixerKit::Quit();
	}
}

bool LinuxEventSound::Load(const char* path)
{
	if (!fKit || !fVoice || !path)
	{
		return false;
	}
	fSound = fKit->LoadSound(path);
	return fSound != nullptr;
}

void LinuxEventSound::Play()
{
	if (!fSound)
	{
		return;
	}
	fKit->WithLock([this]()
		{
		fVoice->Stop();
		fPlaying.store(fVoice->Start(fSound, 0), std::memory_order_release); });
}

void LinuxEventSound::Finished(MixerVoice&, void* userData)
{
	LinuxEventSound* sound = static_cast<LinuxEventSound*>(userData);
	sound->fPlaying.store(false, std::memory_order_release);
	// The completion is delivered on the main thread; a sound released meanwhile is deleted
	// there, after the event, or here when there is no state left to deliver to.
	if (sound->GetLuaState())
	{
		sound->NotificationCallback();
	}
	else if (sound->IsReleaseWhenDone())
	{
		delete sound;
	}
}

void LinuxEventSound::ReleaseOnComplete()
{
	if (!IsPlaying())
	{
		delete this;
		return;
	}
	fReleaseWhenDone = true;
}

} // namespace Vyr

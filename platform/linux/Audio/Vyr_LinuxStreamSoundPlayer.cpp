/*
 * Plays one streamed sound on a mixer voice that is created with the player and kept until the
 * player is destroyed. Load only records the path; the first Play opens the stream, and later ones
 * reuse it until another Load or the destructor frees it. Starting, stopping, pausing and gain
 * changes run under the kit's lock, and without a kit or voice they do nothing.
 */
#include "linux/Audio/Vyr_LinuxStreamSoundPlayer.h"

#include "Media/Vyr_PlatformOpenALPlayer.h"

#include "kits/mixer/Vyr_MixerKit.h"
#include "kits/mixer/Vyr_MixerVoice.h"

namespace Vyr
{

namespace
{

const MixerSound::StreamParameters kParameters = {16384, 8, 4, 2};

} // namespace

LinuxStreamSoundPlayer::LinuxStreamSoundPlayer(const LuaStateHandle& state) :
	PlatformStreamSoundPlayer(state),
	fKit(MixerKit::Init(PlatformOpenALPlayer::GetMixerFrequency(), 0)),
	fVoice(nullptr),
	fSound(nullptr)
{
	if (fKit)
	{
		fVoice = fKit->CreateVoice(Finished, this);
	}
}

LinuxStreamSoundPlayer::~LinuxStreamSoundPlayer()
{
	if (fKit)
	{
		Unload();
		fKit->DestroyVoice(fVoice);
		// Reached only when Init returned a kit, so the two calls stay paired.
		MixerKit::Quit();
	}
}

void LinuxStreamSoundPlayer::Finished(MixerVoice&, void* userData)
{
	static_cast<LinuxStreamSoundPlayer*>(userData)->NotificationCallback();
}

void LinuxStreamSoundPlayer::Unload()
{
	if (fSound)
	{
		// Freeing the sound stops the voice without a completion.
		fKit->FreeSound(fSound);
		fSound = nullptr;
	}
}

bool LinuxStreamSoundPlayer::Load(const char* path)
{
	if (fKit)
	{
		Unload();
	}
	// Nothing is opened yet: a file that cannot be streamed shows up in Play, which then returns
	// silently.
	fPath.Set(path);
	return path != nullptr;
}

void LinuxStreamSoundPlayer::Play()
{
	if (!fKit || !fVoice || fPath.IsEmpty() || IsPlaying())
	{
		return;
	}
	if (!fSound)
	{
		fSound = fKit->LoadStream(fPath.GetString(), kParameters);
		if (!fSound)
		{
			return;
		}
	}
	fKit->WithLock([this]()
		{
		fVoice->SetGain(fVolume);
		fVoice->Start(fSound, fLoop ? -1 : 0); });
}

void LinuxStreamSoundPlayer::Stop()
{
	if (fKit && fVoice)
	{
		fKit->WithLock([this]()
			{ fVoice->Stop(); });
	}
}

void LinuxStreamSoundPlayer::Pause()
{
	if (fKit && fVoice)
	{
		fKit->WithLock([this]()
			{ fVoice->Pause(); });
	}
}

void LinuxStreamSoundPlayer::Resume()
{
	if (fKit && fVoice)
	{
		fKit->WithLock([this]()
			{
			fVoice->Resume();
			fVoice->SetGain(fVolume); });
	}
}

void LinuxStreamSoundPlayer::SetVolume(float volume)
{
	// Kept even without a voice, because Play and Resume apply fVolume again.
	fVolume = volume;
	if (fKit && fVoice)
	{
		fKit->WithLock([this]()
			{ fVoice->SetGain(fVolume); });
	}
}

float LinuxStreamSoundPlayer::GetVolume() const
{
	return fVolume;
}

bool LinuxStreamSoundPlayer::IsPlaying() const
{
	return fKit && fVoice && fKit->WithLock([this]()
								 { return fVoice->IsActive(); });
}

} // namespace Vyr

// The process-wide view of the platform's audio session that the engine's audio code
// asks; the defaults suit platforms without audio sessions.
#pragma once

namespace Vyr
{

class PlatformAudioSessionManager
{
public:
	// How the platform layer makes and deletes its own instance.
	struct Factory
	{
		PlatformAudioSessionManager* (*create)();
		void (*destroy)(PlatformAudioSessionManager* instance);
	};

	virtual ~PlatformAudioSessionManager();

	virtual bool SetAudioSessionActive(bool active);
	virtual bool IsAudioSessionActive() const;
	virtual void SetImplicitRecordingModeIfNecessary();
	virtual void RestoreAudioSessionCategoryIfNecessary();
	virtual void PrepareAudioSystemForMoviePlayback();
	virtual void RestoreAudioSystemFromMoviePlayback();
	virtual bool SupportsBackgroundAudio() const;
	virtual bool AllowsAudioDuringScreenLock() const;
	virtual bool InInterruption() const;

	// Created through the installed factory on first use (the defaults when none is).
	static PlatformAudioSessionManager* GetInstance();
	static void DestroyInstance();

	// Installed by the platform layer before the first GetInstance; null restores the defaults.
	static void SetFactory(const Factory* factory);

protected:
	PlatformAudioSessionManager() = default;
};

} // namespace Vyr

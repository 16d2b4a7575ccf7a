/*
 * Supplies the fallback audio session, whose answers are fixed and whose setters store nothing,
 * and keeps the one process-wide instance. GetInstance makes that instance on demand through the
 * factory installed at that moment. DestroyInstance gives it back to the factory that made it,
 * even if SetFactory has installed another since.
 */
#include "Platform/Vyr_PlatformAudioSessionManager.h"

namespace Vyr
{

namespace
{

// Exists because the base constructor is protected: it adds nothing, so each call reaches the base
// class defaults.
class DefaultAudioSessionManager : public PlatformAudioSessionManager
{
};

PlatformAudioSessionManager* CreateDefault()
{
	return new DefaultAudioSessionManager();
}

void DestroyDefault(PlatformAudioSessionManager* instance)
{
	delete instance;
}

const PlatformAudioSessionManager::Factory kDefaultFactory = {CreateDefault, DestroyDefault};

const PlatformAudioSessionManager::Factory* sFactory = &kDefaultFactory;
// The factory that made the instance, so that it is destroyed by the same one.
const PlatformAudioSessionManager::Factory* sInstanceFactory = nullptr;
PlatformAudioSessionManager* sInstance = nullptr;

} // namespace

PlatformAudioSessionManager::~PlatformAudioSessionManager() = default;

// Reports success without recording the flag, so IsAudioSessionActive still answers true after
// SetAudioSessionActive(false).
bool PlatformAudioSessionManager::SetAudioSessionActive(bool active)
{
	return true;
}

bool PlatformAudioSessionManager::IsAudioSessionActive() const
{
	return true;
}

void PlatformAudioSessionManager::SetImplicitRecordingModeIfNecessary() {}

void PlatformAudioSessionManager::RestoreAudioSessionCategoryIfNecessary() {}

void PlatformAudioSessionManager::PrepareAudioSystemForMoviePlayback() {}

void PlatformAudioSessionManager::RestoreAudioSystemFromMoviePlayback() {}

bool PlatformAudioSessionManager::SupportsBackgroundAudio() const
{
	return false;
}

bool PlatformAudioSessionManager::AllowsAudioDuringScreenLock() const
{
	return false;
}

bool PlatformAudioSessionManager::InInterruption() const
{
	return false;
}

// Answers 'I' whatever the code, so a caller that picks its getter by type ends in
// GetPropertyUInt32 and reads 0.
char PlatformAudioSessionManager::GetPropertyType(uint32_t) const
{
	return 'I';
}

uint32_t PlatformAudioSessionManager::GetPropertyUInt32(uint32_t) const
{
	return 0;
}

float PlatformAudioSessionManager::GetPropertyFloat32(uint32_t) const
{
	return 0.0f;
}

double PlatformAudioSessionManager::GetPropertyFloat64(uint32_t) const
{
	return 0.0;
}

bool PlatformAudioSessionManager::GetPropertyBool(uint32_t) const
{
	return false;
}

void PlatformAudioSessionManager::SetPropertyUInt32(uint32_t, uint32_t) {}

void PlatformAudioSessionManager::SetPropertyFloat32(uint32_t, float) {}

void PlatformAudioSessionManager::SetPropertyFloat64(uint32_t, double) {}

void PlatformAudioSessionManager::SetPropertyBool(uint32_t, bool) {}

PlatformAudioSessionManager* PlatformAudioSessionManager::GetInstance()
{
	if (!sInstance)
	{
		// Taken before create runs and kept apart from sFactory, which SetFactory may change while
		// the instance lives. If create returns null, the next GetInstance tries again.
		sInstanceFactory = sFactory;
		sInstance = sInstanceFactory->create();
	}
	return sInstance;
}

PlatformAudioSessionManager* PlatformAudioSessionManager::PeekInstance()
{
	return sInstance;
}

// Does nothing without an instance. Afterwards GetInstance builds a new one with whichever factory
// is installed by then.
void PlatformAudioSessionManager::DestroyInstance()
{
	if (sInstance)
	{
		sInstanceFactory->destroy(sInstance);
		sInstance = nullptr;
		sInstanceFactory = nullptr;
	}
}

void PlatformAudioSessionManager::SetFactory(const Factory* factory)
{
	// Keeps the pointer, not a copy, so the Factory must outlive its installation and any instance
	// it made. An instance that already exists is not replaced.
	sFactory = factory ? factory : &kDefaultFactory;
}

} // namespace Vyr

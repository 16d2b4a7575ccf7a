/*
 * Keeps the audio session's state in memory and passes interruptions and movie playback on to the
 * OpenAL player. The category lives beside a saved copy: recording switches to play-and-record,
 * and a later restore brings the saved one back unless the category is managed manually.
 * Properties go into one map of doubles, except the category and the active flag, which the UInt32
 * and Bool accessors route to their own fields. An interruption ends in two steps, with
 * EndInterruption queueing a task that calls FinishInterruption when its time has come.
 */
#include "linux/Audio/Vyr_LinuxAudioSessionManager.h"

#include "Core/Vyr_Log.h"
#include "Core/Vyr_Scheduler.h"
#include "Media/Vyr_PlatformOpenALPlayer.h"


namespace Vyr
{

namespace
{

PlatformAudioSessionManager* Create()
{
	return new LinuxAudioSessionManager();
}

void Destroy(PlatformAudioSessionManager* manager)
{
	delete manager;
}

// Pairs the new in Create with the delete in Destroy; being static, it outlives the InstallFactory
// call that hands out its address.
const PlatformAudioSessionManager::Factory kFactory = {Create, Destroy};

// Waits on the main queue for the end of an interruption, then finishes it once.
class InterruptionEndTask : public Task
{
public:
	InterruptionEndTask(LinuxAudioSessionManager& manager, std::chrono::steady_clock::time_point due) :
		Task(true),
		fManager(manager),
		fDue(due)
	{
	}

	void Run(Scheduler&) override
	{
		// A run before the due time does nothing. The steady clock keeps the delay unaffected by
		// changes to the system time.
		if (std::chrono::steady_clock::now() < fDue)
		{
			return;
		}
		SetKeep(false);
		// The manager may have been replaced meanwhile; only the live instance is told.
		if (PlatformAudioSessionManager::PeekInstance() == &fManager)
		{
			fManager.FinishInterruption();
		}
	}

private:
	LinuxAudioSessionManager& fManager;
	std::chrono::steady_clock::time_point fDue;
};

} // namespace

// Both categories start out equal, so a restore before any change leaves the category as it was.
LinuxAudioSessionManager::LinuxAudioSessionManager(
	bool supportsBackgroundAudio, std::chrono::milliseconds interruptionEndDelay) :
	fActive(false),
	fManual(false),
	fSavedCategory(supportsBackgroundAudio ? kMediaPlayback : kSoloAmbient),
	fCategory(supportsBackgroundAudio ? kMediaPlayback : kSoloAmbient),
	fInInterruption(false),
	fSupportsBackgroundAudio(supportsBackgroundAudio),
	fInterruptionEndDelay(interruptionEndDelay)
{
}

void LinuxAudioSessionManager::InstallFactory()
{
	SetFactory(&kFactory);
}

bool LinuxAudioSessionManager::SetAudioSessionActive(bool active)
{
	fActive = active;
	return true;
}

void LinuxAudioSessionManager::SetCategory(uint32_t category)
{
	// In manual mode the saved category is left alone, so the manual one does not replace it.
	if (!fManual)
	{
		fSavedCategory = fCategory;
	}
	fCategory = category;
}

void LinuxAudioSessionManager::SetManualCategory(uint32_t category)
{
	// From here on RestoreAudioSessionCategoryIfNecessary does nothing, until
	// SetImplicitRecordingModeIfNecessary clears the flag.
	fManual = true;
	fCategory = category;
}

void LinuxAudioSessionManager::SetImplicitRecordingModeIfNecessary()
{
	SetAudioSessionActive(true);
	// A category that can record already is kept, and so are the manual flag and the saved
	// category.
	if (fCategory == kPlayAndRecord || fCategory == kRecordAudio)
	{
		return;
	}
	if (fManual)
	{
		Vyr_Log("AudioSession categories are being managed manually, but while trying to record, the audio session "
				"is set incorrectly.\n");
		// Cleared so that the restore after recording takes effect; the category set by hand is
		// saved below and returns then, no longer as a manual one.
		fManual = false;
	}
	// From kSoloAmbient, this saves kSoloAmbient and switches to kPlayAndRecord; the restore then
	// returns to kSoloAmbient.
	fSavedCategory = fCategory;
	fCategory = kPlayAndRecord;
}

void LinuxAudioSessionManager::RestoreAudioSessionCategoryIfNecessary()
{
	if (!fManual)
	{
		fCategory = fSavedCategory;
	}
}

void LinuxAudioSessionManager::PrepareAudioSystemForMoviePlayback()
{
	PlatformOpenALPlayer* player = PlatformOpenALPlayer::PeekInstance();
	// A mix property that was never set reads as 0, so by default a movie suspends the player.
	if (player && GetPropertyUInt32(kMixWithOthers) == 0)
	{
		player->Suspend();
	}
}

void LinuxAudioSessionManager::RestoreAudioSystemFromMoviePlayback()
{
	PlatformOpenALPlayer* player = PlatformOpenALPlayer::PeekInstance();
	// A player left running because mixing was on is not suspended, and so is not resumed here.
	if (player && player->IsSuspended())
	{
		player->Resume();
	}
}

bool LinuxAudioSessionManager::AllowsAudioDuringScreenLock() const
{
	return fCategory == kMediaPlayback || fCategory == kRecordAudio || fCategory == kPlayAndRecord;
}

// The letter names the value type a property is accessed with: kActiveProperty answers 'B',
// matching the Bool accessors that reach fActive, and kCategoryProperty falls to the default 'I',
// matching the UInt32 ones.
char LinuxAudioSessionManager::GetPropertyType(uint32_t property) const
{
	switch (property)
	{
	case FourCharCode("chbd"):
	case FourCharCode("chov"):
	case FourCharCode("cilt"):
	case FourCharCode("colt"):
	case FourCharCode("iobd"):
		return 'f';
	case FourCharCode("chsr"):
	case FourCharCode("hwsr"):
		return 'd';
	case kActiveProperty:
		return 'B';
	default:
		return 'I';
	}
}

uint32_t LinuxAudioSessionManager::GetPropertyUInt32(uint32_t property) const
{
	if (property == kCategoryProperty)
	{
		return fCategory;
	}
	auto found = fProperties.find(property);
	return found == fProperties.end() ? 0 : uint32_t(found->second);
}

float LinuxAudioSessionManager::GetPropertyFloat32(uint32_t property) const
{
	auto found = fProperties.find(property);
	return found == fProperties.end() ? 0.0f : float(found->second);
}

double LinuxAudioSessionManager::GetPropertyFloat64(uint32_t property) const
{
	auto found = fProperties.find(property);
	return found == fProperties.end() ? 0.0 : found->second;
}

bool LinuxAudioSessionManager::GetPropertyBool(uint32_t property) const
{
	if (property == kActiveProperty)
	{
		return fActive;
	}
	auto found = fProperties.find(property);
	return found != fProperties.end() && found->second != 0.0;
}

void LinuxAudioSessionManager::SetPropertyUInt32(uint32_t property, uint32_t value)
{
	if (property == kCategoryProperty)
	{
		// Writing the category as a property counts as managing it manually, unlike SetCategory.
		SetManualCategory(value);
		return;
	}
	// A double holds every 32-bit integer exactly, so the getter returns the same number.
	fProperties[property] = double(value);
}

void LinuxAudioSessionManager::SetPropertyFloat32(uint32_t property, float value)
{
	fProperties[property] = double(value);
}

void LinuxAudioSessionManager::SetPropertyFloat64(uint32_t property, double value)
{
	fProperties[property] = value;
}

void LinuxAudioSessionManager::SetPropertyBool(uint32_t property, bool value)
{
	if (property == kActiveProperty)
	{
		SetAudioSessionActive(value);
		return;
	}
	fProperties[property] = value ? 1.0 : 0.0;
}

void LinuxAudioSessionManager::BeginInterruption()
{
	PlatformOpenALPlayer* player = PlatformOpenALPlayer::PeekInstance();
	if (!player)
	{
		// Without a player the interruption is not recorded either, and InInterruption keeps its
		// value.
		return;
	}
	fInInterruption = true;
	player->BeginInterruption();
}

void LinuxAudioSessionManager::EndInterruption(Scheduler& mainQueue)
{
	if (!PlatformOpenALPlayer::PeekInstance())
	{
		return;
	}
	// The due time is fixed now; with the default delay it lies 1000 ms ahead, however often the
	// queue runs meanwhile.
	mainQueue.Push(new InterruptionEndTask(*this, std::chrono::steady_clock::now() + fInterruptionEndDelay));
}

void LinuxAudioSessionManager::FinishInterruption()
{
	// The player is looked up again because it may have gone during the delay; the session becomes
	// active and the interruption ends either way.
	if (PlatformOpenALPlayer* player = PlatformOpenALPlayer::PeekInstance())
	{
		player->EndInterruption();
	}
	SetAudioSessionActive(true);
	fInInterruption = false;
}

} // namespace Vyr

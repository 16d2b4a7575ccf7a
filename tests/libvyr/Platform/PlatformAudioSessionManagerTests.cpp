/*
 * Checks the process-wide audio session manager: its default answers, and how an installed factory
 * creates and destroys the instance. The instance is made on the first GetInstance and kept until
 * DestroyInstance, so each test ends by destroying it and leaves no factory set.
 */
#include "Platform/Vyr_PlatformAudioSessionManager.h"

#include <gtest/gtest.h>

namespace
{

using Vyr::PlatformAudioSessionManager;

// Answers true where the default manager answers false, which shows which of the two GetInstance
// returned.
class RecordingManager : public PlatformAudioSessionManager
{
public:
	bool SupportsBackgroundAudio() const override { return true; }
};

int sCreated = 0;
int sDestroyed = 0;

PlatformAudioSessionManager* CreateRecording()
{
	++sCreated;
	return new RecordingManager();
}

void DestroyRecording(PlatformAudioSessionManager* instance)
{
	++sDestroyed;
	delete instance;
}

TEST(PlatformAudioSessionManagerTest, DefaultsSuitPlatformsWithoutSessions)
{
	PlatformAudioSessionManager* manager = PlatformAudioSessionManager::GetInstance();
	ASSERT_NE(manager, nullptr);
	EXPECT_EQ(PlatformAudioSessionManager::GetInstance(), manager);
	EXPECT_TRUE(manager->SetAudioSessionActive(false));
	EXPECT_TRUE(manager->IsAudioSessionActive());
	EXPECT_FALSE(manager->SupportsBackgroundAudio());
	EXPECT_FALSE(manager->AllowsAudioDuringScreenLock());
	EXPECT_FALSE(manager->InInterruption());
	manager->SetImplicitRecordingModeIfNecessary();
	manager->RestoreAudioSessionCategoryIfNecessary();
	manager->PrepareAudioSystemForMoviePlayback();
	manager->RestoreAudioSystemFromMoviePlayback();
	PlatformAudioSessionManager::DestroyInstance();
	// With no instance left, a second destroy must simply return.
	PlatformAudioSessionManager::DestroyInstance();
}

TEST(PlatformAudioSessionManagerTest, InstanceComesFromThePlatformFactory)
{
	static const PlatformAudioSessionManager::Factory factory = {CreateRecording, DestroyRecording};
	PlatformAudioSessionManager::SetFactory(&factory);
	EXPECT_TRUE(PlatformAudioSessionManager::GetInstance()->SupportsBackgroundAudio());
	// Another request must reuse the instance, so the creation count stays at 1.
	PlatformAudioSessionManager::GetInstance();
	EXPECT_EQ(sCreated, 1);
	// The factory is taken away while its instance is still alive, so the destruction cannot rely
	// on the current setting.
	PlatformAudioSessionManager::SetFactory(nullptr);
	// The instance goes back to the factory that made it.
	PlatformAudioSessionManager::DestroyInstance();
	EXPECT_EQ(sDestroyed, 1);
	EXPECT_FALSE(PlatformAudioSessionManager::GetInstance()->SupportsBackgroundAudio());
	PlatformAudioSessionManager::DestroyInstance();
}

} // namespace

// Vyr::LinuxAudioSessionManager: the audio session on Linux. There is no system session to
// negotiate with, so it keeps the category, the active flag and the session properties
// itself, and carries interruptions to the channel player. The end of an interruption waits
// on the main queue instead of sleeping, so the frame keeps running meanwhile.
#pragma once

#include "Platform/Vyr_PlatformAudioSessionManager.h"

#include <chrono>
#include <map>

namespace Vyr
{

class Scheduler;

class LinuxAudioSessionManager : public PlatformAudioSessionManager
{
public:
	static constexpr uint32_t kCategoryProperty = FourCharCode("acat");
	static constexpr uint32_t kActiveProperty = FourCharCode("wxyz");
	static constexpr uint32_t kSoloAmbient = FourCharCode("solo");
	static constexpr uint32_t kMediaPlayback = FourCharCode("medi");
	static constexpr uint32_t kRecordAudio = FourCharCode("reca");
	static constexpr uint32_t kPlayAndRecord = FourCharCode("plar");
	static constexpr uint32_t kMixWithOthers = FourCharCode("cmix");

	explicit LinuxAudioSessionManager(bool supportsBackgroundAudio = false,
		std::chrono::milliseconds interruptionEndDelay = std::chrono::milliseconds(1000));

	// Installs this class as the platform's session manager.
	static void InstallFactory();

	bool SetAudioSessionActive(bool active) override;
	bool IsAudioSessionActive() const override { return fActive; }
	void SetImplicitRecordingModeIfNecessary() override;
	void RestoreAudioSessionCategoryIfNecessary() override;
	void PrepareAudioSystemForMoviePlayback() override;
	void RestoreAudioSystemFromMoviePlayback() override;
	bool SupportsBackgroundAudio() const override { return fSupportsBackgroundAudio; }
	bool AllowsAudioDuringScreenLock() const override;
	bool InInterruption() const override { return fInInterruption; }

	char GetPropertyType(uint32_t property) const override;
	uint32_t GetPropertyUInt32(uint32_t property) const override;
	float GetPropertyFloat32(uint32_t property) const override;
	double GetPropertyFloat64(uint32_t property) const override;
	bool GetPropertyBool(uint32_t property) const override;
	void SetPropertyUInt32(uint32_t property, uint32_t value) override;
	void SetPropertyFloat32(uint32_t property, float value) override;
	void SetPropertyFloat64(uint32_t property, double value) override;
	void SetPropertyBool(uint32_t property, bool value) override;

	// The session's interruption: the channel player pauses at once; at the end it resumes
	// after the delay, run by the main queue.
	void BeginInterruption();
	void EndInterruption(Scheduler& mainQueue);
	// Called by the queued task once the delay has passed.
	void FinishInterruption();

	uint32_t GetCategory() const { return fCategory; }
	bool IsManagingCategoryManually() const { return fManual; }
	void SetCategory(uint32_t category);
	void SetManualCategory(uint32_t category);

private:
	bool fActive;
	bool fManual;
	uint32_t fSavedCategory;
	uint32_t fCategory;
	bool fInInterruption;
	bool fSupportsBackgroundAudio;
	std::chrono::milliseconds fInterruptionEndDelay;
	std::map<uint32_t, double> fProperties;
};

} // namespace Vyr

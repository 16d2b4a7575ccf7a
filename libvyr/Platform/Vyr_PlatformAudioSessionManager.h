// The process-wide view of the platform's audio session that the engine's audio code
// asks; the defaults suit platforms without audio sessions.
#pragma once

#include <cstdint>

namespace Vyr
{

// The session's four-character codes as integers, first character most significant.
constexpr uint32_t FourCharCode(const char (&code)[5])
{
	return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3]));
}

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

	// Session properties by four-character code. The type is 'f' (32-bit float), 'd' (64-bit
	// float), 'B' (boolean) or 'I' (unsigned 32-bit); by default nothing is stored.
	virtual char GetPropertyType(uint32_t property) const;
	virtual uint32_t GetPropertyUInt32(uint32_t property) const;
	virtual float GetPropertyFloat32(uint32_t property) const;
	virtual double GetPropertyFloat64(uint32_t property) const;
	virtual bool GetPropertyBool(uint32_t property) const;
	virtual void SetPropertyUInt32(uint32_t property, uint32_t value);
	virtual void SetPropertyFloat32(uint32_t property, float value);
	virtual void SetPropertyFloat64(uint32_t property, double value);
	virtual void SetPropertyBool(uint32_t property, bool value);

	// Created through the installed factory on first use (the defaults when none is).
	static PlatformAudioSessionManager* GetInstance();
	static void DestroyInstance();
	// The instance or null; never makes one.
	static PlatformAudioSessionManager* PeekInstance();

	// Installed by the platform layer before the first GetInstance; null restores the defaults.
	static void SetFactory(const Factory* factory);

protected:
	PlatformAudioSessionManager() = default;
};

} // namespace Vyr

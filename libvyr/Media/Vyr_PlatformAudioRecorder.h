// Vyr::PlatformAudioRecorder: records the microphone into a file (media.newRecording).
#pragma once

#include "Core/Vyr_String.h"
#include "Media/Vyr_PlatformNotifier.h"

#include <atomic>
#include <cstdint>

namespace Vyr
{

class PlatformAudioRecorder : public PlatformNotifier
{
public:
	// A null path records without a file.
	PlatformAudioRecorder(const LuaStateHandle& state, Vyr_Allocator* allocator, const char* path) :
		PlatformNotifier(state, 0),
		fPath(allocator),
		fAllocator(allocator)
	{
		fPath.Set(path);
	}
	~PlatformAudioRecorder() override = default;

	virtual void StartRecording() = 0;
	virtual void StopRecording() = 0;

	bool IsRecording() const { return fRecording.load(std::memory_order_acquire); }
	uint32_t GetSampleRate() const { return fSampleRate; }
	void SetSampleRate(uint32_t rate) { fSampleRate = rate; }
	const char* GetPath() const { return fPath.GetString(); }

protected:
	String fPath;
	Vyr_Allocator* fAllocator;
	// Read by the capture thread.
	std::atomic<bool> fRecording{false};
	uint32_t fSampleRate = 44100;
};

} // namespace Vyr

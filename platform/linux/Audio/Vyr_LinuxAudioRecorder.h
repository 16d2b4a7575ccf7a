// Vyr::LinuxAudioRecorder: records 16-bit mono PCM from a capture device into an AIFF file
// (or nowhere, without a path) on a thread of its own.
#pragma once

#include "Media/Vyr_PlatformAudioRecorder.h"

#include <memory>
#include <thread>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace Vyr
{

class AudioCaptureDevice;

class LinuxAudioRecorder : public PlatformAudioRecorder
{
public:
	// The recorder owns the device.
	LinuxAudioRecorder(const LuaStateHandle& state, Vyr_Allocator* allocator, const char* path,
		std::unique_ptr<AudioCaptureDevice> device);
	~LinuxAudioRecorder() override;

	void StartRecording() override;
	void StopRecording() override;

	// Bytes a capture buffer holds: half a second, at most 64 KiB.
	static uint32_t BufferBytes(uint32_t sampleRate, uint32_t bytesPerPacket);
	bool IsStopRequested() const { return fStopRequested.load(std::memory_order_acquire); }

private:
	void Capture();
	void Finish();

	std::unique_ptr<AudioCaptureDevice> fDevice;
	SNDFILE* fFile;
	std::vector<int16_t> fBuffer;
	std::thread fThread;
	std::atomic<bool> fStopRequested;
};

} // namespace Vyr

// Vyr::AudioCaptureDevice: where a recorder's samples come from: 16-bit mono frames, read
// as they arrive. Vyr::OpenALCaptureDevice takes them from OpenAL's default capture device.
#pragma once

#include <AL/alc.h>

#include <cstdint>

namespace Vyr
{

class AudioCaptureDevice
{
public:
	virtual ~AudioCaptureDevice() = default;
	virtual bool Open(uint32_t sampleRate) = 0;
	// The frames available now, at most capacity; 0 when none have arrived yet.
	virtual int Read(int16_t* frames, int capacity) = 0;
	virtual void Close() = 0;
};

class OpenALCaptureDevice : public AudioCaptureDevice
{
public:
	~OpenALCaptureDevice() override { Close(); }
	bool Open(uint32_t sampleRate) override;
	int Read(int16_t* frames, int capacity) override;
	void Close() override;

private:
	ALCdevice* fDevice = nullptr;
};

} // namespace Vyr

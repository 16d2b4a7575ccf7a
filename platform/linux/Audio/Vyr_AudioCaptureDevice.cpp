#include "linux/Audio/Vyr_AudioCaptureDevice.h"

#include <AL/al.h>

namespace Vyr
{

bool OpenALCaptureDevice::Open(uint32_t sampleRate)
{
	Close();
	// Room for half a second, as the recorder drains it several times a second.
	fDevice = alcCaptureOpenDevice(nullptr, ALCuint(sampleRate), AL_FORMAT_MONO16, ALCsizei(sampleRate / 2 + 1));
	if (!fDevice)
	{
		return false;
	}
	alcCaptureStart(fDevice);
	return true;
}

int OpenALCaptureDevice::Read(int16_t* frames, int capacity)
{
	if (!fDevice)
	{
		return 0;
	}
	ALCint available = 0;
	alcGetIntegerv(fDevice, ALC_CAPTURE_SAMPLES, 1, &available);
	int count = available < capacity ? int(available) : capacity;
	if (count > 0)
	{
		alcCaptureSamples(fDevice, frames, count);
	}
	return count;
}

void OpenALCaptureDevice::Close()
{
	if (fDevice)
	{
		alcCaptureStop(fDevice);
		alcCaptureCloseDevice(fDevice);
		fDevice = nullptr;
	}
}

} // namespace Vyr

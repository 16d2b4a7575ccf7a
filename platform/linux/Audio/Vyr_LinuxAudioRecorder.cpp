/*
 * Moves samples from the capture device to the sound file on a worker thread that runs as long as
 * the recording flag is set. StartRecording prepares file, device and buffer before it starts the
 * thread; StopRecording and the destructor clear the flag and let Finish join it and close
 * everything.
 */
#include "linux/Audio/Vyr_LinuxAudioRecorder.h"

#include "linux/Audio/Vyr_AudioCaptureDevice.h"
#include "Platform/Vyr_PlatformAudioSessionManager.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>

namespace Vyr
{

namespace
{

constexpr uint32_t kBytesPerPacket = 2;

} // namespace

LinuxAudioRecorder::LinuxAudioRecorder(const LuaStateHandle& state, Vyr_Allocator* allocator, const char* path,
	std::unique_ptr<AudioCaptureDevice> device) :
	PlatformAudioRecorder(state, allocator, path),
	fDevice(std::move(device)),
	fFile(nullptr),
	fStopRequested(false)
{
}

LinuxAudioRecorder::~LinuxAudioRecorder()
{
	if (IsRecording())
	{
		// The flag must drop before Finish, or the join would wait for a loop that never ends.
		fRecording.store(false, std::memory_order_release);
		Finish();
	}
}

uint32_t LinuxAudioRecorder::BufferBytes(uint32_t sampleRate, uint32_t bytesPerPacket)
{
	// At 44100 Hz and 2 bytes this is 44100 bytes, or 22050 frames; at 96000 Hz the half second of
	// 96000 bytes is cut to 65536.
	return std::min<uint32_t>(uint32_t(sampleRate * bytesPerPacket * 0.5), 65536);
}

void LinuxAudioRecorder::StartRecording()
{
	if (IsRecording() || !fDevice)
	{
		return;
	}
	// Linux asks no permission: the grant arrives at once.
	fStopRequested.store(false, std::memory_order_release);
	if (!fPath.IsEmpty())
	{
		SF_INFO info = {};
		info.samplerate = int(fSampleRate);
		info.channels = 1;
		info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG;
		fFile = sf_open(fPath.GetString(), SFM_WRITE, &info);
		if (!fFile)
		{
			return;
		}
	}
	if (!fDevice->Open(fSampleRate))
	{
		// The file was opened first, so a device that fails to open must close it again.
		if (fFile)
		{
			sf_close(fFile);
			fFile = nullptr;
		}
		return;
	}
	PlatformAudioSessionManager::GetInstance()->SetImplicitRecordingModeIfNecessary();
	fBuffer.assign(BufferBytes(fSampleRate, kBytesPerPacket) / kBytesPerPacket, 0);
	// Set before the thread starts, as Capture would otherwise see it false and return at once.
	fRecording.store(true, std::memory_order_release);
	fThread = std::thread([this]()
		{ Capture(); });
}

void LinuxAudioRecorder::Capture()
{
	while (IsRecording())
	{
		int frames = fDevice->Read(fBuffer.data(), int(fBuffer.size()));
		if (frames > 0 && fFile)
		{
			sf_writef_short(fFile, fBuffer.data(), frames);
		}
		// A short read means the device is drained for now, so the thread rests; after a full
		// buffer it reads again at once.
		if (frames < int(fBuffer.size()))
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
	}
}

void LinuxAudioRecorder::StopRecording()
{
	if (!IsRecording())
	{
		// With nothing to stop, the request is only noted for IsStopRequested; the next start
		// clears it.
		fStopRequested.store(true, std::memory_order_release);
		return;
	}
	fRecording.store(false, std::memory_order_release);
	Finish();
	PlatformAudioSessionManager::GetInstance()->RestoreAudioSessionCategoryIfNecessary();
}

void LinuxAudioRecorder::Finish()
{
	// Joined first, so that the buffer, the file and the device are no longer in use by the worker
	// below.
	if (fThread.joinable())
	{
		fThread.join();
	}
	// What arrived after the last read still belongs to the recording.
	int frames = fFile ? fDevice->Read(fBuffer.data(), int(fBuffer.size())) : 0;
	if (frames > 0)
	{
		sf_writef_short(fFile, fBuffer.data(), frames);
	}
	fDevice->Close();
	if (fFile)
	{
		sf_close(fFile);
		fFile = nullptr;
	}
}

} // namespace Vyr

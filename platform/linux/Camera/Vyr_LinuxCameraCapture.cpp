// The capture controller, then the two sources: the synthetic one (a pattern that moves
// from frame to frame, darker on the left) and V4L2 with memory-mapped buffers in YUYV.
#include "linux/Camera/Vyr_LinuxCameraCapture.h"

#include "Core/Vyr_Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vyr
{

namespace
{

// A running source delivers a frame on each Read. fFrame is not reset by Start or Stop, so the
// pattern carries on when the same object is restarted.
class SyntheticCamera : public MCameraSource
{
public:
	bool Start(int width, int height, std::string&) override
	{
		fWidth = width;
		fHeight = height;
		fRunning = true;
		return true;
	}
	void Stop() override { fRunning = false; }
	bool IsRunning() const override { return fRunning; }
	bool Read(std::vector<uint8_t>& rgba, int& width, int& height, bool& vanished) override
	{
		vanished = false;
		if (!fRunning)
		{
			return false;
		}
		width = fWidth;
		height = fHeight;
		rgba.resize(size_t(width) * size_t(height) * 4);
		for (int y = 0; y < height; ++y)
		{
			uint8_t* row = rgba.data() + size_t(y) * size_t(width) * 4;
			for (int x = 0; x < width; ++x)
			{
				// Red rises along the row: at width 640, x = 320 gives 81600 / 639 = 127 and x =
				// 639 gives 255. The max keeps a picture one pixel wide from dividing by zero.
				row[x * 4] = uint8_t(x * 255 / std::max(1, width - 1));
				// Green climbs by 4 a frame and starts over after 64 frames, when 256 wraps to 0
				// in the byte.
				row[x * 4 + 1] = uint8_t(fFrame * 4);
				row[x * 4 + 2] = uint8_t(y * 255 / std::max(1, height - 1));
				row[x * 4 + 3] = 255;
			}
		}
		++fFrame;
		return true;
	}

private:
	int fWidth = 0;
	int fHeight = 0;
	int fFrame = 0;
	bool fRunning = false;
};

// Repeats a call that a signal interrupted. Read depends on this, since it takes an error other
// than EAGAIN for a lost device.
int Ioctl(int fd, unsigned long request, void* argument)
{
	int result = 0;
	do
	{
		result = ioctl(fd, request, argument);
	} while (result < 0 && errno == EINTR);
	return result;
}

uint8_t Clamp(int value)
{
	return uint8_t(std::min(255, std::max(0, value)));
}

// Owns the descriptor and the buffer mappings. Stop releases both, and serves the destructor as
// well as the failures in Start once the device is open.
class V4L2Camera : public MCameraSource
{
public:
	explicit V4L2Camera(std::string path) :
		fPath(std::move(path))
	{
	}
	~V4L2Camera() override { Stop(); }

	bool Start(int width, int height, std::string& error) override
	{
		// With O_NONBLOCK a dequeue fails with EAGAIN when no frame is waiting, which ends the
		// loop in Read instead of blocking the caller.
		fDevice = open(fPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
		if (fDevice < 0)
		{
			error = fPath + ": " + std::strerror(errno);
			return false;
		}
		v4l2_capability capability = {};
		v4l2_format format = {};
		format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
		format.fmt.pix.width = unsigned(width);
		format.fmt.pix.height = unsigned(height);
		format.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
		format.fmt.pix.field = V4L2_FIELD_NONE;
		// A driver may change the format it was asked for and still report success, so the pixel
		// format is compared again after VIDIOC_S_FMT; Convert understands YUYV alone.
		if (Ioctl(fDevice, VIDIOC_QUERYCAP, &capability) < 0 ||
			!(capability.capabilities & V4L2_CAP_VIDEO_CAPTURE) || !(capability.capabilities & V4L2_CAP_STREAMING) ||
			Ioctl(fDevice, VIDIOC_S_FMT, &format) < 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV)
		{
			error = fPath + " captures no YUYV stream";
			Stop();
			return false;
		}
		// Size and stride are the driver's answer, which may differ from the request. Padded rows
		// make the stride larger than fWidth * 2.
		fWidth = int(format.fmt.pix.width);
		fHeight = int(format.fmt.pix.height);
		fStride = int(format.fmt.pix.bytesperline);
		v4l2_requestbuffers request = {};
		request.count = 3;
		request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
		request.memory = V4L2_MEMORY_MMAP;
		// The driver may grant another number of buffers than requested, so the loop below runs to
		// the count it wrote back.
		if (Ioctl(fDevice, VIDIOC_REQBUFS, &request) < 0 || request.count < 1)
		{
			error = fPath + " has no capture buffers";
			Stop();
			return false;
		}
		for (unsigned i = 0; i < request.count; ++i)
		{
			v4l2_buffer buffer = {};
			buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
			buffer.memory = V4L2_MEMORY_MMAP;
			buffer.index = i;
			if (Ioctl(fDevice, VIDIOC_QUERYBUF, &buffer) < 0)
			{
				error = fPath + " has no capture buffers";
				Stop();
				return false;
			}
			void* memory = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fDevice, buffer.m.offset);
			if (memory == MAP_FAILED)
			{
				error = fPath + ": " + std::strerror(errno);
				Stop();
				return false;
			}
			// Recorded at once, so that Stop unmaps it if a later buffer fails. The position in
			// fBuffers equals the driver's buffer index, which Read uses for its lookup.
			fBuffers.push_back({memory, buffer.length});
			Ioctl(fDevice, VIDIOC_QBUF, &buffer);
		}
		v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
		if (Ioctl(fDevice, VIDIOC_STREAMON, &type) < 0)
		{
			error = fPath + " does not start streaming";
			Stop();
			return false;
		}
		fStreaming = true;
		return true;
	}

	// Copes with a Start that failed halfway: only what was set up is undone, and a second call
	// returns early because fDevice is -1.
	void Stop() override
	{
		if (fDevice < 0)
		{
			return;
		}
		if (fStreaming)
		{
			v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
			Ioctl(fDevice, VIDIOC_STREAMOFF, &type);
			fStreaming = false;
		}
		for (const Mapped& mapped : fBuffers)
		{
			munmap(mapped.memory, mapped.length);
		}
		fBuffers.clear();
		close(fDevice);
		fDevice = -1;
	}

	bool IsRunning() const override { return fStreaming; }

	bool Read(std::vector<uint8_t>& rgba, int& width, int& height, bool& vanished) override
	{
		vanished = false;
		if (!fStreaming)
		{
			return false;
		}
		v4l2_buffer buffer = {};
		buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
		buffer.memory = V4L2_MEMORY_MMAP;
		bool got = false;
		// Only the newest frame matters: older ones are handed back at once.
		while (Ioctl(fDevice, VIDIOC_DQBUF, &buffer) == 0)
		{
			// An incomplete frame is not converted but is still queued again below. At 640 x 480
			// with a stride of 1280, a full frame has 614400 bytes.
			if (buffer.index < fBuffers.size() && buffer.bytesused >= unsigned(fStride * fHeight))
			{
				Convert(static_cast<const uint8_t*>(fBuffers[buffer.index].memory), rgba);
				got = true;
			}
			// The pixels are already copied, so the driver may overwrite the buffer. Without this
			// it would run out of buffers to fill.
			Ioctl(fDevice, VIDIOC_QBUF, &buffer);
		}
		// The errno is that of the dequeue that ended the loop. EAGAIN means the queue is drained;
		// another error reports the device as gone, even if a frame was converted in this call.
		if (errno != EAGAIN)
		{
			vanished = true;
			return false;
		}
		width = fWidth;
		height = fHeight;
		return got;
	}

private:
	struct Mapped
	{
		void* memory;
		size_t length;
	};

	// Four bytes Y0 U Y1 V describe two pixels that share U and V. The factors are scaled by 256,
	// and adding 128 rounds before the shift. With U = V = 128, Y = 235 gives (219 * 298 + 128) >>
	// 8 = 255 and Y = 16 gives 0.
	void Convert(const uint8_t* yuyv, std::vector<uint8_t>& rgba) const
	{
		rgba.resize(size_t(fWidth) * size_t(fHeight) * 4);
		for (int y = 0; y < fHeight; ++y)
		{
			const uint8_t* in = yuyv + size_t(y) * size_t(fStride);
			uint8_t* out = rgba.data() + size_t(y) * size_t(fWidth) * 4;
			for (int x = 0; x + 1 < fWidth; x += 2)
			{
				const int u = in[x * 2 + 1] - 128;
				const int v = in[x * 2 + 3] - 128;
				for (int k = 0; k < 2; ++k)
				{
					const int c = (in[(x + k) * 2] - 16) * 298;
					uint8_t* p = out + (x + k) * 4;
					p[0] = Clamp((c + 409 * v + 128) >> 8);
					p[1] = Clamp((c - 100 * u - 208 * v + 128) >> 8);
					p[2] = Clamp((c + 516 * u + 128) >> 8);
					p[3] = 255;
				}
			}
		}
	}

	std::string fPath;
	int fDevice = -1;
	int fWidth = 0;
	int fHeight = 0;
	int fStride = 0;
	bool fStreaming = false;
	std::vector<Mapped> fBuffers;
};

bool DeviceExists(const char* path)
{
	struct stat info = {};
	return stat(path, &info) == 0 && S_ISCHR(info.st_mode);
}

} // namespace

std::unique_ptr<MCameraSource> LinuxCameraCapture::SyntheticSource()
{
	return std::make_unique<SyntheticCamera>();
}

std::unique_ptr<MCameraSource> LinuxCameraCapture::DefaultSource(Position position)
{
	// A front camera without a second device falls back to the first one.
	const char* path = position == kFront && DeviceExists("/dev/video1") ? "/dev/video1" : "/dev/video0";
	if (DeviceExists(path))
	{
		return std::make_unique<V4L2Camera>(path);
	}
	return SyntheticSource();
}

LinuxCameraCapture::LinuxCameraCapture(Position position, SourceFactory factory) :
	fPosition(position),
	fFactory(factory ? factory : &LinuxCameraCapture::DefaultSource)
{
}

LinuxCameraCapture::~LinuxCameraCapture()
{
	TearDown();
}

void LinuxCameraCapture::Setup()
{
	// A running capture is left alone, so repeated calls neither reopen the device nor raise
	// fStarts.
	if (IsRunning())
	{
		return;
	}
	fSource = fFactory(fPosition);
	std::string error;
	if (!fSource || !fSource->Start(kWidth, kHeight, error))
	{
		Vyr_Log("WARNING: the camera could not start: %s\n", error.c_str());
		fSource.reset();
		return;
	}
	++fStarts;
}

void LinuxCameraCapture::TearDown()
{
	if (fSource)
	{
		fSource->Stop();
		fSource.reset();
	}
	fFrame.clear();
	fWidth = fHeight = 0;
}

void LinuxCameraCapture::ChangePosition(Position position)
{
	if (position == fPosition)
	{
		return;
	}
	// The old source must go first, or Setup would see it running and return. fPosition changes
	// before Setup, which passes it to the factory.
	TearDown();
	fPosition = position;
	Setup();
}

bool LinuxCameraCapture::Poll()
{
	if (!IsRunning())
	{
		return false;
	}
	std::vector<uint8_t> frame;
	int width = 0;
	int height = 0;
	bool vanished = false;
	if (!fSource->Read(frame, width, height, vanished))
	{
		if (vanished)
		{
			// The picture keeps its last frame; the capture ends cleanly.
			Vyr_Log("WARNING: the camera has gone; capture stopped\n");
			fSource->Stop();
			fSource.reset();
		}
		return false;
	}
	// Reversing whole 32-bit pixels mirrors the row while each pixel keeps its RGBA byte order.
	if (fPosition == kFront)
	{
		for (int y = 0; y < height; ++y)
		{
			auto* row = reinterpret_cast<uint32_t*>(frame.data() + size_t(y) * size_t(width) * 4);
			std::reverse(row, row + width);
		}
	}
	// Replaced only after a successful read, so a Poll without a new frame leaves the previous
	// picture and size in place.
	fFrame.swap(frame);
	fWidth = width;
	fHeight = height;
	return true;
}

} // namespace Vyr

/*
 * Turns the video stream of a file or URL into tightly packed RGBA frames of one fixed size. Open
 * checks the source through an FFmpegStreamReader and records size, duration and the presence of
 * sound. NextFrame then pulls decoded frames, drops those before the last seek's time, converts
 * the first that remains and copies it to the caller's buffer. Open must succeed first; until then
 * NextFrame and Seek return false.
 */
#include "linux/Video/Vyr_LinuxVideoDecoder.h"

#include "linux/Video/Vyr_FFmpegStreamReader.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace Vyr
{

struct LinuxVideoDecoder::State
{
	FFmpegStreamReader reader;
	SwsContext* scaler = nullptr;
	// The converter's vector code writes whole blocks past a row's last pixel, so it draws
	// into a picture with aligned, padded rows and the frame is copied out of it.
	uint8_t* picture[4] = {};
	int pictureStrides[4] = {};

	~State()
	{
		sws_freeContext(scaler);
		// av_image_alloc puts the whole picture in one block, so freeing the first plane's pointer
		// is enough.
		av_freep(&picture[0]);
	}
};

LinuxVideoDecoder::LinuxVideoDecoder() = default;
// Defined here because unique_ptr can delete State only where the type is complete.
LinuxVideoDecoder::~LinuxVideoDecoder() = default;

bool LinuxVideoDecoder::IsOpen() const
{
	return fState != nullptr;
}

bool LinuxVideoDecoder::Open(const std::string& path, std::string& error, bool isRemote)
{
	fState.reset();
	// Built aside and moved into fState only at the end, so a failed Open leaves the decoder
	// closed, even if it was open before.
	auto state = std::make_unique<State>();
	FFmpegStreamReader& reader = state->reader;
	std::string reason;
	switch (reader.Open(path, isRemote, AVMEDIA_TYPE_VIDEO, reason))
	{
	case FFmpegStreamReader::OpenStep::kOpened:
		break;
	case FFmpegStreamReader::OpenStep::kInput:
		error = "cannot open " + path + ": " + reason;
		return false;
	case FFmpegStreamReader::OpenStep::kStreamInfo:
		error = "cannot read the streams of " + path + ": " + reason;
		return false;
	case FFmpegStreamReader::OpenStep::kNoDecoder:
		error = "no decoder for the video of " + path;
		return false;
	case FFmpegStreamReader::OpenStep::kNoStream:
		error = "no video stream in " + path;
		return false;
	case FFmpegStreamReader::OpenStep::kDecoder:
		error = "cannot decode the video of " + path;
		return false;
	case FFmpegStreamReader::OpenStep::kMemory:
		error = "out of memory";
		return false;
	}
	const AVCodecContext* codec = reader.GetCodec();
	if (codec->width <= 0 || codec->height <= 0 || codec->width > 8192 || codec->height > 8192)
	{
		error = "unsupported picture size in " + path;
		return false;
	}
	const AVStream* stream = reader.GetStream();
	const AVFormatContext* format = reader.GetFormat();
	fWidth = codec->width;
	fHeight = codec->height;
	if (stream->duration > 0)
	{
		// The stream's own duration comes first, in its ticks: 450000 ticks of 1/90000 are 5
		// seconds. Otherwise the container's is used, counted in microseconds.
		fDuration = double(stream->duration) * av_q2d(stream->time_base);
	}
	else if (format->duration > 0)
	{
		fDuration = double(format->duration) / AV_TIME_BASE;
	}
	fHasAudio = av_find_best_stream(reader.GetFormat(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
	fState = std::move(state);
	return true;
}

bool LinuxVideoDecoder::NextFrame(std::vector<uint8_t>& rgba, double& time)
{
	if (!fState)
	{
		return false;
	}
	State& s = *fState;
	AVFrame* frame = nullptr;
	while (s.reader.NextFrame(frame, time) == FFmpegStreamReader::Read::kFrame)
	{
		// A seek lands on a key frame that may be earlier. After Seek(2.0), frames at 1.92 and
		// 1.96 are dropped and the one at 2.0 is kept; the small margin absorbs rounding in the
		// timestamps. Without a pending seek the limit is -1.
		if (time + 1e-6 < s.reader.GetSkipUntil())
		{
			continue;
		}
		s.reader.ClearSkip();
		// The context is reused while size and format stay the same and rebuilt when the stream
		// changes them; the output keeps the size found by Open.
		s.scaler = sws_getCachedContext(s.scaler, frame->width, frame->height, AVPixelFormat(frame->format),
			fWidth, fHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
		if (!s.scaler)
		{
			return false;
		}
		// Allocated with the first frame and kept, as the output size is fixed for this State.
		if (!s.picture[0] && av_image_alloc(s.picture, s.pictureStrides, fWidth, fHeight + 1, AV_PIX_FMT_RGBA, 64) < 0)
		{
			av_frame_unref(frame);
			return false;
		}
		sws_scale(s.scaler, frame->data, frame->linesize, 0, frame->height, s.picture, s.pictureStrides);
		av_frame_unref(frame);
		const size_t row = size_t(fWidth) * 4;
		rgba.resize(row * size_t(fHeight));
		for (int y = 0; y < fHeight; ++y)
		{
			// Rows are copied one by one because the strides are padded: a width of 100 needs 400
			// bytes, but its row takes 448 at 64-byte alignment.
			std::memcpy(rgba.data() + row * size_t(y), s.picture[0] + size_t(s.pictureStrides[0]) * size_t(y), row);
		}
		return true;
	}
	return false;
}

bool LinuxVideoDecoder::Seek(double seconds)
{
	return fState && fState->reader.Seek(seconds);
}

} // namespace Vyr

#include "linux/Video/Vyr_LinuxVideoDecoder.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace Vyr
{

struct LinuxVideoDecoder::State
{
	AVFormatContext* format = nullptr;
	AVCodecContext* codec = nullptr;
	SwsContext* scaler = nullptr;
	AVPacket* packet = nullptr;
	AVFrame* frame = nullptr;
	int stream = -1;
	bool draining = false;
	// Frames before this time are decoded and dropped after a seek.
	double skipUntil = -1.0;

	~State()
	{
		sws_freeContext(scaler);
		av_frame_free(&frame);
		av_packet_free(&packet);
		avcodec_free_context(&codec);
		avformat_close_input(&format);
	}
};

namespace
{

std::string ErrorText(int code)
{
	char text[AV_ERROR_MAX_STRING_SIZE] = {};
	av_strerror(code, text, sizeof(text));
	return text;
}

} // namespace

LinuxVideoDecoder::LinuxVideoDecoder() = default;
LinuxVideoDecoder::~LinuxVideoDecoder() = default;

bool LinuxVideoDecoder::IsOpen() const
{
	return fState != nullptr;
}

bool LinuxVideoDecoder::Open(const std::string& path, std::string& error, bool isRemote)
{
	fState.reset();
	auto state = std::make_unique<State>();
	// A local path is a file URL: a name such as "concat:" or "pipe:" must not choose another
	// of FFmpeg's readers.
	AVDictionary* options = nullptr;
	if (!isRemote)
	{
		av_dict_set(&options, "protocol_whitelist", "file", 0);
	}
	const std::string url = isRemote ? path : "file:" + path;
	int result = avformat_open_input(&state->format, url.c_str(), nullptr, &options);
	av_dict_free(&options);
	if (result < 0)
	{
		error = "cannot open " + path + ": " + ErrorText(result);
		return false;
	}
	result = avformat_find_stream_info(state->format, nullptr);
	if (result < 0)
	{
		error = "cannot read the streams of " + path + ": " + ErrorText(result);
		return false;
	}
	const AVCodec* decoder = nullptr;
	state->stream = av_find_best_stream(state->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
	if (state->stream < 0 || !decoder)
	{
		error = state->stream == AVERROR_DECODER_NOT_FOUND ? "no decoder for the video of " + path
														   : "no video stream in " + path;
		return false;
	}
	AVStream* stream = state->format->streams[state->stream];
	state->codec = avcodec_alloc_context3(decoder);
	if (!state->codec || avcodec_parameters_to_context(state->codec, stream->codecpar) < 0 ||
		(result = avcodec_open2(state->codec, decoder, nullptr)) < 0)
	{
		error = "cannot decode the video of " + path;
		return false;
	}
	if (state->codec->width <= 0 || state->codec->height <= 0 || state->codec->width > 8192 ||
		state->codec->height > 8192)
	{
		error = "unsupported picture size in " + path;
		return false;
	}
	state->packet = av_packet_alloc();
	state->frame = av_frame_alloc();
	if (!state->packet || !state->frame)
	{
		error = "out of memory";
		return false;
	}
	fWidth = state->codec->width;
	fHeight = state->codec->height;
	if (stream->duration > 0)
	{
		fDuration = double(stream->duration) * av_q2d(stream->time_base);
	}
	else if (state->format->duration > 0)
	{
		fDuration = double(state->format->duration) / AV_TIME_BASE;
	}
	fHasAudio = av_find_best_stream(state->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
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
	AVStream* stream = s.format->streams[s.stream];
	for (;;)
	{
		int result = avcodec_receive_frame(s.codec, s.frame);
		if (result == 0)
		{
			const int64_t pts = s.frame->best_effort_timestamp != AV_NOPTS_VALUE ? s.frame->best_effort_timestamp : 0;
			time = double(pts) * av_q2d(stream->time_base);
			if (time + 1e-6 < s.skipUntil)
			{
				continue;
			}
			s.skipUntil = -1.0;
			s.scaler = sws_getCachedContext(s.scaler, s.frame->width, s.frame->height,
				AVPixelFormat(s.frame->format), fWidth, fHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
				nullptr);
			if (!s.scaler)
			{
				return false;
			}
			rgba.resize(size_t(fWidth) * size_t(fHeight) * 4);
			uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
			int strides[4] = {fWidth * 4, 0, 0, 0};
			sws_scale(s.scaler, s.frame->data, s.frame->linesize, 0, s.frame->height, planes, strides);
			av_frame_unref(s.frame);
			return true;
		}
		if (result != AVERROR(EAGAIN) || s.draining)
		{
			return false;
		}
		// Feed the decoder the next packet of the picture stream.
		for (;;)
		{
			result = av_read_frame(s.format, s.packet);
			if (result < 0)
			{
				s.draining = true;
				avcodec_send_packet(s.codec, nullptr);
				break;
			}
			const bool ours = s.packet->stream_index == s.stream;
			if (ours)
			{
				result = avcodec_send_packet(s.codec, s.packet);
			}
			av_packet_unref(s.packet);
			if (ours)
			{
				if (result < 0 && result != AVERROR(EAGAIN))
				{
					return false;
				}
				break;
			}
		}
	}
}

bool LinuxVideoDecoder::Seek(double seconds)
{
	if (!fState)
	{
		return false;
	}
	State& s = *fState;
	AVStream* stream = s.format->streams[s.stream];
	const int64_t target = int64_t(seconds / av_q2d(stream->time_base));
	if (av_seek_frame(s.format, s.stream, target, AVSEEK_FLAG_BACKWARD) < 0)
	{
		return false;
	}
	avcodec_flush_buffers(s.codec);
	s.draining = false;
	s.skipUntil = seconds;
	return true;
}

} // namespace Vyr

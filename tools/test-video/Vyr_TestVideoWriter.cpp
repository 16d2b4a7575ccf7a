#include "Vyr_TestVideoWriter.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <vector>

namespace Vyr
{

namespace
{

struct Writer
{
	AVFormatContext* format = nullptr;
	AVCodecContext* codec = nullptr;
	AVFrame* frame = nullptr;
	AVPacket* packet = nullptr;
	SwsContext* scaler = nullptr;
	AVStream* stream = nullptr;

	~Writer()
	{
		sws_freeContext(scaler);
		av_packet_free(&packet);
		av_frame_free(&frame);
		avcodec_free_context(&codec);
		if (format)
		{
			if (format->pb)
			{
				avio_closep(&format->pb);
			}
			avformat_free_context(format);
		}
	}

	bool Drain(bool flush)
	{
		if (avcodec_send_frame(codec, flush ? nullptr : frame) < 0)
		{
			return false;
		}
		while (avcodec_receive_packet(codec, packet) == 0)
		{
			av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
			packet->stream_index = stream->index;
			if (av_interleaved_write_frame(format, packet) < 0)
			{
				return false;
			}
		}
		return true;
	}
};

} // namespace

bool WriteTestVideo(const std::string& path, const TestVideo& video, std::string& error)
{
	Writer w;
	if (avformat_alloc_output_context2(&w.format, nullptr, "mp4", path.c_str()) < 0)
	{
		error = "no MP4 muxer";
		return false;
	}
	const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
	w.stream = encoder ? avformat_new_stream(w.format, nullptr) : nullptr;
	w.codec = encoder ? avcodec_alloc_context3(encoder) : nullptr;
	if (!w.stream || !w.codec)
	{
		error = "no MPEG-4 encoder";
		return false;
	}
	w.codec->width = video.width;
	w.codec->height = video.height;
	w.codec->time_base = AVRational{1, video.framesPerSecond};
	w.codec->framerate = AVRational{video.framesPerSecond, 1};
	w.codec->pix_fmt = AV_PIX_FMT_YUV420P;
	w.codec->gop_size = 10;
	w.codec->max_b_frames = 0;
	w.codec->bit_rate = 400000;
	if (w.format->oformat->flags & AVFMT_GLOBALHEADER)
	{
		w.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
	}
	if (avcodec_open2(w.codec, encoder, nullptr) < 0 || avcodec_parameters_from_context(w.stream->codecpar, w.codec) < 0)
	{
		error = "cannot open the encoder";
		return false;
	}
	w.stream->time_base = w.codec->time_base;
	if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(w.format, nullptr) < 0)
	{
		error = "cannot write " + path;
		return false;
	}
	w.frame = av_frame_alloc();
	w.packet = av_packet_alloc();
	w.frame->format = w.codec->pix_fmt;
	w.frame->width = video.width;
	w.frame->height = video.height;
	if (av_frame_get_buffer(w.frame, 0) < 0)
	{
		error = "out of memory";
		return false;
	}
	w.scaler = sws_getContext(video.width, video.height, AV_PIX_FMT_RGBA, video.width, video.height,
		AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
	std::vector<uint8_t> rgba(size_t(video.width) * size_t(video.height) * 4);
	for (int i = 0; i < video.frameCount; ++i)
	{
		const uint32_t color = video.colorOfFrame(i);
		for (size_t p = 0; p < rgba.size(); p += 4)
		{
			rgba[p] = uint8_t(color);
			rgba[p + 1] = uint8_t(color >> 8);
			rgba[p + 2] = uint8_t(color >> 16);
			rgba[p + 3] = 255;
		}
		av_frame_make_writable(w.frame);
		const uint8_t* planes[1] = {rgba.data()};
		const int strides[1] = {video.width * 4};
		sws_scale(w.scaler, planes, strides, 0, video.height, w.frame->data, w.frame->linesize);
		w.frame->pts = i;
		if (!w.Drain(false))
		{
			error = "cannot encode frame " + std::to_string(i);
			return false;
		}
	}
	if (!w.Drain(true) || av_write_trailer(w.format) < 0)
	{
		error = "cannot finish " + path;
		return false;
	}
	return true;
}

} // namespace Vyr

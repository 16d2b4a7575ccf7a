/*
 * Encodes a generated clip into an MP4 file with FFmpeg. For each frame the caller's colour fills
 * an RGBA buffer, which is scaled to YUV420P and sent through the MPEG-4 encoder; a tone, if asked
 * for, is then encoded up to the same moment, so both streams advance together. Writer owns the
 * muxer and the packet that both encoders share, while Tone keeps its own encoder and frame.
 * Streams must exist before the header is written, packets come after it, and both encoders are
 * flushed before the trailer.
 */
#include "Vyr_TestVideoWriter.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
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
	// Owned by format and freed with it, so the destructor does not release it.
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
				// avformat_free_context does not close the output file, so that is done first.
				avio_closep(&format->pb);
			}
			avformat_free_context(format);
		}
	}

	bool Drain(bool flush) { return Send(codec, stream, flush ? nullptr : frame); }

	// A null input starts the encoder's flush and brings out the packets it still holds. The loop
	// ends when the encoder wants more input or has finished.
	bool Send(AVCodecContext* from, AVStream* to, AVFrame* input)
	{
		if (avcodec_send_frame(from, input) < 0)
		{
			return false;
		}
		while (avcodec_receive_packet(from, packet) == 0)
		{
			// Writing the header may change a stream's time base, so timestamps are converted
			// here. If the muxer chose 1/15360, picture 1 at 30 frames a second would become 512.
			av_packet_rescale_ts(packet, from->time_base, to->time_base);
			packet->stream_index = to->index;
			if (av_interleaved_write_frame(format, packet) < 0)
			{
				return false;
			}
		}
		return true;
	}
};

// The tone's encoder and the samples written so far.
struct Tone
{
	// Stays null when no tone is wanted; WriteTestVideo tests it to decide whether there is sound
	// to encode.
	AVCodecContext* codec = nullptr;
	AVStream* stream = nullptr;
	AVFrame* frame = nullptr;
	int64_t written = 0;
	int hz = 0;

	~Tone()
	{
		av_frame_free(&frame);
		avcodec_free_context(&codec);
	}

	bool Open(Writer& w, const TestVideo& video, std::string& error)
	{
		const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
		stream = encoder ? avformat_new_stream(w.format, nullptr) : nullptr;
		codec = encoder ? avcodec_alloc_context3(encoder) : nullptr;
		if (!stream || !codec)
		{
			error = "no AAC encoder";
			return false;
		}
		hz = video.toneHz;
		codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
		codec->sample_rate = video.sampleRate;
		av_channel_layout_default(&codec->ch_layout, 1);
		codec->bit_rate = 64000;
		codec->time_base = AVRational{1, video.sampleRate};
		// The flag puts the codec's setup data in the container's header and must be set before
		// avcodec_open2.
		if (w.format->oformat->flags & AVFMT_GLOBALHEADER)
		{
			codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
		}
		if (avcodec_open2(codec, encoder, nullptr) < 0 || avcodec_parameters_from_context(stream->codecpar, codec) < 0)
		{
			error = "cannot open the AAC encoder";
			return false;
		}
		stream->time_base = codec->time_base;
		frame = av_frame_alloc();
		frame->format = codec->sample_fmt;
		frame->sample_rate = codec->sample_rate;
		frame->nb_samples = codec->frame_size > 0 ? codec->frame_size : 1024;
		av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
		if (av_frame_get_buffer(frame, 0) < 0)
		{
			error = "out of memory";
			return false;
		}
		return true;
	}

	// Encodes whole frames of the tone up to the sample.
	bool WriteUntil(Writer& w, int64_t until)
	{
		// Whole frames overshoot the target and later calls catch up. At 22050 Hz and 30 pictures
		// a second, with 1024-sample frames, the targets 735, 1470, 2205 and 2940 leave written at
		// 1024, 2048, 3072 and 3072.
		while (written < until)
		{
			// The encoder may still hold a reference to the last buffer; this gives the frame one
			// of its own before it is overwritten.
			av_frame_make_writable(frame);
			auto* samples = reinterpret_cast<float*>(frame->data[0]);
			for (int i = 0; i < frame->nb_samples; ++i)
			{
				// The phase comes from the absolute sample number, so the wave runs on without a
				// click between frames.
				samples[i] = 0.5f * float(std::sin(2.0 * M_PI * hz * double(written + i) / codec->sample_rate));
			}
			frame->pts = written;
			written += frame->nb_samples;
			if (!w.Send(codec, stream, frame))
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
	// The encoders' statistics are no news to a test.
	if (av_log_get_level() > AV_LOG_WARNING)
	{
		av_log_set_level(AV_LOG_WARNING);
	}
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
	// Declared after w, so it is destroyed first, while the muxer that owns its stream still
	// exists. It must be opened before the header is written.
	Tone tone;
	if (video.toneHz > 0 && !tone.Open(w, video, error))
	{
		return false;
	}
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
			// Unpacks red from the low byte: 0x0000ff gives 255, 0, 0, which is pure red.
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
		// The target is the end of picture i in samples; the 64-bit product keeps long clips from
		// overflowing.
		if (!w.Drain(false) ||
			(tone.codec && !tone.WriteUntil(w, int64_t(i + 1) * video.sampleRate / video.framesPerSecond)))
		{
			error = "cannot encode frame " + std::to_string(i);
			return false;
		}
	}
	if (!w.Drain(true) || (tone.codec && !w.Send(tone.codec, tone.stream, nullptr)) ||
		av_write_trailer(w.format) < 0)
	{
		error = "cannot finish " + path;
		return false;
	}
	return true;
}

} // namespace Vyr

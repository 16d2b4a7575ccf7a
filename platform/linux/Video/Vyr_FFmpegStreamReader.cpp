/*
 * Reads one stream of a media source and decodes it frame by frame. Open builds the format
 * context, codec context, packet and frame in that order, and Close releases them and resets the
 * remaining state. NextFrame asks the decoder for a frame first and feeds it packets only when it
 * runs dry. Seek moves the input, empties the decoder and leaves in fSkipUntil the time before
 * which the caller drops frames.
 */
#include "linux/Video/Vyr_FFmpegStreamReader.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <mutex>

namespace Vyr
{

std::string FFmpegErrorText(int code)
{
	char text[AV_ERROR_MAX_STRING_SIZE] = {};
	av_strerror(code, text, sizeof(text));
	return text;
}

FFmpegStreamReader::FFmpegStreamReader()
{
	// A few bytes of a damaged or hostile file can claim tables of billions of entries, which
	// FFmpeg would allocate before it reads them; no game video needs blocks this large.
	static std::once_flag capped;
	// FFmpeg's limit is global to the process, so setting it once covers every later reader.
	std::call_once(capped, []
		{ av_max_alloc(kMaxAllocation); });
}

FFmpegStreamReader::~FFmpegStreamReader()
{
	Close();
}

void FFmpegStreamReader::Close()
{
	// Each of these calls accepts a null pointer and nulls the member it frees, so Close works on
	// a half-opened reader and may run twice.
	av_frame_free(&fFrame);
	av_packet_free(&fPacket);
	avcodec_free_context(&fCodec);
	avformat_close_input(&fFormat);
	fStream = -1;
	fDraining = false;
	fSkipUntil = -1.0;
}

bool FFmpegStreamReader::IsOpen() const
{
	// Open allocates the frame last, so a frame means that the format, codec, stream and packet
	// exist too.
	return fFrame != nullptr;
}

AVStream* FFmpegStreamReader::GetStream() const
{
	return fStream >= 0 ? fFormat->streams[fStream] : nullptr;
}

double FFmpegStreamReader::GetTimeBase() const
{
	return fStream >= 0 ? av_q2d(fFormat->streams[fStream]->time_base) : 0.0;
}

FFmpegStreamReader::OpenStep FFmpegStreamReader::Open(
	const std::string& path, bool isRemote, AVMediaType type, std::string& reason)
{
	Close();
	OpenStep step = OpenStep::kOpened;
	// A local path is a file URL: a name such as "concat:" or "pipe:" must not choose another
	// of FFmpeg's readers.
	AVDictionary* options = nullptr;
	if (!isRemote)
	{
		av_dict_set(&options, "protocol_whitelist", "file", 0);
	}
	const std::string url = isRemote ? path : "file:" + path;
	int result = avformat_open_input(&fFormat, url.c_str(), nullptr, &options);
	av_dict_free(&options);
	const AVCodec* decoder = nullptr;
	if (result < 0)
	{
		step = OpenStep::kInput;
	}
	else if ((result = avformat_find_stream_info(fFormat, nullptr)) < 0)
	{
		step = OpenStep::kStreamInfo;
	}
	else if ((fStream = av_find_best_stream(fFormat, type, -1, -1, &decoder, 0)) < 0 || !decoder)
	{
		// fStream holds FFmpeg's negative error code here, so it must be read before it goes back
		// to -1.
		step = fStream == AVERROR_DECODER_NOT_FOUND ? OpenStep::kNoDecoder : OpenStep::kNoStream;
		fStream = -1;
	}
	else if (!(fCodec = avcodec_alloc_context3(decoder)) ||
		avcodec_parameters_to_context(fCodec, fFormat->streams[fStream]->codecpar) < 0 ||
		avcodec_open2(fCodec, decoder, nullptr) < 0)
	{
		step = OpenStep::kDecoder;
	}
	else if (!(fPacket = av_packet_alloc()) || !(fFrame = av_frame_alloc()))
	{
		step = OpenStep::kMemory;
	}
	if (step != OpenStep::kOpened)
	{
		// Only the first two steps leave a negative result; the later ones give an empty reason.
		reason = result < 0 ? FFmpegErrorText(result) : std::string();
		Close();
	}
	return step;
}

FFmpegStreamReader::Read FFmpegStreamReader::NextFrame(AVFrame*& frame, double& time)
{
	if (!IsOpen())
	{
		return Read::kError;
	}
	for (;;)
	{
		// One packet can yield several frames, so the decoder is emptied before it gets more
		// input.
		int result = avcodec_receive_frame(fCodec, fFrame);
		if (result == 0)
		{
			const int64_t pts = fFrame->best_effort_timestamp != AV_NOPTS_VALUE ? fFrame->best_effort_timestamp : 0;
			// Ticks become seconds: 180000 ticks of 1/90000 give 2.0.
			time = double(pts) * GetTimeBase();
			frame = fFrame;
			return Read::kFrame;
		}
		if (result == AVERROR_EOF)
		{
			return Read::kEnd;
		}
		// EAGAIN asks for more input, which a draining decoder can no longer be given.
		if (result != AVERROR(EAGAIN) || fDraining)
		{
			return Read::kError;
		}
		// Feed the decoder the next packet of its stream.
		for (;;)
		{
			result = av_read_frame(fFormat, fPacket);
			if (result < 0)
			{
				// A failed read ends the input. The null packet makes the decoder hand out the
				// frames it still holds and then report AVERROR_EOF, which becomes kEnd.
				fDraining = true;
				avcodec_send_packet(fCodec, nullptr);
				break;
			}
			const bool ours = fPacket->stream_index == fStream;
			if (ours)
			{
				result = avcodec_send_packet(fCodec, fPacket);
			}
			av_packet_unref(fPacket);
			if (ours)
			{
				if (result < 0 && result != AVERROR(EAGAIN))
				{
					return Read::kError;
				}
				break;
			}
		}
	}
}

bool FFmpegStreamReader::Seek(double seconds)
{
	if (!IsOpen())
	{
		return false;
	}
	const int64_t target = int64_t(seconds / GetTimeBase());
	if (av_seek_frame(fFormat, fStream, target, AVSEEK_FLAG_BACKWARD) < 0)
	{
		return false;
	}
	// Flushing drops what was buffered at the old position and ends draining, so reading can go on
	// even after kEnd. It follows a successful seek only; a failed one leaves the decoder as it
	// was.
	avcodec_flush_buffers(fCodec);
	av_frame_unref(fFrame);
	fDraining = false;
	fSkipUntil = seconds;
	return true;
}

} // namespace Vyr

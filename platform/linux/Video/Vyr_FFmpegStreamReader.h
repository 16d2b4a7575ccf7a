// Vyr::FFmpegStreamReader: one stream of a media file (its picture or its sound) read and
// decoded with FFmpeg's libraries, frame by frame, with seeking. The picture's decoder and the
// video's sound each convert what it gives in their own way.
#pragma once

#include <memory>
#include <string>

extern "C"
{
#include <libavutil/avutil.h>
}

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace Vyr
{

class FFmpegStreamReader
{
public:
	// The largest block FFmpeg may allocate in this process once a reader exists.
	static constexpr size_t kMaxAllocation = size_t(256) << 20;

	// Where opening stopped, so that each user can say it in its own words.
	enum class OpenStep
	{
		kOpened,
		kInput,
		kStreamInfo,
		kNoStream,
		kNoDecoder,
		kDecoder,
		kMemory,
	};
	enum class Read
	{
		kFrame,
		kEnd,
		kError,
	};

	FFmpegStreamReader();
	~FFmpegStreamReader();

	FFmpegStreamReader(const FFmpegStreamReader&) = delete;
	FFmpegStreamReader& operator=(const FFmpegStreamReader&) = delete;

	// Opens the best stream of the type. A local path is only ever read as a file; a remote
	// source is a URL. On failure reason holds FFmpeg's own words where it gave any.
	OpenStep Open(const std::string& path, bool isRemote, AVMediaType type, std::string& reason);
	bool IsOpen() const;

	// The next decoded frame, owned by the reader until the next call or seek; time is its
	// presentation time in seconds.
	Read NextFrame(AVFrame*& frame, double& time);
	// Goes back to the key frame at or before the time; what comes before the time is for
	// the user to drop (see GetSkipUntil).
	bool Seek(double seconds);
	// The time of the last seek while nothing at or after it has been used; negative otherwise.
	double GetSkipUntil() const { return fSkipUntil; }
	void ClearSkip() { fSkipUntil = -1.0; }

	AVFormatContext* GetFormat() const { return fFormat; }
	AVStream* GetStream() const;
	AVCodecContext* GetCodec() const { return fCodec; }
	// Seconds of one tick of the stream's timestamps.
	double GetTimeBase() const;

private:
	void Close();

	AVFormatContext* fFormat = nullptr;
	AVCodecContext* fCodec = nullptr;
	AVPacket* fPacket = nullptr;
	AVFrame* fFrame = nullptr;
	int fStream = -1;
	bool fDraining = false;
	double fSkipUntil = -1.0;
};

// FFmpeg's words for one of its error codes.
std::string FFmpegErrorText(int code);

} // namespace Vyr

// The stream reader under the video's picture and sound: each stream of a generated clip
// decodes whole and in order to its end, a seek lands at or before its time and tells what to
// drop, and files that cannot be read say at which step they failed.
#include "Vyr_TestVideoWriter.h"
#include "linux/Video/Vyr_FFmpegStreamReader.h"
#include "linux/Video/Vyr_LinuxVideoDecoder.h"
#include "support/LargestAllocation.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <vector>

namespace
{

using Vyr::FFmpegStreamReader;
using Read = FFmpegStreamReader::Read;
using Step = FFmpegStreamReader::OpenStep;

class VideoStreamReaderTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Vyr::TestVideo clip;
		clip.toneHz = 440;
		std::string error;
		ASSERT_TRUE(Vyr::WriteTestVideo(folder.PathFor("tone.mp4"), clip, error)) << error;
		clip.toneHz = 0;
		ASSERT_TRUE(Vyr::WriteTestVideo(folder.PathFor("silent.mp4"), clip, error)) << error;
		TemporaryFolder::Write(folder.PathFor("notes.mp4"), "plain text, no container at all");
	}

	// The times of every frame left in the stream; samples counts the sound's frames.
	static std::vector<double> ReadToEnd(FFmpegStreamReader& reader, int* samples = nullptr)
	{
		std::vector<double> times;
		AVFrame* frame = nullptr;
		double time = 0.0;
		Read read;
		while ((read = reader.NextFrame(frame, time)) == Read::kFrame)
		{
			times.push_back(time);
			if (samples)
			{
				*samples += frame->nb_samples;
			}
		}
		EXPECT_EQ(Read::kEnd, read);
		EXPECT_EQ(Read::kEnd, reader.NextFrame(frame, time)) << "the end stays the end";
		return times;
	}

	TemporaryFolder folder{"vyr-stream-reader"};
};

TEST_F(VideoStreamReaderTest, EachStreamDecodesWholeInOrderAndSeeksBack)
{
	FFmpegStreamReader picture;
	std::string reason;
	ASSERT_EQ(Step::kOpened, picture.Open(folder.PathFor("tone.mp4"), false, AVMEDIA_TYPE_VIDEO, reason));
	std::vector<double> times = ReadToEnd(picture);
	ASSERT_EQ(30u, times.size());
	for (size_t i = 0; i < times.size(); ++i)
	{
		EXPECT_NEAR(double(i) / 30.0, times[i], 1e-3) << i;
	}

	ASSERT_TRUE(picture.Seek(0.5));
	EXPECT_DOUBLE_EQ(0.5, picture.GetSkipUntil());
	times = ReadToEnd(picture);
	ASSERT_FALSE(times.empty());
	EXPECT_LE(times.front(), 0.5 + 1e-6) << "a seek goes back to a key frame";
	EXPECT_EQ(15, std::count_if(times.begin(), times.end(), [](double t)
					  { return t + 1e-6 >= 0.5; }));

	FFmpegStreamReader sound;
	ASSERT_EQ(Step::kOpened, sound.Open(folder.PathFor("tone.mp4"), false, AVMEDIA_TYPE_AUDIO, reason));
	EXPECT_EQ(22050, sound.GetCodec()->sample_rate);
	int samples = 0;
	times = ReadToEnd(sound, &samples);
	EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
	EXPECT_NEAR(22050, samples, 2048) << "about a second of sound";
}

TEST_F(VideoStreamReaderTest, FilesThatCannotBeReadSayWhereTheyStopped)
{
	struct Case
	{
		std::string path;
		AVMediaType type;
		Step step;
	};
	const std::vector<Case> cases = {
		{folder.PathFor("missing.mp4"), AVMEDIA_TYPE_VIDEO, Step::kInput},
		// A local name is only a file: no other reader of FFmpeg's is chosen by it.
		{"concat:" + folder.PathFor("tone.mp4"), AVMEDIA_TYPE_VIDEO, Step::kInput},
		{folder.PathFor("notes.mp4"), AVMEDIA_TYPE_VIDEO, Step::kInput},
		{folder.PathFor("silent.mp4"), AVMEDIA_TYPE_AUDIO, Step::kNoStream},
	};
	for (const Case& c : cases)
	{
		FFmpegStreamReader reader;
		std::string reason;
		EXPECT_EQ(c.step, reader.Open(c.path, false, c.type, reason)) << c.path;
		EXPECT_EQ(c.step == Step::kInput, !reason.empty()) << c.path << ": " << reason;
		EXPECT_FALSE(reader.IsOpen());
		AVFrame* frame = nullptr;
		double time = 0.0;
		EXPECT_EQ(Read::kError, reader.NextFrame(frame, time)) << c.path;
		EXPECT_FALSE(reader.Seek(0.0)) << c.path;
	}

	// A failed open leaves nothing of the stream opened before it.
	FFmpegStreamReader reader;
	std::string reason;
	ASSERT_EQ(Step::kOpened, reader.Open(folder.PathFor("tone.mp4"), false, AVMEDIA_TYPE_AUDIO, reason));
	EXPECT_EQ(Step::kNoStream, reader.Open(folder.PathFor("silent.mp4"), false, AVMEDIA_TYPE_AUDIO, reason));
	EXPECT_FALSE(reader.IsOpen());
	EXPECT_EQ(nullptr, reader.GetStream());
}

// Eighty bytes of MP4 whose sample-size table claims 134 million entries: FFmpeg would
// allocate half a gigabyte for it before reading any.
TEST_F(VideoStreamReaderTest, AFileClaimingAHugeTableIsRefusedWithoutAllocatingIt)
{
	if (!VyrTest::LargestAllocation::Available())
	{
		GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
	}
	auto box = [](const char* type, const std::string& body)
	{
		const uint32_t size = uint32_t(8 + body.size());
		std::string out = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
		return out + type + body;
	};
	const std::string ftyp = box("ftyp", std::string("isom\0\0\x02\0isom", 12));
	// Version and flags, sample size 0 (sizes in the table), 0x08000000 entries.
	const std::string stsz = box("stsz", std::string("\0\0\0\0\0\0\0\0\x08\0\0\0", 12));
	const std::string moov = box("moov", box("trak", box("mdia", box("minf", box("stbl", stsz)))));
	TemporaryFolder::Write(folder.PathFor("claims.mp4"), ftyp + moov);

	FFmpegStreamReader reader;
	std::string reason;
	VyrTest::LargestAllocation::Start();
	const Step step = reader.Open(folder.PathFor("claims.mp4"), false, AVMEDIA_TYPE_VIDEO, reason);
	const size_t largest = VyrTest::LargestAllocation::Stop();
	EXPECT_NE(Step::kOpened, step);
	EXPECT_FALSE(reader.IsOpen());
	EXPECT_LE(largest, FFmpegStreamReader::kMaxAllocation);
}

} // namespace

// A frame fills its buffer exactly: a guard of known bytes just past it (in the buffer's own
// allocation) stays as it was at widths the converter's vector blocks do not divide.
TEST_F(VideoStreamReaderTest, FramesOfOddWidthsStayInsideTheirBuffer)
{
	for (auto [width, height] : {std::pair{170, 66}, std::pair{13, 64}, std::pair{64, 48}, std::pair{322, 18}})
	{
		Vyr::TestVideo clip;
		clip.width = width;
		clip.height = height;
		clip.frameCount = 3;
		std::string error;
		const std::string path = folder.PathFor("odd.mp4");
		ASSERT_TRUE(Vyr::WriteTestVideo(path, clip, error)) << error;
		Vyr::LinuxVideoDecoder decoder;
		ASSERT_TRUE(decoder.Open(path, error)) << error;
		const size_t size = size_t(width) * size_t(height) * 4;
		constexpr size_t kGuard = 256;
		std::vector<uint8_t> rgba(size + kGuard, 0xa5);
		rgba.resize(0);
		double time = 0;
		int frames = 0;
		while (decoder.NextFrame(rgba, time))
		{
			++frames;
			ASSERT_EQ(size, rgba.size());
			ASSERT_GE(rgba.capacity(), size + kGuard);
			const uint8_t* past = rgba.data() + size;
			EXPECT_EQ(kGuard, size_t(std::count(past, past + kGuard, uint8_t(0xa5)))) << width << "x" << height;
			EXPECT_GT(rgba[size / 2], 200) << "the red of the middle";
		}
		EXPECT_EQ(3, frames) << width;
	}
}

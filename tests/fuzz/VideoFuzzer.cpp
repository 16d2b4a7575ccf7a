// Opens the input as a game's video file: its picture decoded to RGBA frame by frame (a few,
// then after a seek), its sound stream read as the video's sound reads it. Each frame's buffer
// has a guard of known bytes past its end, inside its allocation where the address sanitizer
// would not see a write: a changed guard is a write past the picture.
#include "FuzzInputFile.h"
#include "linux/Video/Vyr_FFmpegStreamReader.h"
#include "linux/Video/Vyr_LinuxVideoDecoder.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string& path = VyrFuzz::InputFile(data, size, ".mp4");
	std::string error;
	Vyr::LinuxVideoDecoder decoder;
	if (decoder.Open(path, error))
	{
		const size_t size = size_t(decoder.GetWidth()) * size_t(decoder.GetHeight()) * 4;
		constexpr size_t kGuard = 256;
		std::vector<uint8_t> rgba(size + kGuard, 0xa5);
		rgba.resize(0);
		const auto checkGuard = [&]
		{
			if (rgba.size() != size || rgba.capacity() < size + kGuard)
			{
				std::abort();
			}
			for (const uint8_t* past = rgba.data() + size; past < rgba.data() + size + kGuard; ++past)
			{
				if (*past != 0xa5)
				{
					std::abort();
				}
			}
		};
		double time = 0;
		for (int frame = 0; frame < 4 && decoder.NextFrame(rgba, time); ++frame)
		{
			checkGuard();
		}
		decoder.Seek(0.5);
		if (decoder.NextFrame(rgba, time))
		{
			checkGuard();
		}
	}
	Vyr::FFmpegStreamReader sound;
	if (sound.Open(path, false, AVMEDIA_TYPE_AUDIO, error) == Vyr::FFmpegStreamReader::OpenStep::kOpened)
	{
		AVFrame* frame = nullptr;
		double time = 0;
		for (int i = 0; i < 8 && sound.NextFrame(frame, time) == Vyr::FFmpegStreamReader::Read::kFrame; ++i)
		{
		}
	}
	return 0;
}

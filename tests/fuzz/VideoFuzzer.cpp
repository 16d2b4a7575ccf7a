// Opens the input as a game's video file: its picture decoded to RGBA frame by frame (a few,
// then after a seek), its sound stream read as the video's sound reads it.
#include "FuzzInputFile.h"
#include "linux/Video/Vyr_FFmpegStreamReader.h"
#include "linux/Video/Vyr_LinuxVideoDecoder.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string& path = VyrFuzz::InputFile(data, size, ".mp4");
	std::string error;
	Vyr::LinuxVideoDecoder decoder;
	if (decoder.Open(path, error))
	{
		std::vector<uint8_t> rgba;
		double time = 0;
		for (int frame = 0; frame < 4 && decoder.NextFrame(rgba, time); ++frame)
		{
		}
		decoder.Seek(0.5);
		decoder.NextFrame(rgba, time);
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

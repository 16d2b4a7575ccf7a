// Writes the small videos the tests play: MPEG-4 pictures in an MP4 file, each frame one
// solid colour chosen by the caller, and on request a sine tone in AAC for as long as the
// pictures last, encoded with FFmpeg's libraries.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Vyr
{

struct TestVideo
{
	int width = 64;
	int height = 48;
	int framesPerSecond = 30;
	int frameCount = 30;
	// Packed r | g << 8 | b << 16 of frame i.
	std::function<uint32_t(int)> colorOfFrame = [](int)
	{ return 0x0000ffu; };
	// A mono tone of this pitch at half full scale; 0 for a video without sound.
	int toneHz = 0;
	int sampleRate = 22050;
};

// False, with the reason in error, when the file cannot be written.
bool WriteTestVideo(const std::string& path, const TestVideo& video, std::string& error);

} // namespace Vyr

// Vyr::LinuxVideoDecoder: a video file's picture stream decoded with FFmpeg's libraries
// into RGBA frames (rows top first), with seeking and the stream's duration.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vyr
{

class LinuxVideoDecoder
{
public:
	LinuxVideoDecoder();
	~LinuxVideoDecoder();

	LinuxVideoDecoder(const LinuxVideoDecoder&) = delete;
	LinuxVideoDecoder& operator=(const LinuxVideoDecoder&) = delete;

	// False, with the reason in error, for a missing, unreadable or unsupported file. A
	// local path is only ever read as a file; a remote source is a URL.
	bool Open(const std::string& path, std::string& error, bool isRemote = false);
	bool IsOpen() const;

	int GetWidth() const { return fWidth; }
	int GetHeight() const { return fHeight; }
	// Seconds; 0 when the file does not say.
	double GetDuration() const { return fDuration; }
	bool HasAudio() const { return fHasAudio; }

	// Decodes the next frame into the RGBA buffer; false at the end of the stream or on an
	// error. time is the frame's presentation time in seconds.
	bool NextFrame(std::vector<uint8_t>& rgba, double& time);
	// Goes to the time: the next NextFrame gives the first frame at or after it.
	bool Seek(double seconds);

private:
	struct State;
	std::unique_ptr<State> fState;
	int fWidth = 0;
	int fHeight = 0;
	double fDuration = 0.0;
	bool fHasAudio = false;
};

} // namespace Vyr

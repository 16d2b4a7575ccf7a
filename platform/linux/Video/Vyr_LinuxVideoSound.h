// Vyr::LinuxVideoSound: the sound of a video file, decoded with FFmpeg's libraries on a
// reader of its own (so that it runs ahead of the pictures) and played on an OpenAL source
// of the mixing kit's device, kept in step with the picture's clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vyr
{

class LinuxVideoSound
{
public:
	// Sound is queued this far ahead of the picture.
	static constexpr double kLead = 0.5;
	// A sound this far from the picture is started over at the picture's time.
	static constexpr double kMaxDrift = 0.25;

	LinuxVideoSound();
	~LinuxVideoSound();

	LinuxVideoSound(const LinuxVideoSound&) = delete;
	LinuxVideoSound& operator=(const LinuxVideoSound&) = delete;

	// False, with the reason in error, when the file has no sound that can be decoded or no
	// audio device is there; the video then plays silently.
	bool Open(const std::string& path, bool isRemote, std::string& error);

	// Drops what is queued and goes on from the time.
	void Restart(double seconds);
	// Queues sound up to the picture's time plus the lead and plays, or pauses while not playing.
	void Update(double pictureTime, bool playing);
	void Stop();
	void SetMuted(bool muted);

	int GetSampleRate() const;
	// Frames handed to OpenAL since the last restart.
	int64_t GetQueuedFrames() const { return fQueuedFrames; }
	// Seconds of the file that have been heard, at the source's own clock.
	double GetPosition() const;
	bool IsSounding() const;
	float GetGain() const;
	// Restarts made to follow the picture.
	int GetResyncCount() const { return fResyncs; }

private:
	struct Decoder;
	struct Output;
	void Fill(double until);
	void Reclaim();

	std::unique_ptr<Decoder> fDecoder;
	std::unique_ptr<Output> fOutput;
	std::vector<int16_t> fPending;
	double fStart = 0.0;
	int64_t fQueuedFrames = 0;
	int64_t fPlayedFrames = 0;
	int fResyncs = 0;
	bool fMuted = false;
	bool fEnded = false;
};

} // namespace Vyr

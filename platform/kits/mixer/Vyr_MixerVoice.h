// Vyr::MixerVoice: one OpenAL source playing one sound, whole or streamed, with its loops.
// The kit's channels are voices; so are the platform's own players. Not thread-safe: the
// kit calls it under its lock.
#pragma once

#include <AL/al.h>

#include <cstdint>

namespace Vyr
{

class MixerSound;

class MixerVoice
{
public:
	MixerVoice();
	~MixerVoice();

	MixerVoice(const MixerVoice&) = delete;
	MixerVoice& operator=(const MixerVoice&) = delete;

	bool IsValid() const { return fSource != 0; }
	ALuint GetSource() const { return fSource; }
	MixerSound* GetSound() const { return fSound; }

	// Loops: 0 plays once, -1 repeats until stopped. False when the voice is busy, the sound
	// is a stream already playing elsewhere or OpenAL refuses.
	bool Start(MixerSound* sound, int loops);
	// Ends playback at once; the sound is released.
	void Stop();
	bool Pause();
	bool Resume();
	bool Rewind();
	bool SeekToMs(int64_t ms);

	// Refills a stream and notices the end; true when the sound finished by itself in this pass.
	bool Update();

	bool IsActive() const { return fSound != nullptr; }
	bool IsPaused() const { return fSound != nullptr && fPaused; }
	bool IsPlaying() const { return fSound != nullptr && !fPaused; }

	void SetGain(float gain);

private:
	void QueueWhole(int loops);
	void ClearQueue();
	// Streams: decodes the first blocks from the file's current position into the ring.
	void StartRing();
	void WriteBlock();
	bool UpdateStream();
	// Frames played since StartRing, counting the ring's turns.
	int64_t PlayedFrames();

	ALuint fSource;
	MixerSound* fSound;
	int fLoops; // loops still to come; -1 for endless
	bool fPaused;
	// Streams: blocks written since StartRing, the frame where the sound ends (-1 while the
	// file lasts), and the play position seen last with the frames of the turns before it.
	int64_t fBlocksWritten;
	int64_t fEndFrame;
	int fLastOffset;
	int64_t fTurnFrames;
};

} // namespace Vyr

// Vyr::MixerSound: sound data of the mixing kit. A whole sound is decoded at load into one
// OpenAL buffer; a stream keeps its file open and decodes, block by block, into a ring of
// maxQueueBuffers blocks of one OpenAL buffer that its voice plays round and round, so that
// nothing is allocated once it has started (queueing buffers would allocate in OpenAL).
#pragma once

#include <AL/al.h>

#include <cstdint>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace Vyr
{

class MixerSound
{
public:
	struct StreamParameters
	{
		int bufferSize; // bytes a queued buffer holds
		int maxQueueBuffers;
		int startupBuffers;
		int buffersPerUpdate;
	};

	// Null on failure, with a line saying why in error.
	static MixerSound* LoadWhole(const char* path, const char*& error);
	static MixerSound* LoadStream(const char* path, const StreamParameters& parameters, const char*& error);
	~MixerSound();

	MixerSound(const MixerSound&) = delete;
	MixerSound& operator=(const MixerSound&) = delete;

	bool IsPredecoded() const { return fFile == nullptr; }
	// -1 when the file does not say how long it is.
	int GetDurationMs() const;
	int GetSampleRate() const { return fSampleRate; }

	// Whole sounds: the one buffer.
	ALuint GetBuffer() const { return fBuffer; }

	// Streams: the ring, the parameters and the decoder. A stream plays on one voice at a time.
	const StreamParameters& GetStreamParameters() const { return fParameters; }
	ALuint GetRingBuffer() const { return fRing; }
	int GetBlockFrames() const { return fBlockFrames; }
	int GetBlockCount() const { return fParameters.maxQueueBuffers; }
	// Decodes the next block into the ring, starting over while loops remain (-1: endlessly,
	// counted down otherwise); what the file no longer fills is silence. The frames decoded.
	int FillBlock(int block, int& loops);
	void SilenceBlock(int block);
	bool SeekToMs(int64_t ms);
	bool IsClaimed() const { return fClaimed; }
	void SetClaimed(bool claimed) { fClaimed = claimed; }

private:
	MixerSound() = default;
	bool Open(const char* path, const char*& error);
	void Flush(int block);

	SNDFILE* fFile = nullptr;
	ALenum fFormat = 0;
	int fChannels = 0;
	int fSampleRate = 0;
	int64_t fFrames = -1;
	ALuint fBuffer = 0;
	StreamParameters fParameters = {};
	ALuint fRing = 0;
	// The ring's samples as the mixer reads them.
	short* fMapped = nullptr;
	int fBlockFrames = 0;
	std::vector<short> fScratch;
	bool fClaimed = false;
};

} // namespace Vyr

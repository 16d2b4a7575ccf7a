/*
 * Decodes sound files with libsndfile into 16-bit OpenAL buffers. Both loaders start with Open and
 * delete the half-built object when a step fails. A whole sound is read to its end and its file
 * closed, while a stream keeps the file and a persistently mapped ring, which FillBlock and
 * SilenceBlock rewrite one block at a time, each ending in a flush. FillBlock and SeekToMs share
 * the file's one read position.
 */
#include "kits/mixer/Vyr_MixerSound.h"

#include <AL/alext.h>
#include <sndfile.h>

#include <algorithm>

namespace Vyr
{

namespace
{

// Whole sounds are read in slices of this many bytes.
constexpr int kWholeReadBytes = 32768;

// Debian's OpenAL Soft writes into a playing buffer only through its persistent mapping.
constexpr ALuint kMapWrite = 0x2;
constexpr ALuint kMapPersistent = 0x4;
using BufferStorage = void(AL_APIENTRY*)(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei, ALuint);
using MapBuffer = void*(AL_APIENTRY*)(ALuint, ALsizei, ALsizei, ALuint);
using UnmapBuffer = void(AL_APIENTRY*)(ALuint);
using FlushMappedBuffer = void(AL_APIENTRY*)(ALuint, ALsizei, ALsizei);

} // namespace

// A false return can leave the file open; the loaders then delete the sound, and its destructor
// closes it.
bool MixerSound::Open(const char* path, const char*& error)
{
	SF_INFO info = {};
	fFile = sf_open(path, SFM_READ, &info);
	if (!fFile)
	{
		error = sf_strerror(nullptr);
		return false;
	}
	if (info.channels != 1 && info.channels != 2)
	{
		error = "only mono and stereo sounds play";
		return false;
	}
	if (info.samplerate <= 0)
	{
		error = "the file gives no sample rate";
		return false;
	}
	fChannels = info.channels;
	fSampleRate = info.samplerate;
	fFormat = fChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
	// Some decoders (MP3) only estimate the length.
	fFrames = (info.frames > 0 && info.frames < (int64_t(1) << 40)) ? info.frames : -1;
	return true;
}

MixerSound* MixerSound::LoadWhole(const char* path, const char*& error)
{
	MixerSound* sound = new MixerSound();
	if (!sound->Open(path, error))
	{
		delete sound;
		return nullptr;
	}
	std::vector<short> samples;
	// Stereo takes 4 bytes a frame, so a slice is 8192 frames; mono gives 16384.
	const int sliceFrames = kWholeReadBytes / int(sizeof(short) * sound->fChannels);
	std::vector<short> slice(size_t(sliceFrames) * sound->fChannels);
	sf_count_t read;
	while ((read = sf_readf_short(sound->fFile, slice.data(), sliceFrames)) > 0)
	{
		samples.insert(samples.end(), slice.begin(), slice.begin() + read * sound->fChannels);
	}
	sf_close(sound->fFile);
	// A null file is what marks the sound as predecoded, and it keeps the destructor from closing
	// the file twice.
	sound->fFile = nullptr;
	if (samples.empty())
	{
		error = "the file holds no samples";
		delete sound;
		return nullptr;
	}
	// The decoded count replaces the one from Open, which may be an estimate or -1.
	sound->fFrames = int64_t(samples.size()) / sound->fChannels;
	alGenBuffers(1, &sound->fBuffer);
	alBufferData(sound->fBuffer, sound->fFormat, samples.data(), ALsizei(samples.size() * sizeof(short)),
		sound->fSampleRate);
	if (alGetError() != AL_NO_ERROR)
	{
		error = "OpenAL refused the samples";
		delete sound;
		return nullptr;
	}
	return sound;
}

MixerSound* MixerSound::LoadStream(const char* path, const StreamParameters& parameters, const char*& error)
{
	MixerSound* sound = new MixerSound();
	if (!sound->Open(path, error))
	{
		delete sound;
		return nullptr;
	}
	sound->fParameters = parameters;
	const int frameBytes = int(sizeof(short)) * sound->fChannels;
	// Rounded down to whole frames, but at least one: 4096 bytes of stereo make 1024 frames.
	sound->fBlockFrames = std::max(1, sound->fParameters.bufferSize / frameBytes);
	sound->fScratch.assign(size_t(sound->fBlockFrames) * sound->fChannels, 0);
	// One frame read proves the file decodes at all.
	if (sf_readf_short(sound->fFile, sound->fScratch.data(), 1) != 1)
	{
		error = "the file holds no samples";
		delete sound;
		return nullptr;
	}
	// Undoes the test read, so that the first block starts at frame 0.
	sf_seek(sound->fFile, 0, SEEK_SET);
	static const auto storage = BufferStorage(alGetProcAddress("alBufferStorageSOFT"));
	static const auto map = MapBuffer(alGetProcAddress("alMapBufferSOFT"));
	const ALsizei ringBytes = ALsizei(sound->fScratch.size() * sizeof(short)) * sound->GetBlockCount();
	std::vector<short> silence(size_t(ringBytes) / sizeof(short), 0);
	// Clears older errors, so the check below judges only the calls made here.
	alGetError();
	alGenBuffers(1, &sound->fRing);
	// The extension was experimental (SOFTX) in the OpenAL Soft that Debian 12 ships.
	if (storage && map && (alIsExtensionPresent("AL_SOFT_map_buffer") || alIsExtensionPresent("AL_SOFTX_map_buffer")))
	{
		storage(sound->fRing, sound->fFormat, silence.data(), ringBytes, sound->fSampleRate, kMapWrite | kMapPersistent);
		sound->fMapped = static_cast<short*>(map(sound->fRing, 0, ringBytes, kMapWrite | kMapPersistent));
	}
	// fMapped also stays null when the extension is missing, so this one test covers that case
	// too.
	if (alGetError() != AL_NO_ERROR || !sound->fMapped)
	{
		error = "OpenAL cannot stream here (no persistently mapped buffers)";
		delete sound;
		return nullptr;
	}
	return sound;
}

// OpenAL refuses to delete a buffer still attached to a source, so voices must have let go of the
// sound first. Each handle is tested because failed loads delete partly built sounds.
MixerSound::~MixerSound()
{
	if (fFile)
	{
		sf_close(fFile);
	}
	if (fBuffer)
	{
		alDeleteBuffers(1, &fBuffer);
	}
	if (fMapped)
	{
		static const auto unmap = UnmapBuffer(alGetProcAddress("alUnmapBufferSOFT"));
		unmap(fRing);
	}
	if (fRing)
	{
		alDeleteBuffers(1, &fRing);
	}
}

int MixerSound::GetDurationMs() const
{
	// Multiplied in 64 bits before dividing: 66150 frames at 44100 Hz give 1500 ms.
	return fFrames < 0 ? -1 : int(fFrames * 1000 / fSampleRate);
}

// A result below fBlockFrames means decoding stopped within this block. With 1024-frame blocks, a
// 1500-frame file and loops 1, the calls return 1024, then 1024 (476 to the end and 548 from the
// start, loops now 0), then 952.
int MixerSound::FillBlock(int block, int& loops)
{
	// The block is decoded straight into the ring; the voice never plays the one written.
	short* out = fMapped + size_t(block) * fBlockFrames * fChannels;
	int filled = 0;
	while (fFile && filled < fBlockFrames)
	{
		sf_count_t read = sf_readf_short(fFile, out + size_t(filled) * fChannels, fBlockFrames - filled);
		if (read > 0)
		{
			filled += int(read);
			continue;
		}
		if (loops == 0 || sf_seek(fFile, 0, SEEK_SET) < 0)
		{
			break;
		}
		loops -= loops > 0 ? 1 : 0;
	}
	// The rest of the block may still hold samples from the ring's previous lap.
	std::fill(out + size_t(filled) * fChannels, out + size_t(fBlockFrames) * fChannels, short(0));
	Flush(block);
	return filled;
}

void MixerSound::SilenceBlock(int block)
{
	short* out = fMapped + size_t(block) * fBlockFrames * fChannels;
	std::fill(out, out + size_t(fBlockFrames) * fChannels, short(0));
	Flush(block);
}

void MixerSound::Flush(int block)
{
	static const auto flush = FlushMappedBuffer(alGetProcAddress("alFlushMappedBufferSOFT"));
	const ALsizei blockBytes = ALsizei(size_t(fBlockFrames) * fChannels * sizeof(short));
	if (flush)
	{
		flush(fRing, block * blockBytes, blockBytes);
	}
}

// Moves only the decoder; blocks already in the ring keep their old samples. Whole sounds have no
// open file and return false.
bool MixerSound::SeekToMs(int64_t ms)
{
	if (!fFile || ms < 0)
	{
		return false;
	}
	return sf_seek(fFile, sf_count_t(ms * fSampleRate / 1000), SEEK_SET) >= 0;
}

} // namespace Vyr

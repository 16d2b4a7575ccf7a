// The decoder turns the file's audio stream into interleaved 16-bit stereo at the stream's
// own rate; the output hands it to OpenAL in blocks of a tenth of a second on a ring of
// buffers. The picture's clock leads: the sound is queued ahead of it, and started over at
// the picture's time after a seek or when it has drifted away.
#include "linux/Video/Vyr_LinuxVideoSound.h"

#include "Media/Vyr_PlatformOpenALPlayer.h"
#include "kits/mixer/Vyr_MixerKit.h"
#include "linux/Video/Vyr_FFmpegStreamReader.h"

#include <AL/al.h>

// FFmpeg's headers are plain C, so their functions need C linkage here.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <deque>

namespace Vyr
{

struct LinuxVideoSound::Decoder
{
	FFmpegStreamReader reader;
	SwrContext* resampler = nullptr;
	std::vector<int16_t> converted;

	// The resampler goes before the reader, since members are destroyed after this body. swr_free
	// accepts a null resampler, as after a failed Open.
	~Decoder() { swr_free(&resampler); }

	int Rate() const { return reader.GetCodec()->sample_rate; }

	bool Open(const std::string& path, bool isRemote, std::string& error)
	{
		std::string reason;
		switch (reader.Open(path, isRemote, AVMEDIA_TYPE_AUDIO, reason))
		{
		case FFmpegStreamReader::OpenStep::kOpened:
			break;
		case FFmpegStreamReader::OpenStep::kInput:
		case FFmpegStreamReader::OpenStep::kStreamInfo:
			error = "cannot read " + path;
			return false;
		case FFmpegStreamReader::OpenStep::kNoDecoder:
			error = "no decoder for the sound";
			return false;
		case FFmpegStreamReader::OpenStep::kNoStream:
			error = "no sound";
			return false;
		case FFmpegStreamReader::OpenStep::kDecoder:
			error = "cannot decode the sound";
			return false;
		case FFmpegStreamReader::OpenStep::kMemory:
			error = "out of memory";
			return false;
		}
		AVCodecContext* codec = reader.GetCodec();
		// The rate is a divisor in Next, Fill and GetPosition, so zero must not get past this
		// point.
		if (codec->sample_rate <= 0 || codec->sample_rate > 384000)
		{
			error = "cannot decode the sound";
			return false;
		}
		AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
		if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, codec->sample_rate, &codec->ch_layout,
				codec->sample_fmt, codec->sample_rate, 0, nullptr) < 0 ||
			swr_init(resampler) < 0)
		{
			error = "cannot convert the sound";
			return false;
		}
		return true;
	}

	// Appends the next decoded samples to out; time is that of the first one appended. False
	// at the end of the stream or on an error.
	bool Next(std::vector<int16_t>& out, double& time)
	{
		AVFrame* frame = nullptr;
		double start = 0.0;
		while (reader.NextFrame(frame, start) == FFmpegStreamReader::Read::kFrame)
		{
			// An upper bound in frames, which counts samples the resampler still holds; each
			// stereo frame takes two values.
			const int capacity = swr_get_out_samples(resampler, frame->nb_samples);
			converted.resize(size_t(std::max(capacity, 0)) * 2);
			uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(converted.data())};
			const int frames = swr_convert(
				resampler, planes, capacity, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
			av_frame_unref(frame);
			if (frames <= 0)
			{
				continue;
			}
			int skip = 0;
			const double skipUntil = reader.GetSkipUntil();
			if (skipUntil >= 0.0)
			{
				// After a seek the decoded sound may begin before the wanted time. With a start of
				// 1.98, a target of 2.0 and 48000 Hz, 960 frames are cut; of a block of 1024 the
				// last 64 remain and start becomes 2.0. A block wholly before the target is
				// dropped.
				skip = std::clamp(int(std::lround((skipUntil - start) * Rate())), 0, frames);
				if (skip == frames)
				{
					continue;
				}
				start += double(skip) / Rate();
				reader.ClearSkip();
			}
			out.insert(out.end(), converted.begin() + skip * 2, converted.begin() + frames * 2);
			time = start;
			return true;
		}
		return false;
	}

	bool Seek(double seconds)
	{
		if (!reader.Seek(seconds))
		{
			return false;
		}
		// Initialising again discards samples the resampler held from before the jump.
		swr_init(resampler);
		return true;
	}
};

struct LinuxVideoSound::Output
{
	static constexpr int kBuffers = 8;

	MixerKit* kit = nullptr;
	ALuint source = 0;
	ALuint buffers[kBuffers] = {};
	std::vector<ALuint> free;
	// Frames of each queued buffer, oldest first.
	std::deque<int> queued;

	// Buffers must be detached from the source before they can be deleted, and the kit is left
	// last because the AL calls need its context.
	~Output()
	{
		if (source)
		{
			alSourceStop(source);
			alSourcei(source, AL_BUFFER, 0);
			alDeleteSources(1, &source);
			alDeleteBuffers(kBuffers, buffers);
		}
		if (kit)
		{
			MixerKit::Quit();
		}
	}

	bool Open()
	{
		kit = MixerKit::Init(PlatformOpenALPlayer::GetMixerFrequency(), 0);
		if (!kit)
		{
			return false;
		}
		// Clears any older error, so the next check speaks only of alGenSources.
		alGetError();
		alGenSources(1, &source);
		if (alGetError() != AL_NO_ERROR)
		{
			// Zero tells the destructor that there is no source or buffer to delete; the kit is
			// still left there.
			source = 0;
			return false;
		}
		alGenBuffers(kBuffers, buffers);
		if (alGetError() != AL_NO_ERROR)
		{
			alDeleteSources(1, &source);
			source = 0;
			return false;
		}
		// The sound comes from the listener's place, as the picture does.
		alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
		free.assign(buffers, buffers + kBuffers);
		return true;
	}

	ALint State() const
	{
		ALint state = AL_STOPPED;
		alGetSourcei(source, AL_SOURCE_STATE, &state);
		return state;
	}

	// Stops and takes every buffer back.
	void Clear()
	{
		alSourceStop(source);
		alSourcei(source, AL_BUFFER, 0);
		free.assign(buffers, buffers + kBuffers);
		queued.clear();
	}
};

LinuxVideoSound::LinuxVideoSound() = default;

LinuxVideoSound::~LinuxVideoSound() = default;

bool LinuxVideoSound::Open(const std::string& path, bool isRemote, std::string& error)
{
	fDecoder.reset();
	fOutput.reset();
	auto decoder = std::make_unique<Decoder>();
	if (!decoder->Open(path, isRemote, error))
	{
		return false;
	}
	auto output = std::make_unique<Output>();
	if (!output->Open())
	{
		error = "no audio device";
		return false;
	}
	// Both members are set together, and only after both have opened, so the other methods need to
	// test fDecoder alone before they use fOutput.
	fDecoder = std::move(decoder);
	fOutput = std::move(output);
	// Applies a mute chosen before there was a source.
	SetMuted(fMuted);
	Restart(0.0);
	return true;
}

int LinuxVideoSound::GetSampleRate() const
{
	return fDecoder ? fDecoder->Rate() : 0;
}

void LinuxVideoSound::Restart(double seconds)
{
	if (!fDecoder)
	{
		return;
	}
	fOutput->Clear();
	fPending.clear();
	fQueuedFrames = 0;
	fPlayedFrames = 0;
	fStart = seconds;
	// If the seek fails the sound counts as ended, and Fill queues nothing until another Restart.
	fEnded = !fDecoder->Seek(seconds);
}

// Moves finished buffers back to the free list and adds their frames to fPlayedFrames.
// AL_SAMPLE_OFFSET counts from the start of the queue, so the sum in GetPosition stays continuous
// as buffers leave it.
void LinuxVideoSound::Reclaim()
{
	ALint processed = 0;
	alGetSourcei(fOutput->source, AL_BUFFERS_PROCESSED, &processed);
	while (processed-- > 0 && !fOutput->queued.empty())
	{
		ALuint buffer = 0;
		alSourceUnqueueBuffers(fOutput->source, 1, &buffer);
		fPlayedFrames += fOutput->queued.front();
		fOutput->queued.pop_front();
		fOutput->free.push_back(buffer);
	}
}

// Queues blocks until the sound reaches the given time or no buffer is free. At 48000 Hz a block
// is 4800 frames, so from a start of 0 with until at 0.5, five blocks are queued; all eight
// buffers hold 0.8 seconds.
void LinuxVideoSound::Fill(double until)
{
	const int rate = fDecoder->Rate();
	const size_t block = size_t(std::max(rate / 10, 1));
	while (!fOutput->free.empty() && fStart + double(fQueuedFrames) / rate < until)
	{
		// Gathers a whole block first; only the end of the stream leaves a shorter one.
		while (fPending.size() < block * 2 && !fEnded)
		{
			const bool first = fQueuedFrames == 0 && fPending.empty();
			double time = 0.0;
			if (!fDecoder->Next(fPending, time))
			{
				fEnded = true;
			}
			else if (first)
			{
				// The sound may begin after the time it was started at.
				fStart = std::max(fStart, time);
			}
		}
		const size_t frames = std::min(block, fPending.size() / 2);
		if (frames == 0)
		{
			return;
		}
		const ALuint buffer = fOutput->free.back();
		fOutput->free.pop_back();
		// A frame is two 16-bit samples, hence 4 bytes. OpenAL copies the data, so fPending may be
		// erased below.
		alBufferData(buffer, AL_FORMAT_STEREO16, fPending.data(), ALsizei(frames * 4), rate);
		alSourceQueueBuffers(fOutput->source, 1, &buffer);
		fOutput->queued.push_back(int(frames));
		fPending.erase(fPending.begin(), fPending.begin() + std::ptrdiff_t(frames * 2));
		fQueuedFrames += int64_t(frames);
	}
}

double LinuxVideoSound::GetPosition() const
{
	if (!fDecoder)
	{
		return 0.0;
	}
	ALint offset = 0;
	alGetSourcei(fOutput->source, AL_SAMPLE_OFFSET, &offset);
	// With 14400 frames reclaimed and an offset of 2400 at 48000 Hz, the position is 0.35 seconds
	// after fStart.
	return fStart + double(fPlayedFrames + offset) / fDecoder->Rate();
}

void LinuxVideoSound::Update(double pictureTime, bool playing)
{
	if (!fDecoder)
	{
		return;
	}
	// Finished buffers must come back first, so that Fill can use them and a source that ran dry
	// does not play them again.
	Reclaim();
	const ALint state = fOutput->State();
	if (!playing)
	{
		if (state == AL_PLAYING)
		{
			alSourcePause(fOutput->source);
		}
		return;
	}
	// Drift is measured only while the source plays. A picture at 3.0 with the sound at 2.7 is 0.3
	// apart, over the limit, so the sound restarts at 3.0.
	if (state == AL_PLAYING && std::fabs(GetPosition() - pictureTime) > kMaxDrift)
	{
		++fResyncs;
		Restart(pictureTime);
	}
	Fill(pictureTime + kLead);
	// A sound that begins later than the picture waits for it.
	if (fOutput->State() != AL_PLAYING && !fOutput->queued.empty() && pictureTime + 0.02 >= fStart)
	{
		// Reached on a first start, after a pause, after a restart or when the queue ran dry.
		// Sound that begins at 2.0 may start with the picture at 1.99, within the 0.02 allowed.
		alSourcePlay(fOutput->source);
	}
}

void LinuxVideoSound::Stop()
{
	if (fDecoder)
	{
		// Stopping marks the queued buffers as processed, so going on from a chosen time needs
		// Restart.
		alSourceStop(fOutput->source);
	}
}

void LinuxVideoSound::SetMuted(bool muted)
{
	fMuted = muted;
	if (fOutput)
	{
		// Only the gain changes: a muted sound keeps running and is still in step when it is heard
		// again.
		alSourcef(fOutput->source, AL_GAIN, muted ? 0.0f : 1.0f);
	}
}

bool LinuxVideoSound::IsSounding() const
{
	return fDecoder && fOutput->State() == AL_PLAYING;
}

float LinuxVideoSound::GetGain() const
{
	float gain = 1.0f;
	if (fOutput)
	{
		alGetSourcef(fOutput->source, AL_GAIN, &gain);
	}
	return gain;
}

} // namespace Vyr

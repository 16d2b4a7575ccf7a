/*
 * Plays a sound on one OpenAL source in two ways: a predecoded sound has its buffer queued once
 * per play, while a streamed one is decoded block by block into a ring buffer that the source
 * loops over. A successful Start sets fSound, which marks the voice busy until Stop clears it.
 * Update has to be called regularly in between: it queues the remaining copies or writes the next
 * blocks, and calls Stop once the sound has run out.
 */
#include "kits/mixer/Vyr_MixerVoice.h"

#include "kits/mixer/Vyr_MixerSound.h"

namespace Vyr
{

namespace
{

// A whole sound repeats by queueing its buffer again; this many copies are queued at a time.
constexpr int kQueuedCopies = 8;

} // namespace

MixerVoice::MixerVoice() :
	fSource(0),
	fSound(nullptr),
	fLoops(0),
	fPaused(false),
	fBlocksWritten(0),
	fEndFrame(-1),
	fLastOffset(0),
	fTurnFrames(0)
{
	alGetError();
	alGenSources(1, &fSource);
	if (alGetError() != AL_NO_ERROR)
	{
		fSource = 0;
		return;
	}
	// Channels are not placed in space: no panning, no distance attenuation.
	alSourcei(fSource, AL_SOURCE_RELATIVE, AL_TRUE);
	alSource3f(fSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
	alSourcef(fSource, AL_ROLLOFF_FACTOR, 0.0f);
}

MixerVoice::~MixerVoice()
{
	if (fSource)
	{
		Stop();
		alDeleteSources(1, &fSource);
	}
}

bool MixerVoice::Start(MixerSound* sound, int loops)
{
	if (!fSource || !sound || fSound)
	{
		return false;
	}
	fPaused = false;
	if (sound->IsPredecoded())
	{
		fSound = sound;
		QueueWhole(loops);
	}
	else
	{
		// A stream has one ring and one file position, so the claim keeps a second voice off it
		// until Stop gives it back.
		if (sound->IsClaimed())
		{
			return false;
		}
		sound->SetClaimed(true);
		fSound = sound;
		fLoops = loops;
		sound->SeekToMs(0);
		StartRing();
	}
	alSourcePlay(fSource);
	return true;
}

void MixerVoice::QueueWhole(int loops)
{
	ALuint buffer = fSound->GetBuffer();
	alSourcei(fSource, AL_BUFFER, 0);
	if (loops < 0)
	{
		fLoops = -1;
		alSourcei(fSource, AL_LOOPING, AL_TRUE);
		alSourcei(fSource, AL_BUFFER, ALint(buffer));
		return;
	}
	alSourcei(fSource, AL_LOOPING, AL_FALSE);
	// With loops = 10 the sound plays 11 times: 8 copies are queued here and fLoops keeps the
	// other 3 for Update.
	int copies = loops + 1 < kQueuedCopies ? loops + 1 : kQueuedCopies;
	ALuint queue[kQueuedCopies];
	for (int i = 0; i < copies; ++i)
	{
		queue[i] = buffer;
	}
	alSourceQueueBuffers(fSource, copies, queue);
	fLoops = loops + 1 - copies;
}

void MixerVoice::StartRing()
{
	ClearQueue();
	fBlocksWritten = 0;
	fEndFrame = -1;
	fLastOffset = 0;
	fTurnFrames = 0;
	// The block being played is never written, so at most all but one are ahead of it.
	int first = fSound->GetStreamParameters().startupBuffers;
	first = first < fSound->GetBlockCount() - 1 ? first : fSound->GetBlockCount() - 1;
	for (int i = 0; i < fSound->GetBlockCount(); ++i)
	{
		if (i < first)
		{
			WriteBlock();
		}
		else
		{
			// Blocks not decoded yet are silenced, or the source would play what the ring held
			// before if it got there early.
			fSound->SilenceBlock(i);
		}
	}
	alSourcei(fSource, AL_LOOPING, AL_TRUE);
	alSourcei(fSource, AL_BUFFER, ALint(fSound->GetRingBuffer()));
}

void MixerVoice::WriteBlock()
{
	// fBlocksWritten counts on across turns and the remainder picks the slot: in a ring of 4,
	// block 9 goes into slot 1.
	int block = int(fBlocksWritten % fSound->GetBlockCount());
	if (fEndFrame >= 0)
	{
		fSound->SilenceBlock(block);
	}
	else
	{
		int frames = fSound->FillBlock(block, fLoops);
		if (frames < fSound->GetBlockFrames())
		{
			// A short block marks the end: with 1000-frame blocks, 300 frames in block 5 give
			// 5300.
			fEndFrame = fBlocksWritten * fSound->GetBlockFrames() + frames;
		}
	}
	++fBlocksWritten;
}

int64_t MixerVoice::PlayedFrames()
{
	ALint offset = 0;
	alGetSourcei(fSource, AL_SAMPLE_OFFSET, &offset);
	// An offset that went backwards means the ring wrapped. With 4000 frames in the ring, 3900
	// followed by 100 yields 4100. A call can notice one turn at most, so calls must come more
	// often than the ring turns.
	if (offset < fLastOffset)
	{
		fTurnFrames += int64_t(fSound->GetBlockFrames()) * fSound->GetBlockCount();
	}
	fLastOffset = offset;
	return fTurnFrames + offset;
}

void MixerVoice::ClearQueue()
{
	// OpenAL refuses to change the buffer of a playing or paused source, so the stop comes first.
	alSourceStop(fSource);
	alSourcei(fSource, AL_BUFFER, 0);
}

void MixerVoice::Stop()
{
	if (!fSound)
	{
		return;
	}
	ClearQueue();
	if (!fSound->IsPredecoded())
	{
		fSound->SetClaimed(false);
	}
	fSound = nullptr;
	fPaused = false;
}

bool MixerVoice::Pause()
{
	if (!fSound || fPaused)
	{
		return false;
	}
	alSourcePause(fSource);
	fPaused = true;
	return true;
}

bool MixerVoice::Resume()
{
	if (!fSound || !fPaused)
	{
		return false;
	}
	alSourcePlay(fSource);
	fPaused = false;
	return true;
}

bool MixerVoice::Rewind()
{
	return SeekToMs(0);
}

bool MixerVoice::SeekToMs(int64_t ms)
{
	if (!fSound || ms < 0)
	{
		return false;
	}
	if (fSound->IsPredecoded())
	{
		int64_t duration = fSound->GetDurationMs();
		if (ms > duration)
		{
			return false;
		}
		alSourcei(fSource, AL_SAMPLE_OFFSET, ALint(ms * fSound->GetSampleRate() / 1000));
		return alGetError() == AL_NO_ERROR;
	}
	if (!fSound->SeekToMs(ms))
	{
		return false;
	}
	// The ring holds audio from the old position: decode afresh from the new one.
	StartRing();
	// StartRing left the source stopped, and OpenAL pauses only a playing source, so a paused
	// voice is played and paused again at once.
	alSourcePlay(fSource);
	if (fPaused)
	{
		alSourcePause(fSource);
	}
	return true;
}

bool MixerVoice::Update()
{
	if (!fSound)
	{
		return false;
	}
	if (!fSound->IsPredecoded())
	{
		return UpdateStream();
	}
	// An endlessly looping whole sound has no queue to tend.
	if (fLoops >= 0)
	{
		ALint processed = 0;
		alGetSourcei(fSource, AL_BUFFERS_PROCESSED, &processed);
		ALuint done[kQueuedCopies];
		ALuint buffer = fSound->GetBuffer();
		while (processed > 0)
		{
			int count = processed < kQueuedCopies ? processed : kQueuedCopies;
			alSourceUnqueueBuffers(fSource, count, done);
			processed -= count;
			for (int i = 0; i < count && fLoops > 0; ++i, --fLoops)
			{
				alSourceQueueBuffers(fSource, 1, &buffer);
			}
		}
	}
	if (fPaused)
	{
		return false;
	}
	ALint state = AL_STOPPED;
	alGetSourcei(fSource, AL_SOURCE_STATE, &state);
	if (state != AL_STOPPED)
	{
		return false;
	}
	ALint queued = 0;
	alGetSourcei(fSource, AL_BUFFERS_QUEUED, &queued);
	if (queued > 0)
	{
		// The copies to come were queued after the source ran dry.
		alSourcePlay(fSource);
		return false;
	}
	Stop();
	return true;
}

bool MixerVoice::UpdateStream()
{
	if (fPaused)
	{
		return false;
	}
	int64_t played = PlayedFrames();
	if (fEndFrame >= 0 && played >= fEndFrame)
	{
		Stop();
		return true;
	}
	const int blockFrames = fSound->GetBlockFrames();
	const int64_t current = played / blockFrames;
	// Block current + count would land in the slot being played, so writing stops before it: at
	// block 6 of a ring of 4, the last one allowed is block 9.
	const int64_t limit = current + fSound->GetBlockCount();
	// Fall-behind (the file slower than the mixer) fills all it can; otherwise a few a pass.
	int budget = fBlocksWritten <= current + 1 ? fSound->GetBlockCount() : fSound->GetStreamParameters().buffersPerUpdate;
	while (fBlocksWritten < limit && budget-- > 0)
	{
		WriteBlock();
	}
	return false;
}

void MixerVoice::SetGain(float gain)
{
	alSourcef(fSource, AL_GAIN, gain);
}

} // namespace Vyr

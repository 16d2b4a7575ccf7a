#include "kits/mixer/Vyr_MixerVoice.h"

#include "kits/mixer/Vyr_MixerSound.h"

namespace Vyr {

namespace {

// A whole sound repeats by queueing its buffer again; this many copies are queued at a time.
constexpr int kQueuedCopies = 8;

} // namespace

MixerVoice::MixerVoice()
    : fSource(0)
    , fSound(nullptr)
    , fLoops(0)
    , fPaused(false)
    , fStreamEnded(false)
    , fFreeCount(0)
{
    alGetError();
    alGenSources(1, &fSource);
    if (alGetError() != AL_NO_ERROR) {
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
    if (fSource) {
        Stop();
        alDeleteSources(1, &fSource);
    }
}

bool MixerVoice::Start(MixerSound* sound, int loops)
{
    if (!fSource || !sound || fSound) {
        return false;
    }
    fPaused = false;
    if (sound->IsPredecoded()) {
        fSound = sound;
        QueueWhole(loops);
    } else {
        if (sound->IsClaimed()) {
            return false;
        }
        sound->SetClaimed(true);
        fSound = sound;
        fLoops = loops;
        sound->SeekToMs(0);
        Restart();
        if (fFreeCount == int(sound->GetStreamBuffers().size())) {
            Stop();
            return false;
        }
    }
    alSourcePlay(fSource);
    return true;
}

void MixerVoice::QueueWhole(int loops)
{
    ALuint buffer = fSound->GetBuffer();
    alSourcei(fSource, AL_BUFFER, 0);
    if (loops < 0) {
        fLoops = -1;
        alSourcei(fSource, AL_LOOPING, AL_TRUE);
        alSourcei(fSource, AL_BUFFER, ALint(buffer));
        return;
    }
    alSourcei(fSource, AL_LOOPING, AL_FALSE);
    int copies = loops + 1 < kQueuedCopies ? loops + 1 : kQueuedCopies;
    ALuint queue[kQueuedCopies];
    for (int i = 0; i < copies; ++i) {
        queue[i] = buffer;
    }
    alSourceQueueBuffers(fSource, copies, queue);
    fLoops = loops + 1 - copies;
}

void MixerVoice::Restart()
{
    ClearQueue();
    const std::vector<ALuint>& buffers = fSound->GetStreamBuffers();
    fFreeCount = 0;
    for (ALuint buffer : buffers) {
        fFree[fFreeCount++] = buffer;
    }
    fStreamEnded = false;
    FillStream(fSound->GetStreamParameters().startupBuffers);
}

bool MixerVoice::FillStream(int count)
{
    bool queued = false;
    while (count-- > 0 && fFreeCount > 0 && !fStreamEnded) {
        ALuint buffer = fFree[fFreeCount - 1];
        int frames = fSound->DecodeInto(buffer);
        if (frames == 0 && fLoops != 0) {
            if (fLoops > 0) {
                --fLoops;
            }
            fSound->SeekToMs(0);
            frames = fSound->DecodeInto(buffer);
        }
        if (frames == 0) {
            fStreamEnded = true;
            break;
        }
        --fFreeCount;
        alSourceQueueBuffers(fSource, 1, &buffer);
        queued = true;
    }
    return queued;
}

void MixerVoice::ClearQueue()
{
    alSourceStop(fSource);
    alSourcei(fSource, AL_BUFFER, 0);
}

void MixerVoice::Stop()
{
    if (!fSound) {
        return;
    }
    ClearQueue();
    if (!fSound->IsPredecoded()) {
        fSound->SetClaimed(false);
    }
    fSound = nullptr;
    fPaused = false;
    fFreeCount = 0;
}

bool MixerVoice::Pause()
{
    if (!fSound || fPaused) {
        return false;
    }
    alSourcePause(fSource);
    fPaused = true;
    return true;
}

bool MixerVoice::Resume()
{
    if (!fSound || !fPaused) {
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
    if (!fSound || ms < 0) {
        return false;
    }
    if (fSound->IsPredecoded()) {
        int64_t duration = fSound->GetDurationMs();
        if (ms > duration) {
            return false;
        }
        alSourcei(fSource, AL_SAMPLE_OFFSET, ALint(ms * fSound->GetSampleRate() / 1000));
        return alGetError() == AL_NO_ERROR;
    }
    if (!fSound->SeekToMs(ms)) {
        return false;
    }
    // The queue holds audio from the old position: decode afresh from the new one.
    ClearQueue();
    const std::vector<ALuint>& buffers = fSound->GetStreamBuffers();
    fFreeCount = 0;
    for (ALuint buffer : buffers) {
        fFree[fFreeCount++] = buffer;
    }
    fStreamEnded = false;
    FillStream(fSound->GetStreamParameters().startupBuffers);
    alSourcePlay(fSource);
    if (fPaused) {
        alSourcePause(fSource);
    }
    return true;
}

bool MixerVoice::Update()
{
    if (!fSound) {
        return false;
    }
    ALint processed = 0;
    alGetSourcei(fSource, AL_BUFFERS_PROCESSED, &processed);
    if (fLoops >= 0 || !fSound->IsPredecoded()) {
        ALuint done[64];
        while (processed > 0) {
            int count = processed < 64 ? processed : 64;
            alSourceUnqueueBuffers(fSource, count, done);
            processed -= count;
            if (!fSound->IsPredecoded()) {
                for (int i = 0; i < count; ++i) {
                    fFree[fFreeCount++] = done[i];
                }
            } else {
                ALuint buffer = fSound->GetBuffer();
                for (int i = 0; i < count && fLoops > 0; ++i, --fLoops) {
                    alSourceQueueBuffers(fSource, 1, &buffer);
                }
            }
        }
    }
    if (fPaused) {
        return false;
    }
    if (!fSound->IsPredecoded()) {
        ALint queued = 0;
        alGetSourcei(fSource, AL_BUFFERS_QUEUED, &queued);
        const MixerSound::StreamParameters& parameters = fSound->GetStreamParameters();
        FillStream(queued == 0 ? parameters.startupBuffers : parameters.buffersPerUpdate);
    }
    ALint state = AL_STOPPED;
    alGetSourcei(fSource, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED) {
        return false;
    }
    ALint queued = 0;
    alGetSourcei(fSource, AL_BUFFERS_QUEUED, &queued);
    if (queued > 0) {
        // An underrun: the decoder fell behind the mixer and has caught up.
        alSourcePlay(fSource);
        return false;
    }
    Stop();
    return true;
}

void MixerVoice::SetGain(float gain)
{
    alSourcef(fSource, AL_GAIN, gain);
}

} // namespace Vyr

#include "kits/mixer/Vyr_MixerSound.h"

#include <sndfile.h>

namespace Vyr {

namespace {

// Whole sounds are read in slices of this many bytes.
constexpr int kWholeReadBytes = 32768;

} // namespace

bool MixerSound::Open(const char* path, const char*& error)
{
    SF_INFO info = {};
    fFile = sf_open(path, SFM_READ, &info);
    if (!fFile) {
        error = sf_strerror(nullptr);
        return false;
    }
    if (info.channels != 1 && info.channels != 2) {
        error = "only mono and stereo sounds play";
        return false;
    }
    if (info.samplerate <= 0) {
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
    if (!sound->Open(path, error)) {
        delete sound;
        return nullptr;
    }
    std::vector<short> samples;
    const int sliceFrames = kWholeReadBytes / int(sizeof(short) * sound->fChannels);
    std::vector<short> slice(size_t(sliceFrames) * sound->fChannels);
    sf_count_t read;
    while ((read = sf_readf_short(sound->fFile, slice.data(), sliceFrames)) > 0) {
        samples.insert(samples.end(), slice.begin(), slice.begin() + read * sound->fChannels);
    }
    sf_close(sound->fFile);
    sound->fFile = nullptr;
    if (samples.empty()) {
        error = "the file holds no samples";
        delete sound;
        return nullptr;
    }
    sound->fFrames = int64_t(samples.size()) / sound->fChannels;
    alGenBuffers(1, &sound->fBuffer);
    alBufferData(sound->fBuffer, sound->fFormat, samples.data(), ALsizei(samples.size() * sizeof(short)),
        sound->fSampleRate);
    if (alGetError() != AL_NO_ERROR) {
        error = "OpenAL refused the samples";
        delete sound;
        return nullptr;
    }
    return sound;
}

MixerSound* MixerSound::LoadStream(const char* path, const StreamParameters& parameters, const char*& error)
{
    MixerSound* sound = new MixerSound();
    if (!sound->Open(path, error)) {
        delete sound;
        return nullptr;
    }
    sound->fParameters = parameters;
    const int frameBytes = int(sizeof(short)) * sound->fChannels;
    if (sound->fParameters.bufferSize < frameBytes) {
        sound->fParameters.bufferSize = frameBytes;
    }
    sound->fScratch.resize(size_t(sound->fParameters.bufferSize / frameBytes) * sound->fChannels);
    // One frame read proves the file decodes at all.
    if (sf_readf_short(sound->fFile, sound->fScratch.data(), 1) != 1) {
        error = "the file holds no samples";
        delete sound;
        return nullptr;
    }
    sf_seek(sound->fFile, 0, SEEK_SET);
    sound->fStreamBuffers.resize(size_t(sound->fParameters.maxQueueBuffers));
    alGenBuffers(ALsizei(sound->fStreamBuffers.size()), sound->fStreamBuffers.data());
    if (alGetError() != AL_NO_ERROR) {
        sound->fStreamBuffers.clear();
        error = "OpenAL has no buffers left";
        delete sound;
        return nullptr;
    }
    return sound;
}

MixerSound::~MixerSound()
{
    if (fFile) {
        sf_close(fFile);
    }
    if (fBuffer) {
        alDeleteBuffers(1, &fBuffer);
    }
    if (!fStreamBuffers.empty()) {
        alDeleteBuffers(ALsizei(fStreamBuffers.size()), fStreamBuffers.data());
    }
}

int MixerSound::GetDurationMs() const
{
    return fFrames < 0 ? -1 : int(fFrames * 1000 / fSampleRate);
}

int MixerSound::DecodeInto(ALuint buffer)
{
    if (!fFile) {
        return 0;
    }
    const sf_count_t capacity = sf_count_t(fScratch.size()) / fChannels;
    sf_count_t read = sf_readf_short(fFile, fScratch.data(), capacity);
    if (read <= 0) {
        return 0;
    }
    alBufferData(buffer, fFormat, fScratch.data(), ALsizei(read * fChannels * sizeof(short)), fSampleRate);
    return int(read);
}

bool MixerSound::SeekToMs(int64_t ms)
{
    if (!fFile || ms < 0) {
        return false;
    }
    return sf_seek(fFile, sf_count_t(ms * fSampleRate / 1000), SEEK_SET) >= 0;
}

} // namespace Vyr

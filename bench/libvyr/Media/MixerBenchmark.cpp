// Mixes 32 channels (16 loaded sounds, 16 streams) for 60 seconds of audio through the
// kit's loopback device, beside OpenAL Soft playing the same 32 sounds from buffers of its
// own, and prints both times and their ratio. It also counts the allocations made by the
// mixing thread once every channel is playing; there should be none.
#include "kits/mixer/Vyr_MixerKit.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <malloc.h>
#include <sndfile.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// The program writes 32 short WAV files and times how long the mixing kit and OpenAL Soft each
// take to render a minute of them, slice by slice, through a loopback device on the calling
// thread. The malloc family is replaced by versions that count calls while a per-thread flag is up
// and then forward to the glibc functions declared here. Each renderer is set up, renders one
// slice untimed, is measured and is torn down again within its round. Over five rounds main keeps
// the lowest time of each side and the highest allocation count.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* pointer, size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);

namespace
{

// Both are per thread, so allocations on other threads are not counted. Their initial values are
// constants, so malloc can read them before main starts, with no initialiser to run first.
thread_local bool tCounting = false;
thread_local long tAllocations = 0;

constexpr int kRate = 44100;
constexpr int kSeconds = 60;
constexpr int kSounds = 16;
constexpr int kStreams = 16;
// Frames per render call. A minute is 44100 * 60 = 2,646,000 frames, which takes 2,584 calls; the
// last one runs 16 frames past the minute, equally for both sides.
constexpr int kSlice = 1024;

} // namespace

// Every allocation of the process passes here; only the counting thread's are counted.
extern "C" void* malloc(size_t size)
{
	// Forwarding must go to the __libc_ name, since calling malloc here would recurse. The blocks
	// still come from glibc's own heap, so free needs no replacement.
	tAllocations += tCounting ? 1 : 0;
	return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
	tAllocations += tCounting ? 1 : 0;
	return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, size_t size)
{
	// One call counts once, whether the block grows in place, moves or shrinks.
	tAllocations += tCounting ? 1 : 0;
	return __libc_realloc(pointer, size);
}

// The block goes out through result and the return value is only a status: zero for success,
// nonzero when no block was had, in which case *result is null.
extern "C" int posix_memalign(void** result, size_t alignment, size_t size)
{
	tAllocations += tCounting ? 1 : 0;
	*result = __libc_memalign(alignment, size);
	return *result ? 0 : 12;
}

extern "C" void* aligned_alloc(size_t alignment, size_t size)
{
	tAllocations += tCounting ? 1 : 0;
	return __libc_memalign(alignment, size);
}

namespace
{

// A few seconds of a tone per file, so that streams loop many times within the minute.
std::string WriteSound(const std::string& folder, int index)
{
	std::string path = folder + "/sound" + std::to_string(index) + ".wav";
	SF_INFO info = {};
	info.samplerate = kRate;
	// Even indexes are mono and odd ones stereo, and the length cycles through 2, 3 and 4 seconds.
	// Index 5 gives a stereo file of 4 seconds: 176,400 frames, 352,800 samples.
	info.channels = 1 + index % 2;
	info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
	SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
	const int frames = kRate * (2 + index % 3);
	std::vector<short> samples(size_t(frames) * info.channels);
	for (size_t i = 0; i < samples.size(); ++i)
	{
		// A sawtooth from -1000 to 999 that climbs index + 3 per sample, so index 5 repeats every
		// 250 samples. The largest product, about 11.3 million for index 29, fits an int.
		samples[i] = short((int(i) * (index + 3)) % 2000 - 1000);
	}
	// This call counts single samples, channels included, whereas sf_readf_short in RunOpenAL
	// counts frames.
	sf_write_short(file, samples.data(), sf_count_t(samples.size()));
	sf_close(file);
	return path;
}

// The calling thread's processor time: on the loopback device all mixing and decoding runs
// on it, and other work on a shared machine does not count.
double ThreadSeconds()
{
	timespec now = {};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double RunKit(const std::vector<std::string>& paths, long& allocations)
{
	Vyr::MixerKit::UseLoopbackDevice(true);
	Vyr::MixerKit* kit = Vyr::MixerKit::Init(kRate, 32);
	if (!kit)
	{
		std::fprintf(stderr, "the loopback mixer did not start\n");
		std::exit(1);
	}
	for (int i = 0; i < kSounds + kStreams; ++i)
	{
		// Channel i plays file i: the first 16 are loaded as sounds, the rest opened as streams.
		Vyr::MixerSound* sound = i < kSounds ? kit->LoadSound(paths[size_t(i)].c_str())
											 : kit->LoadStream(paths[size_t(i)].c_str(), {8192, 12, 4, 2});
		kit->PlayChannelTimed(i, sound, -1, -1);
	}
	// With fewer channels playing, the kit would do less work than OpenAL and the ratio would mean
	// nothing, so the run ends here.
	if (kit->CountUsedChannels(false) != kSounds + kStreams)
	{
		std::fprintf(stderr, "only %d channels play: %s\n", kit->CountUsedChannels(false), kit->GetLastError());
		std::exit(1);
	}
	std::vector<float> samples(kSlice * 2);
	// The first slice stays outside the measurement, so one-time work done on the first render is
	// neither timed nor counted. The buffer holds two floats per frame, for stereo.
	kit->Render(samples.data(), kSlice);
	double start = ThreadSeconds();
	// The counter keeps its value from the round before, as every round runs on this thread, so it
	// is cleared before counting begins.
	tAllocations = 0;
	tCounting = true;
	for (long done = 0; done < long(kRate) * kSeconds; done += kSlice)
	{
		kit->Render(samples.data(), kSlice);
	}
	// Counting stops before Quit, so allocations made while shutting down stay out of the figure.
	tCounting = false;
	allocations = tAllocations;
	double seconds = ThreadSeconds() - start;
	Vyr::MixerKit::Quit();
	return seconds;
}

double RunOpenAL(const std::vector<std::string>& paths)
{
	// The loopback functions belong to an extension and are looked up by name. The null device is
	// valid here because no device is open yet.
	auto openLoopback = LPALCLOOPBACKOPENDEVICESOFT(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
	auto render = LPALCRENDERSAMPLESSOFT(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
	ALCdevice* device = openLoopback(nullptr);
	// Pairs of key and value, closed by a zero. Stereo floats at kRate match the buffer handed to
	// render; HRTF and the output limiter are off, so their cost does not enter the comparison.
	ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
		ALC_FREQUENCY, kRate, ALC_MONO_SOURCES, 96, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
		0};
	ALCcontext* context = alcCreateContext(device, attributes);
	alcMakeContextCurrent(context);
	std::vector<ALuint> buffers(paths.size());
	std::vector<ALuint> sources(paths.size());
	alGenBuffers(ALsizei(buffers.size()), buffers.data());
	alGenSources(ALsizei(sources.size()), sources.data());
	for (size_t i = 0; i < paths.size(); ++i)
	{
		SF_INFO info = {};
		SNDFILE* file = sf_open(paths[i].c_str(), SFM_READ, &info);
		// All 32 files are decoded in full before timing starts, including those the kit streams,
		// so OpenAL's figure contains no file decoding.
		std::vector<short> samples(size_t(info.frames) * info.channels);
		sf_readf_short(file, samples.data(), info.frames);
		sf_close(file);
		// The size is in bytes. alBufferData copies the samples, so the vector may go at the end
		// of this pass.
		alBufferData(buffers[i], info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
			ALsizei(samples.size() * sizeof(short)), info.samplerate);
		// Relative to the listener and with no rolloff, a source is not attenuated by distance.
		alSourcei(sources[i], AL_SOURCE_RELATIVE, AL_TRUE);
		alSourcef(sources[i], AL_ROLLOFF_FACTOR, 0.0f);
		alSourcei(sources[i], AL_BUFFER, ALint(buffers[i]));
		// The files last 2 to 4 seconds; without looping the sources would soon stop and most of
		// the minute would be silence.
		alSourcei(sources[i], AL_LOOPING, AL_TRUE);
		alSourcePlay(sources[i]);
	}
	std::vector<float> samples(kSlice * 2);
	render(device, samples.data(), kSlice);
	double start = ThreadSeconds();
	for (long done = 0; done < long(kRate) * kSeconds; done += kSlice)
	{
		render(device, samples.data(), kSlice);
	}
	double seconds = ThreadSeconds() - start;
	// Sources go first, because OpenAL refuses to delete a buffer still attached to a source.
	// Likewise the context is released and destroyed before its device is closed.
	alDeleteSources(ALsizei(sources.size()), sources.data());
	alDeleteBuffers(ALsizei(buffers.size()), buffers.data());
	alcMakeContextCurrent(nullptr);
	alcDestroyContext(context);
	alcCloseDevice(device);
	return seconds;
}

} // namespace

int main()
{
	std::string folder = (std::filesystem::temp_directory_path() / "vyr-mixer-bench").string();
	std::filesystem::create_directories(folder);
	std::vector<std::string> paths;
	for (int i = 0; i < kSounds + kStreams; ++i)
	{
		paths.push_back(WriteSound(folder, i));
	}
	// Alternate the two so that neither profits from running second.
	double kitBest = 1e9, openALBest = 1e9;
	long allocations = 0;
	for (int round = 0; round < 5; ++round)
	{
		long counted = 0;
		// Other load can only add to a time, so the minimum is the steadiest figure; for
		// allocations the maximum is kept, so that a single bad round shows.
		kitBest = std::min(kitBest, RunKit(paths, counted));
		allocations = std::max(allocations, counted);
		openALBest = std::min(openALBest, RunOpenAL(paths));
	}
	std::printf("%d s of 32 channels (%d loaded, %d streamed), processor time, best of 5 rounds\n", kSeconds, kSounds, kStreams);
	std::printf("mixing kit:          %.3f s\n", kitBest);
	std::printf("OpenAL Soft directly: %.3f s\n", openALBest);
	std::printf("ratio:               %.2fx (goal: at most 1.3x)\n", kitBest / openALBest);
	std::printf("allocations on the mixing thread after start: %ld\n", allocations);
	std::filesystem::remove_all(folder);
	return 0;
}

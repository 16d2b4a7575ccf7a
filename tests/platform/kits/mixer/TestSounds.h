// Sounds made for the audio tests: constant levels (easy to measure after mixing), written
// with libsndfile into a scratch folder that goes with the fixture; and a loopback render.
#pragma once

#include "kits/mixer/Vyr_MixerKit.h"
#include "support/TemporaryFolder.h"

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VyrTest
{

constexpr int kRate = 44100;

class SoundFolder
{
public:
	SoundFolder()
	{
		fFolder = MakeTemporaryFolder("vyr-sounds").string();
		fOwned = true;
	}
	// Writes into a folder that belongs to someone else.
	explicit SoundFolder(std::string folder) :
		fFolder(std::move(folder))
	{
	}
	~SoundFolder()
	{
		if (fOwned)
		{
			std::filesystem::remove_all(fFolder);
		}
	}

	const std::string& Path() const { return fFolder; }

	// A sound of the given length holding one level (a 16-bit value) in every sample.
	std::string Level(const std::string& name, int ms, short level, int channels = 1,
		int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) const
	{
		std::string path = fFolder + "/" + name;
		SF_INFO info = {};
		info.samplerate = kRate;
		info.channels = channels;
		info.format = format;
		SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
		if (!file)
		{
			std::abort();
		}
		std::vector<short> samples(size_t(kRate) * ms / 1000 * channels, level);
		sf_write_short(file, samples.data(), sf_count_t(samples.size()));
		sf_close(file);
		return path;
	}

	std::string Text(const std::string& name, const std::string& text) const
	{
		std::string path = fFolder + "/" + name;
		std::ofstream(path, std::ios::binary) << text;
		return path;
	}

	// The file cut to its first bytes.
	std::string Truncated(const std::string& name, const std::string& from, size_t bytes) const
	{
		std::ifstream in(from, std::ios::binary);
		std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		return Text(name, data.substr(0, bytes));
	}

private:
	std::string fFolder;
	bool fOwned = false;
};

// Renders ms of interleaved stereo from the loopback kit.
inline std::vector<float> Render(Vyr::MixerKit& kit, int ms)
{
	std::vector<float> samples(size_t(kit.GetFrequency()) * ms / 1000 * 2);
	kit.Render(samples.data(), int(samples.size() / 2));
	return samples;
}

// The mean absolute level of the left channel over a part of a render, in ms from its start,
// on the 16-bit scale of the sounds.
inline double Level(const std::vector<float>& samples, int fromMs, int toMs, int rate = kRate)
{
	size_t from = size_t(rate) * fromMs / 1000 * 2;
	size_t to = std::min(samples.size(), size_t(rate) * toMs / 1000 * 2);
	double sum = 0;
	for (size_t i = from; i < to; i += 2)
	{
		sum += std::abs(double(samples[i]) * 32768.0);
	}
	return to > from ? sum / double((to - from) / 2) : 0.0;
}

} // namespace VyrTest

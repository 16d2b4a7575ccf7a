// Loads the input as the mixing kit loads a sound file: whole, then as a stream decoded block
// by block, looped and sought.
#include "FuzzInputFile.h"
#include "kits/mixer/Vyr_MixerKit.h"

#include <cstdlib>

namespace
{

Vyr::MixerKit* Kit()
{
	// The loopback device renders only when asked, so no sound card is needed.
	static Vyr::MixerKit* kit = []
	{
		setenv("ALSOFT_DRIVERS", "null", 1);
		Vyr::MixerKit::UseLoopbackDevice(true);
		return Vyr::MixerKit::Init(22050, 4);
	}();
	return kit;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	Vyr::MixerKit* kit = Kit();
	if (kit == nullptr)
	{
		__builtin_trap();
	}
	const std::string& path = VyrFuzz::InputFile(data, size, ".snd");
	if (Vyr::MixerSound* whole = kit->LoadSound(path.c_str()))
	{
		whole->GetDurationMs();
		kit->FreeSound(whole);
	}
	const Vyr::MixerSound::StreamParameters parameters = {4096, 4, 2, 1};
	if (Vyr::MixerSound* stream = kit->LoadStream(path.c_str(), parameters))
	{
		int loops = 1;
		for (int block = 0; block < 8; ++block)
		{
			stream->FillBlock(block % stream->GetBlockCount(), loops);
		}
		stream->SeekToMs(stream->GetDurationMs() / 2);
		stream->FillBlock(0, loops);
		kit->FreeSound(stream);
	}
	return 0;
}

// Reads the input as a file of the engine's persisted state that a kill, a full disk or a hand may
// have damaged: the first byte picks the reader (the preferences file, the notification schedule
// or the game service's file), the rest is the file. The readers that take a path read it from a
// folder of this process.
#include "GameService.h"
#include "NotificationSchedule.h"
#include "linux/Preferences/Vyr_LinuxPreferenceFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

const std::filesystem::path& folder()
{
	static const std::filesystem::path root = std::filesystem::path(P_tmpdir) / ("vyr-fuzz-state-" + std::to_string(::getpid()));
	return root;
}

// A fresh folder holding the input under the name.
std::string written(const std::string& sub, const char* name, const std::string& text)
{
	const auto place = folder() / sub;
	std::filesystem::remove_all(place);
	std::filesystem::create_directories(place);
	std::ofstream(place / name, std::ios::binary) << text;
	return (place / name).string();
}

void readPreferences(const std::string& text)
{
	Vyr::LinuxPreferenceFile::Categories categories;
	std::string reason;
	if (Vyr::LinuxPreferenceFile::Decode(text, categories, reason))
	{
		Vyr::LinuxPreferenceFile::Categories again;
		if (!Vyr::LinuxPreferenceFile::Decode(Vyr::LinuxPreferenceFile::Encode(categories), again, reason))
		{
			__builtin_trap();
		}
	}
}

void readSchedule(const std::string& text)
{
	Kit::NotificationSchedule schedule(written("schedule", "schedule.json", text));
	for (const auto& notification : schedule.pending())
	{
		(void)notification.identifier;
	}
	schedule.add({});
}

void readGameService(const std::string& text)
{
	// One service for the run; each input is opened from a folder other than the one before.
	static Kit::Games::Service service;
	static int turn = 0;
	const std::string name = "service" + std::to_string(turn++ % 2);
	const std::string path = written(name, "service.json", text);
	std::string reason;
	service.open(path.substr(0, path.rfind('/')), reason);
	service.localPlayer();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1)
	{
		return 0;
	}
	const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
	switch (data[0] % 3)
	{
	case 0:
		readPreferences(text);
		break;
	case 1:
		readSchedule(text);
		break;
	default:
		readGameService(text);
		break;
	}
	return 0;
}

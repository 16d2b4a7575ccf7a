// Writes the patterns app's levels: a cloud container in the folder back end's format and the
// app's bundle. Ten patterns without a day and one daily pattern for each of the seven days up
// to the given day; a catalogue (and its localization) for every day from then to 60 days on,
// so that a build stays current for two months (later the app shows its shipped catalogue).
// Each pattern is a 16 x 16 picture of two colours, stored without compression so that the
// sample game can read its pixels; its thumbnail is the same picture at 160 x 160, a card's size, so
// that a card shows sharp cells instead of a few pixels blown up.
// Usage: make-patterns-levels <output folder> [yyyy-mm-dd]; --help, --version.
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LevelRecords.h"
#include "StoredPng.h"
#include "Vyr_Version.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace
{

using LevelFiles::Pixel;

// A two-colour picture at size x size: second(x, y) on the 16 x 16 grid picks the colour.
std::string png(int size, const std::function<bool(int, int)>& second, Pixel a, Pixel b)
{
	return LevelFiles::StoredPng(size, size, [&](int x, int y)
		{ return second(x * 16 / size, y * 16 / size) ? b : a; });
}

struct Pattern
{
	std::string artistFolder;
	std::string artist;
	std::string id;
	std::string title;
	std::vector<std::string> tags;
	Pixel first;
	Pixel second;
	std::function<bool(int, int)> motif;
	int aowGroup = 0;
};

json entry(const Pattern& p, const std::string& day)
{
	json level = LevelFiles::CatalogueEntry(p.artistFolder, p.id, p.title, p.artist, p.tags, day);
	if (p.aowGroup)
	{
		level["aowGroup"] = p.aowGroup;
	}
	return level;
}

// A real day of the calendar: "2026-13-45" or "2026-02-30" is none, though timegm would
// carry it into the next year or month.
bool parseDay(const std::string& text, std::tm& day)
{
	day = {};
	int year = 0;
	int month = 0;
	int dayOfMonth = 0;
	int length = 0;
	if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &dayOfMonth, &length) != 3 ||
		length != 10)
	{
		return false;
	}
	day.tm_year = year - 1900;
	day.tm_mon = month - 1;
	day.tm_mday = dayOfMonth;
	day.tm_hour = 12;
	std::tm normalised = day;
	return timegm(&normalised) != -1 && normalised.tm_year == day.tm_year && normalised.tm_mon == day.tm_mon &&
		normalised.tm_mday == day.tm_mday;
}

std::string format(std::time_t time, const char* pattern)
{
	std::tm day{};
	gmtime_r(&time, &day);
	char text[16];
	std::strftime(text, sizeof text, pattern, &day);
	return text;
}

} // namespace

int main(int argc, char** argv)
{
	const char usage[] = "usage: make-patterns-levels <output folder> [yyyy-mm-dd]\n"
						 "Writes the pattern app's levels (container/ and bundle/) into the folder, for the\n"
						 "week up to the day (default: today) and the catalogues of two months on.\n";
	if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
	{
		std::cout << usage;
		return 0;
	}
	if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
	{
		std::cout << "make-patterns-levels " << VYR_VERSION << std::endl;
		return 0;
	}
	// An option is never taken for the folder to write into.
	for (int i = 1; i < argc; ++i)
	{
		if (argv[i][0] == '-')
		{
			std::cerr << "make-patterns-levels: unknown option '" << argv[i] << "'\n\n"
					  << usage;
			return 2;
		}
	}
	if (argc < 2 || argc > 3)
	{
		std::cerr << usage;
		return 2;
	}
	std::time_t start = std::time(nullptr);
	if (argc == 3)
	{
		std::tm day{};
		if (!parseDay(argv[2], day))
		{
			std::cerr << "make-patterns-levels: not a day: " << argv[2] << std::endl;
			return 2;
		}
		start = timegm(&day);
	}
	constexpr std::time_t oneDay = 24 * 60 * 60;
	const fs::path out = argv[1];
	const fs::path container = out / "container";
	const fs::path bundle = out / "bundle";
	const fs::path staging = out / ".staging";
	fs::remove_all(container);
	fs::remove_all(bundle);
	fs::create_directories(staging);

	const auto stripes = [](int x, int y)
	{ return ((x + y) / 4) % 2 == 1; };
	const auto checks = [](int x, int y)
	{ return (x / 4 + y / 4) % 2 == 1; };
	const auto rings = [](int x, int y)
	{ return (std::max(std::abs(2 * x - 15), std::abs(2 * y - 15)) / 4) % 2 == 1; };
	const auto cross = [](int x, int y)
	{ return (x >= 6 && x < 10) || (y >= 6 && y < 10); };
	const auto waves = [](int x, int y)
	{ return ((y + (x % 8 < 4 ? x % 4 : 3 - x % 4)) / 3) % 2 == 1; };
	const auto diamond = [](int x, int y)
	{ return std::abs(2 * x - 15) + std::abs(2 * y - 15) < 16; };
	const std::vector<Pattern> patterns = {
		{"mira-holt", "Mira Holt", "MiraHolt--Harbour", "Harbour", {"boats", "blue"}, {20, 60, 200, 255}, {240, 240, 250, 255}, stripes},
		{"mira-holt", "Mira Holt", "MiraHolt--Tiles", "Tiles", {"geometric"}, {200, 60, 40, 255}, {250, 230, 200, 255}, checks},
		{"teo-vance", "Teo Vance", "TeoVance--Lantern", "Lantern", {"night"}, {250, 190, 30, 255}, {30, 30, 70, 255}, rings},
		{"teo-vance", "Teo Vance", "TeoVance--Fjord", "Fjord", {"places"}, {30, 120, 90, 255}, {200, 220, 240, 255}, waves, 10},
		{"ines-roa", "Inés Roa", "InesRoa--Meadow", "Meadow", {"flowers"}, {60, 170, 60, 255}, {250, 250, 210, 255}, cross},
		{"ines-roa", "Inés Roa", "InesRoa--Kite", "Kite", {"toys", "geometric"}, {230, 40, 120, 255}, {255, 255, 255, 255}, diamond, 25},
		{"mira-holt", "Mira Holt", "MiraHolt--Dunes", "Dunes", {"places"}, {220, 170, 90, 255}, {250, 235, 200, 255}, waves},
		{"teo-vance", "Teo Vance", "TeoVance--Reef", "Reef", {"fishes"}, {240, 110, 90, 255}, {20, 90, 140, 255}, rings},
		{"ines-roa", "Inés Roa", "InesRoa--Orchard", "Orchard", {"flowers"}, {50, 130, 50, 255}, {210, 40, 40, 255}, checks},
		{"teo-vance", "Teo Vance", "TeoVance--Quilt", "Quilt", {"geometric"}, {120, 60, 160, 255}, {250, 210, 90, 255}, diamond},
	};
	const std::vector<std::function<bool(int, int)>> motifs = {stripes, checks, rings, cross, waves, diamond};
	std::vector<std::pair<Pattern, std::string>> daily;
	for (int i = 6; i >= 0; --i)
	{
		const std::time_t day = start - i * oneDay;
		const std::string text = format(day, "%Y%m%d");
		Pattern p{"daily", "Daily Studio", "Daily--" + text, "Day " + format(day, "%d %b"), {"daily"},
			{Pixel{static_cast<unsigned char>(40 + 30 * i), 80, static_cast<unsigned char>(200 - 20 * i), 255}},
			{250, 250, 250, 255}, motifs[static_cast<std::size_t>(i) % motifs.size()]};
		daily.emplace_back(p, format(day, "%Y-%m-%d"));
	}

	std::map<std::string, std::string> files;
	for (int i = 0; i <= 60; ++i)
	{
		const std::time_t day = start + i * oneDay;
		const std::string text = format(day, "%Y%m%d");
		json levels = json::array();
		json localization = json::array();
		for (const auto& p : patterns)
		{
			levels.push_back(entry(p, ""));
		}
		for (const auto& [p, key] : daily)
		{
			levels.push_back(entry(p, key));
		}
		for (const auto& level : levels)
		{
			localization.push_back({{"path", level["path"]}, {"loc_fr", "FR " + level["title"].get<std::string>()}});
		}
		files["Json/Levels/levels_" + text + ".json"] = levels.dump(2);
		files["Json/Localization/localization_" + text + ".json"] = localization.dump(2);
	}
	std::vector<Pattern> all = patterns;
	for (const auto& item : daily)
	{
		all.push_back(item.first);
	}
	for (const auto& p : all)
	{
		const std::string folder = "Levels/" + p.artistFolder + "/" + p.id;
		files[folder + "/tile-assets/pattern.png"] = png(16, p.motif, p.first, p.second);
		files[folder + "/thumbnail-assets/thumbnail.png"] = png(160, p.motif, p.first, p.second);
	}

	LevelFiles::SaveAssets(container, staging, files, double(start));

	// The shipped catalogue: the patterns without a day, the first one built in.
	json shipped = json::array();
	for (const auto& p : patterns)
	{
		shipped.push_back(entry(p, ""));
	}
	const Pattern& builtIn = patterns.front();
	fs::create_directories(bundle / "LevelAssets" / builtIn.id / "tile-assets");
	std::ofstream(bundle / "levels.json", std::ios::binary) << shipped.dump(2);
	std::ofstream(bundle / "localization.json", std::ios::binary) << json::array().dump(2);
	std::ofstream(bundle / "LevelAssets" / builtIn.id / "tile-assets" / "pattern.png", std::ios::binary)
		<< files["Levels/" + builtIn.artistFolder + "/" + builtIn.id + "/tile-assets/pattern.png"];
	fs::remove_all(staging);
	std::cout << "wrote " << files.size() << " records to " << container << std::endl;
	return 0;
}

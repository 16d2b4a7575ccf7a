// What the level generators write alike: a catalogue entry of a level, and a set of files
// saved as asset records of a cloud container in the folder back end's format.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Asset.h"
#include "FolderDatabase.h"

namespace LevelFiles
{

// A 16 x 16 level's entry in a catalogue; day is empty for a level without one.
inline nlohmann::json CatalogueEntry(const std::string& artistFolder, const std::string& id, const std::string& title,
	const std::string& artist, nlohmann::json tags, const std::string& day)
{
	return {{"path", id}, {"originalPath", id}, {"title", title}, {"artist", artist}, {"artistFolder", artistFolder},
		{"tags", std::move(tags)}, {"dailyPuzzle", day}, {"imageWidth", 16}, {"imageHeight", 16},
		{"uuid", "uuid-" + id}};
}

// Saves every file (its record path, its contents) as an asset of the "Assets" zone of the
// container, staged one by one under staging; savedAt (Unix seconds) is every record's time,
// so that the same files give the same bytes on every run.
inline void SaveAssets(const std::filesystem::path& container, const std::filesystem::path& staging,
	const std::map<std::string, std::string>& files, double savedAt)
{
	Assets assets;
	int index = 0;
	for (const auto& [path, content] : files)
	{
		const std::filesystem::path local = staging / std::to_string(index++);
		std::ofstream(local, std::ios::binary) << content;
		assets.push_back(std::make_shared<Asset>(local, path, "Assets"));
	}
	Cloud::FolderDatabase database(container, [savedAt]
		{ return Cloud::dateFromUnixSeconds(savedAt); });
	database.modify(ckRecords(assets), {}, Cloud::SavePolicy::allKeys, true);
}

} // namespace LevelFiles

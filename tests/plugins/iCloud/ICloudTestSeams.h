// What the games' host asks of the cloud layer: change notifications and a seeded container.
// Built with RTTI like the layer, so that its shared objects keep one vtable.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace VyrTest
{

// A notification of the game's store; no reason and no keys means no user information.
void DeliverKeyValueChange(const std::string& game, std::optional<int> reason, std::optional<std::vector<std::string>> keys, bool withUserInfo = true);
std::string KeyValueStoreFile(const std::string& game);

// The default container's documents folder, with "conflicted.txt" holding one conflict from
// "other-machine" at time 1000, a local file that is no cloud item, and a link that leads to
// `outside`; empty when no user is signed in.
std::filesystem::path SeedDocuments(const std::filesystem::path& outside);

} // namespace VyrTest

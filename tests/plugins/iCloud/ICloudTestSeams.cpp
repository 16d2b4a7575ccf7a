/*
 * Lets a test act on the cloud layer from beside a game: it pushes change notices into a game's
 * key-value store, tells where that store's file lies, and fills the default container's documents
 * folder with a conflicted document, a plain file and a link out of the folder.
 */
#include "ICloudTestSeams.h"

#include "DocumentContainer.h"
#include "KeyValueStore.h"

#include <fstream>

namespace VyrTest
{

void DeliverKeyValueChange(const std::string& game, std::optional<int> reason, std::optional<std::vector<std::string>> keys, bool withUserInfo)
{
	const auto store = Cloud::KeyValueStore::shared(game);
	if (!withUserInfo)
	{
		store->deliverExternalChange(std::nullopt);
		return;
	}
	store->deliverExternalChange(Cloud::KeyValueChange{reason, std::move(keys)});
}

std::string KeyValueStoreFile(const std::string& game)
{
	return Cloud::KeyValueStore::fileFor(game).string();
}

std::filesystem::path SeedDocuments(const std::filesystem::path& outside)
{
	const auto container = Cloud::DocumentContainer::open("");
	if (!container)
	{
		return {};
	}
	const std::filesystem::path conflicted = *container->locate("conflicted.txt");
	container->write(conflicted, "mine");
	// The explicit length of 7 keeps the zero byte after the six letters; without it the string
	// would end before that byte.
	container->addConflictVersion(conflicted, std::string("theirs\0", 7), "other-machine", Cloud::dateFromUnixSeconds(1000));
	std::ofstream(container->documents() / "local-only.txt") << "local";
	std::filesystem::create_directories(outside);
	std::ofstream(outside / "secret.txt") << "secret";
	std::filesystem::create_directory_symlink(outside, container->documents() / "link");
	return container->documents();
}

} // namespace VyrTest

// Reads the input as the cloud server reads a JSON request's body, over a folder store holding two
// records: the first byte picks the route (fetch, query, continue or modify).
#include "AnswerBuffer.h"
#include "CloudRoutes.h"
#include "FolderDatabase.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{

Cloud::FolderDatabase& database()
{
	static Cloud::FolderDatabase* instance = []
	{
		const auto root = std::filesystem::path(P_tmpdir) / ("vyr-fuzz-cloud-" + std::to_string(::getpid()));
		std::filesystem::remove_all(root);
		std::filesystem::create_directories(root);
		auto* folder = new Cloud::FolderDatabase(root);
		Cloud::Record first("Level", "first");
		first.fields["title"] = std::string("One");
		first.fields["stars"] = std::int64_t{3};
		Cloud::Record second("Level", "second");
		second.fields["title"] = std::string("Two");
		folder->modify({first, second}, {}, Cloud::SavePolicy::allKeys, true);
		folder->setPageSize(1);
		return folder;
	}();
	return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1)
	{
		return 0;
	}
	static const Cloud::JsonRoute routes[] = {Cloud::JsonRoute::fetch, Cloud::JsonRoute::query,
		Cloud::JsonRoute::continueQuery, Cloud::JsonRoute::modify};
	const Cloud::JsonRoute route = routes[data[0] % 4];
	const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
	Cloud::FolderDatabase& folder = database();
	Cloud::AnswerBuffer answer(folder.root(), 1 << 16, 1 << 20);
	Cloud::answerJsonRoute(folder, route, body, 100, answer);
	return 0;
}

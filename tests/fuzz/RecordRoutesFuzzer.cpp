// Reads the input as the cloud server reads a games' record route's body, over a container folder
// holding a public and a private record: the first byte picks the route (fetch, query, save,
// delete, zone save, account) and, from its top bit, whether the request names a user. The folder
// is made again for each input, so that an input's writes never change how the next one reads.
#include "AnswerBuffer.h"
#include "FolderRecordDatabase.h"
#include "RecordRoutes.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{

const std::filesystem::path& container()
{
	static const std::filesystem::path root = std::filesystem::path(P_tmpdir) / ("vyr-fuzz-records-" + std::to_string(::getpid()));
	return root;
}

void seed()
{
	std::filesystem::remove_all(container());
	std::filesystem::create_directories(container());
	for (const auto scope : {Cloud::DatabaseScope::publicScope, Cloud::DatabaseScope::privateScope})
	{
		Cloud::FolderRecordDatabase database(container(), scope, std::string("alice"));
		Cloud::TypedRecord record;
		record.recordType = "Score";
		record.recordID.recordName = scope == Cloud::DatabaseScope::publicScope ? "best" : "mine";
		record.fields["points"] = Cloud::TypedValue{12.0};
		record.fields["name"] = Cloud::TypedValue{std::string("Ada")};
		database.save(record);
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1)
	{
		return 0;
	}
	static const Cloud::RecordRoute routes[] = {Cloud::RecordRoute::fetch, Cloud::RecordRoute::query, Cloud::RecordRoute::save,
		Cloud::RecordRoute::remove, Cloud::RecordRoute::saveZone, Cloud::RecordRoute::account};
	const Cloud::RecordRoute route = routes[(data[0] & 0x7f) % 6];
	const std::optional<std::string> user = data[0] & 0x80 ? std::optional<std::string>("alice") : std::nullopt;
	const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
	seed();
	Cloud::AnswerBuffer answer(container(), 1 << 16, 1 << 20);
	Cloud::answerRecordRoute(container(), route, body, user, answer);
	return 0;
}

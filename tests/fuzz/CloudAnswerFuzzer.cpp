// Reads the input as the cloud client reads the server's answers: a loopback server of this
// process answers every request with the input's body, and the client fetches, queries, continues
// and modifies against it. The first byte picks the call, the second the HTTP status.
#include "AnswerServer.h"
#include "HttpDatabase.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

Cloud::HttpDatabase& database()
{
	static Cloud::HttpDatabase instance([]
		{
			Cloud::HttpDatabaseOptions options;
			options.baseURL = "http://127.0.0.1:" + std::to_string(VyrFuzz::AnswerServer::startServer());
			options.writeToken = "fuzz token";
			options.requestTimeout = std::chrono::seconds(5);
			options.stallTimeout = std::chrono::seconds(5);
			options.maximumJsonBytes = 1 << 20;
			return options; }());
	return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 2)
	{
		return 0;
	}
	VyrFuzz::AnswerServer::setAnswer(VyrFuzz::AnswerServer::statusFor(data[1]), std::string(reinterpret_cast<const char*>(data + 2), size - 2));
	Cloud::HttpDatabase& cloud = database();
	try
	{
		switch (data[0] % 5)
		{
		case 0:
			cloud.fetchRecords({{"first"}, {"second"}}, std::nullopt);
			break;
		case 1:
			cloud.fetchRecord({"first"});
			break;
		case 2:
			cloud.query({"Level", "", std::nullopt}, std::nullopt, 10);
			break;
		case 3:
			cloud.continueQuery({"cursor"}, std::nullopt, 10);
			break;
		default:
		{
			Cloud::Record record("Level", "first");
			record.fields["title"] = std::string("fuzz");
			cloud.modify({record}, {{"second"}}, Cloud::SavePolicy::changedKeys, false);
			break;
		}
		}
	}
	catch (const Cloud::CloudError&)
	{
	}
	return 0;
}

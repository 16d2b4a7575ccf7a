// Reads the input as the games' record database reads the cloud server's answers: a loopback
// server of this process answers every request (the record routes and the asset downloads) with
// the input's body. The first byte picks the call and the database, the second the HTTP status.
#include "AnswerServer.h"
#include "HttpRecordDatabase.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{

std::shared_ptr<Cloud::HttpDatabase> http()
{
	static const auto instance = []
	{
		Cloud::HttpDatabaseOptions options;
		options.baseURL = "http://127.0.0.1:" + std::to_string(VyrFuzz::AnswerServer::startServer());
		options.writeToken = "fuzz token";
		options.requestTimeout = std::chrono::seconds(5);
		options.stallTimeout = std::chrono::seconds(5);
		options.maximumJsonBytes = 1 << 20;
		return std::make_shared<Cloud::HttpDatabase>(options);
	}();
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
	const auto scope = data[0] & 0x80 ? Cloud::DatabaseScope::privateScope : Cloud::DatabaseScope::publicScope;
	Cloud::HttpRecordDatabase database(http(), scope);
	Cloud::TypedRecordID id;
	id.recordName = "best";
	try
	{
		switch ((data[0] & 0x7f) % 5)
		{
		case 0:
			database.fetch({id, {"other", {}}}, std::nullopt);
			break;
		case 1:
			database.query("Score", "points > %@", {Cloud::TypedValue{3.0}}, {});
			break;
		case 2:
		{
			Cloud::TypedRecord record;
			record.recordType = "Score";
			record.recordID = id;
			record.fields["points"] = Cloud::TypedValue{12.0};
			database.save(record);
			break;
		}
		case 3:
			database.remove(id);
			break;
		default:
			database.saveZone({"Zone", Cloud::defaultOwnerName});
			break;
		}
	}
	catch (const Cloud::CloudError&)
	{
	}
	return 0;
}

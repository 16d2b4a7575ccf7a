#include "RecordRoutes.h"

#include "QDBoundedJSON.h"

#include "CloudRoutes.h"
#include "ContentHash.h"
#include "FolderRecordDatabase.h"
#include "RecordJson.h"

#include <openssl/crypto.h>

namespace Cloud
{

using nlohmann::json;

namespace
{

DatabaseScope scopeOf(const json& body)
{
	const std::string scope = textField(body, "database");
	if (scope == "public")
	{
		return DatabaseScope::publicScope;
	}
	if (scope == "private")
	{
		return DatabaseScope::privateScope;
	}
	throw CloudError(ErrorCode::invalidArguments, "Unknown database");
}

// The server's own stored files stand for the uploaded assets.
void locateAssets(FolderRecordDatabase& database, TypedRecord& record)
{
	for (auto* asset : assetsOf(record))
	{
		asset->fileURL = database.assetPath(asset->contentHash);
	}
}

json answerOf(RecordRoute route, const json& in, const std::optional<std::string>& user, const std::filesystem::path& container)
{
	if (route == RecordRoute::account)
	{
		if (!user)
		{
			throw CloudError(ErrorCode::notAuthenticated, "The user token is not known");
		}
		return {{"status", "available"}};
	}
	FolderRecordDatabase database(container, scopeOf(in), user);
	switch (route)
	{
	case RecordRoute::fetch:
	{
		const json& ids = field(in, "recordIDs");
		if (!ids.is_array() || ids.size() > 1000)
		{
			throw CloudError(ErrorCode::invalidArguments, "\"recordIDs\" is not a list of at most 1000");
		}
		std::vector<TypedRecordID> wanted;
		for (const auto& id : ids)
		{
			wanted.push_back(typedRecordIDFromJson(id));
		}
		const DesiredKeys keys = in.contains("desiredKeys") ? desiredKeysFromJson(in["desiredKeys"]) : std::nullopt;
		json results = json::array();
		for (const auto& result : database.fetch(wanted, keys))
		{
			results.push_back(result.record ? json{{"record", typedRecordToJson(*result.record)}}
											: json{{"error", errorToJson(*result.error)}});
		}
		return {{"results", results}};
	}
	case RecordRoute::query:
	{
		std::vector<TypedValue> arguments;
		const json& list = field(in, "arguments");
		if (!list.is_array())
		{
			throw CloudError(ErrorCode::invalidArguments, "\"arguments\" is not a list");
		}
		for (const auto& argument : list)
		{
			arguments.push_back(typedValueFromJson(argument, false));
		}
		json records = json::array();
		for (const auto& record : database.query(textField(in, "recordType"), textField(in, "predicate"), arguments,
				 zoneFromJson(field(in, "zone"))))
		{
			records.push_back(typedRecordToJson(record));
		}
		return {{"records", records}};
	}
	case RecordRoute::save:
	{
		TypedRecord record = typedRecordFromJson(field(in, "record"));
		locateAssets(database, record);
		return {{"record", typedRecordToJson(database.save(record))}};
	}
	case RecordRoute::remove:
		database.remove(typedRecordIDFromJson(field(in, "recordID")));
		return json::object();
	case RecordRoute::saveZone:
		database.saveZone(zoneFromJson(field(in, "zone")));
		return json::object();
	case RecordRoute::account:
		break;
	}
	return json::object();
}

} // namespace

std::optional<RecordRoute> recordRouteOf(const std::string& url)
{
	static const std::pair<const char*, RecordRoute> routes[] = {{"/records/fetch", RecordRoute::fetch},
		{"/records/query", RecordRoute::query}, {"/records/save", RecordRoute::save},
		{"/records/delete", RecordRoute::remove}, {"/zones/save", RecordRoute::saveZone}, {"/account", RecordRoute::account}};
	for (const auto& [path, route] : routes)
	{
		if (url == path)
		{
			return route;
		}
	}
	return std::nullopt;
}

bool recordRouteWrites(RecordRoute route)
{
	return route == RecordRoute::save || route == RecordRoute::remove || route == RecordRoute::saveZone;
}

std::optional<std::string> userOfToken(const std::map<std::string, std::string>& users, const std::string& token)
{
	if (token.empty())
	{
		return std::nullopt;
	}
	// Every entry is compared, by digest and in constant time, so the timing tells nothing of the tokens.
	const std::string given = contentHash({reinterpret_cast<const std::uint8_t*>(token.data()), token.size()});
	std::optional<std::string> found;
	for (const auto& [known, user] : users)
	{
		const std::string expected = contentHash({reinterpret_cast<const std::uint8_t*>(known.data()), known.size()});
		if (CRYPTO_memcmp(expected.data(), given.data(), given.size()) == 0)
		{
			found = user;
		}
	}
	return found;
}

int answerRecordRoute(const std::filesystem::path& container, RecordRoute route, const std::string& body,
	const std::optional<std::string>& user, AnswerBuffer& answer)
{
	const auto fail = [&](const CloudError& error)
	{
		answer.clear();
		answer.append(errorAnswer(error));
		return statusOf(error);
	};
	try
	{
		const json in = QDBoundedJSON::parse(body);
		if (in.is_discarded() || !in.is_object())
		{
			throw CloudError(ErrorCode::invalidArguments, "The body is not a JSON object");
		}
		const std::string text = answerOf(route, in, user, container).dump(-1, ' ', false, json::error_handler_t::replace);
		if (!answer.append(text))
		{
			return fail(CloudError(ErrorCode::limitExceeded, "The answer would be too large"));
		}
		return 200;
	}
	catch (const CloudError& error)
	{
		return fail(error);
	}
	catch (const std::exception& error)
	{
		return fail(CloudError(ErrorCode::internalError, error.what()));
	}
}

} // namespace Cloud

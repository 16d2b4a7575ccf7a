/*
 * Turns a URL into a record route, a token into a user, and a request body into an HTTP status
 * with a JSON answer. answerRecordRoute() parses the body and lets writeAnswer() do the work
 * against a database opened for that one request. Failures travel as exceptions back to
 * answerRecordRoute(), which swaps whatever was already written for an error answer.
 */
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
	// The assets are changed inside the record itself, so the record saved afterwards carries
	// these paths.
	for (auto* asset : assetsOf(record))
	{
		asset->fileURL = database.assetPath(asset->contentHash);
	}
}

// Writes the answer into the buffer; fetches and queries a record at a time, so that an answer
// naming a large record many times is never held whole.
void writeAnswer(RecordRoute route, const json& in, const std::optional<std::string>& user,
	const std::filesystem::path& container, AnswerBuffer& out)
{
	// Answered before a database is opened, so this route needs no "database" field in the body.
	if (route == RecordRoute::account)
	{
		if (!user)
		{
			throw CloudError(ErrorCode::notAuthenticated, "The user token is not known");
		}
		put(out, dumped({{"status", "available"}}));
		return;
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
		// All IDs are converted before the first byte is written, so a malformed one fails the
		// request before any record is fetched.
		std::vector<TypedRecordID> wanted;
		for (const auto& id : ids)
		{
			wanted.push_back(typedRecordIDFromJson(id));
		}
		const DesiredKeys keys = in.contains("desiredKeys") ? desiredKeysFromJson(in["desiredKeys"]) : std::nullopt;
		put(out, "{\"results\":");
		ResultList results(out);
		for (const auto& id : wanted)
		{
			// One ID per call keeps the fetched records from piling up, and repeats are fetched
			// again: A, B, A gives three calls, with the results in that order.
			for (const auto& result : database.fetch({id}, keys))
			{
				results.add(result.record ? json{{"record", typedRecordToJson(*result.record)}}
										  : json{{"error", errorToJson(*result.error)}});
			}
		}
		results.close();
		put(out, "}");
		return;
	}
	case RecordRoute::query:
	{
		std::vector<TypedValue> arguments;
		// The list is required even for a predicate without arguments, where it is empty.
		const json& list = field(in, "arguments");
		if (!list.is_array())
		{
			throw CloudError(ErrorCode::invalidArguments, "\"arguments\" is not a list");
		}
		for (const auto& argument : list)
		{
			arguments.push_back(typedValueFromJson(argument, false));
		}
		const std::string type = textField(in, "recordType");
		const std::string predicate = textField(in, "predicate");
		const ZoneID zone = zoneFromJson(field(in, "zone"));
		put(out, "{\"records\":");
		ResultList records(out);
		database.queryEach(type, predicate, arguments, zone, [&](TypedRecord&& record)
			{ records.add(typedRecordToJson(record)); });
		records.close();
		put(out, "}");
		return;
	}
	case RecordRoute::save:
	{
		TypedRecord record = typedRecordFromJson(field(in, "record"));
		locateAssets(database, record);
		// The answer carries the record that save() returned, not the one the client sent.
		put(out, dumped({{"record", typedRecordToJson(database.save(record))}}));
		return;
	}
	case RecordRoute::remove:
		database.remove(typedRecordIDFromJson(field(in, "recordID")));
		break;
	case RecordRoute::saveZone:
		database.saveZone(zoneFromJson(field(in, "zone")));
		break;
	case RecordRoute::account:
		break;
	}
	// Deletes and zone saves arrive here once the database call has returned without throwing;
	// they have nothing to report but success.
	put(out, "{}");
}

} // namespace

std::optional<RecordRoute> recordRouteOf(const std::string& url)
{
	static const std::pair<const char*, RecordRoute> routes[] = {{"/records/fetch", RecordRoute::fetch},
		{"/records/query", RecordRoute::query}, {"/records/save", RecordRoute::save},
		{"/records/delete", RecordRoute::remove}, {"/zones/save", RecordRoute::saveZone}, {"/account", RecordRoute::account}};
	for (const auto& [path, route] : routes)
	{
		// The whole URL must match: "/account" is found, "/account/" is not.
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
		// Digests have one length whatever the tokens' lengths, so given.size() fits both sides. A
		// match does not end the loop.
		if (CRYPTO_memcmp(expected.data(), given.data(), given.size()) == 0)
		{
			found = user;
		}
	}
	return found;
}

int answerRecordRoute(const std::filesystem::path& container, RecordRoute route, const std::string& body,
	const std::optional<std::string>& user, AnswerBuffer& out)
{
	const auto fail = [&](const CloudError& error)
	{
		out.clear();
		// append() is used instead of put(), whose AnswerTooLarge would escape from the catch
		// block that called this.
		out.append(errorAnswer(error));
		return statusOf(error);
	};
	try
	{
		const json in = QDBoundedJSON::parse(body);
		if (in.is_discarded() || !in.is_object())
		{
			throw CloudError(ErrorCode::invalidArguments, "The body is not a JSON object");
		}
		writeAnswer(route, in, user, container, out);
		return 200;
	}
	catch (const AnswerTooLarge&)
	{
		// The reason is worked out from the buffer before fail() clears it.
		return fail(tooLargeError(out));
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

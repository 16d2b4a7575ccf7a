/*
 * Turns a JSON request body into calls on the folder database and writes the answer, piece by
 * piece, into a buffer that may refuse more bytes. answerJsonRoute parses the body and picks the
 * route; the route checks its fields, calls the database and streams each result through a
 * ResultList. Trouble anywhere below is thrown, and answerJsonRoute alone turns it into an error
 * body and an HTTP status. The helpers outside the unnamed namespace can serve other routes too.
 */
#include "CloudRoutes.h"

#include "QDBoundedJSON.h"

#include "RecordJson.h"

#include <algorithm>

namespace Cloud
{

using nlohmann::json;

// Invalid UTF-8 in a string is written as the replacement character; with the library's default
// handler dump would throw instead.
std::string dumped(const json& value)
{
	return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A refused append becomes an exception, so a route stops in the middle of its results, even
// inside a database callback.
void put(AnswerBuffer& answer, std::string_view bytes)
{
	if (!answer.append(bytes))
	{
		throw AnswerTooLarge{};
	}
}

// Writes the opening bracket at once, so whatever comes before the list must already be in the
// buffer.
ResultList::ResultList(AnswerBuffer& answer) :
	answer_(answer)
{
	put(answer_, "[");
}

void ResultList::add(const json& item)
{
	// The comma goes before an item, not after it, so a list of any length stays valid: items 1
	// and 2 give [1,2], none gives [].
	put(answer_, first_ ? "" : ",");
	put(answer_, dumped(item));
	first_ = false;
}

// Must be called by hand once the last item is in; until then the array in the buffer is
// unfinished.
void ResultList::close()
{
	put(answer_, "]");
}

namespace
{

int limitField(const json& body)
{
	if (!body.contains("limit"))
	{
		return maximumResults;
	}
	const json& limit = body["limit"];
	if (!limit.is_number_integer())
	{
		throw CloudError(ErrorCode::invalidArguments, "\"limit\" is not a number");
	}
	// Out-of-range limits are clamped, not refused: -5 becomes 0 and 250000 becomes 100000.
	// Clamping in 64 bits first keeps the cast to int from overflowing.
	return static_cast<int>(std::clamp<std::int64_t>(limit.get<std::int64_t>(), 0, 100000));
}

SavePolicy policyFrom(const std::string& text)
{
	if (text == "allKeys")
	{
		return SavePolicy::allKeys;
	}
	if (text == "changedKeys")
	{
		return SavePolicy::changedKeys;
	}
	if (text == "ifServerRecordUnchanged")
	{
		return SavePolicy::ifServerRecordUnchanged;
	}
	throw CloudError(ErrorCode::invalidArguments, "Unknown save policy");
}

// Keeps the order and any duplicates; one name that is not text refuses the whole list.
std::vector<RecordID> namesFrom(const json& names)
{
	std::vector<RecordID> ids;
	for (const auto& name : names)
	{
		if (!name.is_string())
		{
			throw CloudError(ErrorCode::invalidArguments, "A record name is not text");
		}
		ids.push_back({name.get<std::string>()});
	}
	return ids;
}

void fetch(FolderDatabase& database, const json& in, const DesiredKeys& keys, std::size_t maximumNames,
	AnswerBuffer& answer)
{
	const json& names = field(in, "recordNames");
	if (!names.is_array())
	{
		throw CloudError(ErrorCode::invalidArguments, "\"recordNames\" is not a list");
	}
	// Checked before any name is copied or any record read. Duplicates count, and exactly
	// maximumNames is still allowed.
	if (names.size() > maximumNames)
	{
		throw CloudError(ErrorCode::limitExceeded,
			"At most " + std::to_string(maximumNames) + " records can be fetched at once");
	}
	const std::vector<RecordID> ids = namesFrom(names);
	put(answer, "{\"results\":");
	ResultList results(answer);
	database.fetchEachRecord(ids, keys, [&](const RecordResult& result)
		{ results.add(resultToJson(result)); });
	results.close();
	put(answer, "}");
}

// A page as {"results": [...], "cursor": …}; `run` hands each result over and gives the cursor.
template <class Run>
void page(AnswerBuffer& answer, Run&& run)
{
	put(answer, "{\"results\":");
	ResultList results(answer);
	const std::optional<QueryCursor> cursor = run([&](const RecordResult& result)
		{ results.add(resultToJson(result)); });
	results.close();
	// The cursor is known only once run has returned, so it follows the list; null tells the
	// client there is no further page.
	put(answer, ",\"cursor\":" + dumped(cursor ? json(cursor->token) : json(nullptr)) + "}");
}

// Reads and checks the whole request before the one database call, so a malformed last record or
// an unknown policy leaves nothing stored.
void modify(FolderDatabase& database, const json& in, AnswerBuffer& answer)
{
	std::vector<Record> saves;
	const json& savesIn = field(in, "saves");
	const json& deletesIn = field(in, "deletes");
	if (!savesIn.is_array() || !deletesIn.is_array())
	{
		throw CloudError(ErrorCode::invalidArguments, "\"saves\" and \"deletes\" must be lists");
	}
	for (const auto& recordIn : savesIn)
	{
		Record record = recordFromJson(recordIn);
		for (auto& [key, value] : record.fields)
		{
			if (auto* asset = std::get_if<AssetFile>(&value))
			{
				// The path comes from the content hash through the database, replacing whatever
				// the parsed record held there.
				asset->fileURL = database.assetPath(asset->contentHash);
			}
		}
		saves.push_back(std::move(record));
	}
	const std::vector<RecordID> deletes = namesFrom(deletesIn);
	const json& atomic = field(in, "atomic");
	if (!atomic.is_boolean())
	{
		throw CloudError(ErrorCode::invalidArguments, "\"atomic\" is not a boolean");
	}
	const ModifyResult result = database.modify(saves, deletes, policyFrom(textField(in, "policy")), atomic.get<bool>());
	put(answer, "{\"saved\":");
	ResultList saved(answer);
	for (const auto& outcome : result.saved)
	{
		saved.add(resultToJson(outcome));
	}
	saved.close();
	put(answer, ",\"deleted\":");
	ResultList deleted(answer);
	for (const auto& outcome : result.deleted)
	{
		deleted.add(outcome.recordID.recordName);
	}
	deleted.close();
	put(answer, "}");
}

} // namespace

int statusOf(const CloudError& error)
{
	switch (error.code())
	{
	case ErrorCode::unknownItem:
	case ErrorCode::assetFileNotFound:
	case ErrorCode::zoneNotFound:
		return 404;
	case ErrorCode::invalidArguments:
		return 400;
	case ErrorCode::notAuthenticated:
		return 401;
	case ErrorCode::permissionFailure:
		return 403;
	case ErrorCode::serverRecordChanged:
	case ErrorCode::partialFailure:
		return 409;
	case ErrorCode::limitExceeded:
		return 413;
	case ErrorCode::serviceUnavailable:
		return 503;
	default:
		return 500;
	}
}

// A key that is present but null counts as found; its type is the caller's to check. The reference
// points into body, so body must outlive it.
const json& field(const json& body, const char* key)
{
	if (!body.is_object() || !body.contains(key))
	{
		throw CloudError(ErrorCode::invalidArguments, std::string("Missing \"") + key + "\"");
	}
	// On a const json, operator[] with a missing key is undefined behaviour, hence the contains
	// check above.
	return body[key];
}

std::string textField(const json& body, const char* key)
{
	const json& value = field(body, key);
	if (!value.is_string())
	{
		throw CloudError(ErrorCode::invalidArguments, std::string("\"") + key + "\" is not text");
	}
	return value.get<std::string>();
}

// Tells two refusals apart: no room among the answers held now gives 503, worth retrying, while an
// answer too big in itself gives 413.
CloudError tooLargeError(const AnswerBuffer& answer)
{
	return answer.outOfRoom() ? CloudError(ErrorCode::serviceUnavailable, "The server holds too many large answers; try again later")
							  : CloudError(ErrorCode::limitExceeded, "The answer would be too large");
}

std::string errorAnswer(const CloudError& error)
{
	return dumped(json{{"error", errorToJson(error)}});
}

// Returns the HTTP status and leaves the body in answer. It looks at no token, so the caller must
// have settled that before passing modify.
int answerJsonRoute(FolderDatabase& database, JsonRoute route, const std::string& body, std::size_t maximumFetchNames,
	AnswerBuffer& answer)
{
	const auto fail = [&](const CloudError& error)
	{
		// Results already written are dropped first, or the error would follow half a list and the
		// body would not parse.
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
		const DesiredKeys keys = in.contains("desiredKeys") ? desiredKeysFromJson(in["desiredKeys"]) : std::nullopt;
		switch (route)
		{
		case JsonRoute::fetch:
			fetch(database, in, keys, maximumFetchNames, answer);
			break;
		case JsonRoute::query:
		{
			Query query{textField(in, "recordType"), textField(in, "prefix"), std::nullopt};
			// A missing modifiedAfter and a null one both leave the query without a date bound.
			if (in.contains("modifiedAfter") && !in["modifiedAfter"].is_null())
			{
				if (!in["modifiedAfter"].is_number())
				{
					throw CloudError(ErrorCode::invalidArguments, "\"modifiedAfter\" is not a number");
				}
				query.modifiedAfter = dateFromUnixSeconds(in["modifiedAfter"].get<double>());
			}
			const int limit = limitField(in);
			page(answer, [&](const RecordResultHandler& each)
				{ return database.queryEach(query, keys, limit, each); });
			break;
		}
		case JsonRoute::continueQuery:
		{
			const QueryCursor cursor{textField(in, "cursor")};
			const int limit = limitField(in);
			page(answer,
				[&](const RecordResultHandler& each)
				{ return database.continueQueryEach(cursor, keys, limit, each); });
			break;
		}
		case JsonRoute::modify:
			modify(database, in, answer);
			break;
		}
		return 200;
	}
	catch (const AnswerTooLarge&)
	{
		// tooLargeError runs before fail is entered, so it sees the buffer's state before clear
		// can change it.
		return fail(tooLargeError(answer));
	}
	catch (const CloudError& error)
	{
		return fail(error);
	}
	catch (const std::exception& error)
	{
		// Other standard exceptions, such as one from the JSON library or a failed allocation, end
		// as an internal error with status 500.
		return fail(CloudError(ErrorCode::internalError, error.what()));
	}
}

} // namespace Cloud

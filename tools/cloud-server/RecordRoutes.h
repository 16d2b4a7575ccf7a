// The games' record routes over the container folder: POST /records/fetch, /records/query and
// /account (reads), /records/save, /records/delete and /zones/save (writes, which need the write
// token). A private database is the one of the user the request's user token names, and no other.
#pragma once

#include "AnswerBuffer.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace Cloud
{

enum class RecordRoute
{
	fetch,
	query,
	save,
	remove,
	saveZone,
	account
};

std::optional<RecordRoute> recordRouteOf(const std::string& url);
bool recordRouteWrites(RecordRoute route);

// The user a token names: the token's entry in the map of tokens to users, compared in constant
// time; absent for an empty or unknown token.
std::optional<std::string> userOfToken(const std::map<std::string, std::string>& users, const std::string& token);

// Answers one request body; gives the HTTP status and leaves the answer in the buffer.
int answerRecordRoute(const std::filesystem::path& container, RecordRoute route, const std::string& body,
	const std::optional<std::string>& user, AnswerBuffer& answer);

} // namespace Cloud

// The server's JSON routes over the folder database: each answer is written into a buffer record by
// record, so its size is known before anything is sent and no answer is held whole in memory.
#pragma once

#include "AnswerBuffer.h"
#include "CloudError.h"
#include "FolderDatabase.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Cloud
{

enum class JsonRoute
{
	fetch,
	query,
	continueQuery,
	modify
};

// A request body's field; CloudError(invalidArguments) when it is missing or, for textField, not text.
const nlohmann::json& field(const nlohmann::json& body, const char* key);
std::string textField(const nlohmann::json& body, const char* key);

// The status of a failure as the HTTP back end reads it.
int statusOf(const CloudError& error);
// The answer passed the buffer's limit.
struct AnswerTooLarge
{
};

// JSON as the answers write it (bad UTF-8 replaced).
std::string dumped(const nlohmann::json& value);
// Appends to the answer; throws AnswerTooLarge past the buffer's limit.
void put(AnswerBuffer& answer, std::string_view bytes);

// Writes "[" item, item … "]" into the answer as the items arrive.
class ResultList
{
public:
	explicit ResultList(AnswerBuffer& answer);
	void add(const nlohmann::json& item);
	void close();

private:
	AnswerBuffer& answer_;
	bool first_ = true;
};

// Why an answer that threw AnswerTooLarge was refused: 413 for its own size, 503 when the spilled
// answers' budget is spent.
CloudError tooLargeError(const AnswerBuffer& answer);

// {"error": …} in the database's error form.
std::string errorAnswer(const CloudError& error);

// Answers one request body; gives the HTTP status. The buffer holds the answer, or the error that
// replaced it (413 when the answer would pass the buffer's limit).
int answerJsonRoute(FolderDatabase& database, JsonRoute route, const std::string& body, std::size_t maximumFetchNames,
	AnswerBuffer& answer);

} // namespace Cloud

/*
 * Turns typed record operations into JSON calls on a shared `HttpDatabase`, each for the one
 * database scope given at construction. Every request starts from `body`, which names that scope,
 * and adds its own fields. Reads then download the assets of each record one after another through
 * `download`, while a save uploads its assets before it sends the record. Failures travel as
 * `CloudError`: `fetch` keeps those of a single record in that record's result, and the other
 * operations let them through to the caller.
 */
#include "HttpRecordDatabase.h"

#include "RecordJson.h"

namespace Cloud {

using nlohmann::json;

namespace {

// An empty list is a valid answer and gives an empty vector; a missing list, or one that is not an
// array, is an error. One record that cannot be read fails the whole answer.
std::vector<TypedRecord> recordsFrom(const json& answer)
{
    if (!answer.contains("records") || !answer["records"].is_array()) {
        throw CloudError(ErrorCode::serverRejectedRequest, "The server's answer has no records");
    }
    std::vector<TypedRecord> records;
    for (const auto& record : answer["records"]) {
        records.push_back(typedRecordFromJson(record));
    }
    return records;
}

} // namespace

HttpRecordDatabase::HttpRecordDatabase(std::shared_ptr<HttpDatabase> http, DatabaseScope scope)
    : http_(std::move(http))
    , scope_(scope)
{
}

// Any scope other than the public one is sent as "private".
json HttpRecordDatabase::body() const
{
    return { { "database", scope_ == DatabaseScope::publicScope ? "public" : "private" } };
}

// Downloads the record's assets in turn and joins their progress into one fraction weighted by
// size. With assets of 300 and 100 bytes, half of the first gives 150 / 400 = 0.375 and half of
// the second (300 + 50) / 400 = 0.875. An exception from a download leaves the later assets
// untouched and skips the final 1.0.
void HttpRecordDatabase::download(TypedRecord& record, const std::function<void(double)>& progress)
{
    const auto assets = assetsOf(record);
    std::uint64_t total = 0;
    for (const auto* asset : assets) {
        total += asset->size;
    }
    // The transfer reports the same count many times (and the end twice): each fraction is
    // passed on once, rising.
    double reported = -1;
    const auto report = [&](double fraction) {
        if (progress && fraction > reported) {
            reported = fraction;
            progress(fraction);
        }
    };
    std::uint64_t done = 0;
    for (auto* asset : assets) {
        const std::uint64_t size = asset->size;
        http_->downloadAsset(*asset, [&](double fraction) {
            // Guards the division when all the assets are empty; such a record reports only the
            // 1.0 at the end.
            if (total > 0) {
                report(std::min(1.0, (static_cast<double>(done) + fraction * static_cast<double>(size)) / static_cast<double>(total)));
            }
        });
        done += size;
    }
    // Also gives a record without assets its one report. If the last asset already brought the
    // fraction to 1.0, `report` drops this one.
    report(1.0);
}

std::vector<TypedRecordResult> HttpRecordDatabase::fetch(const std::vector<TypedRecordID>& ids,
    const DesiredKeys& desiredKeys, const TypedFetchProgress& progress, const TypedResultHandler& perRecord)
{
    json request = body();
    request["recordIDs"] = json::array();
    for (const auto& id : ids) {
        request["recordIDs"].push_back(typedRecordIDToJson(id));
    }
    request["desiredKeys"] = desiredKeysToJson(desiredKeys);
    const json answer = http_->call("/records/fetch", request, false);
    // Answers are matched to `ids` by position, so a different count could not be assigned and
    // fails the whole fetch.
    if (!answer.contains("results") || !answer["results"].is_array() || answer["results"].size() != ids.size()) {
        throw CloudError(ErrorCode::serverRejectedRequest, "The server's answer to a fetch is incomplete");
    }
    std::vector<TypedRecordResult> results;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const json& item = answer["results"][i];
        TypedRecordResult result { ids[i], std::nullopt, std::nullopt };
        // The try stands inside the loop so that an unreadable record or a failed download becomes
        // the error of that record alone, and the next ones are still fetched. Failures of the
        // call itself are thrown above and end the fetch.
        try {
            if (item.contains("record")) {
                TypedRecord record = typedRecordFromJson(item["record"]);
                download(record, [&](double fraction) {
                    if (progress) {
                        progress(ids[i], fraction);
                    }
                });
                // Reached only when every asset has been downloaded, so a result never holds both
                // a record and an error.
                result.record = std::move(record);
            } else {
                result.error = errorFromJson(item.contains("error") ? item["error"] : json());
            }
        } catch (const CloudError& error) {
            result.error = error;
        }
        if (perRecord) {
            perRecord(result);
        }
        results.push_back(std::move(result));
    }
    return results;
}

TypedRecord HttpRecordDatabase::save(const TypedRecord& original)
{
    // Works on a copy because `uploadAsset` fills in each asset's size and hash, which the request
    // then carries. The uploads come first: if one throws, the record is never sent.
    TypedRecord record = original;
    for (auto* asset : assetsOf(record)) {
        http_->uploadAsset(*asset);
    }
    json request = body();
    request["record"] = typedRecordToJson(record);
    const json answer = http_->call("/records/save", request, true);
    if (!answer.contains("record")) {
        throw CloudError(ErrorCode::serverRejectedRequest, "The server's answer to a save is incomplete");
    }
    TypedRecord saved = typedRecordFromJson(answer["record"]);
    // The saved assets are the files just uploaded.
    auto savedAssets = assetsOf(saved);
    const auto sent = assetsOf(record);
    for (std::size_t i = 0; i < savedAssets.size() && i < sent.size(); ++i) {
        savedAssets[i]->fileURL = sent[i]->fileURL;
    }
    return saved;
}

void HttpRecordDatabase::remove(const TypedRecordID& id)
{
    json request = body();
    request["recordID"] = typedRecordIDToJson(id);
    // The answer's content is not needed, as a refusal by the server arrives as an exception from
    // `call`.
    http_->call("/records/delete", request, true);
}

std::vector<TypedRecord> HttpRecordDatabase::query(const std::string& recordType, const std::string& predicate,
    const std::vector<TypedValue>& arguments, const ZoneID& zone)
{
    json request = body();
    request["recordType"] = recordType;
    request["predicate"] = predicate;
    request["arguments"] = json::array();
    for (const auto& argument : arguments) {
        request["arguments"].push_back(typedValueToJson(argument));
    }
    request["zone"] = zoneToJson(zone);
    std::vector<TypedRecord> records = recordsFrom(http_->call("/records/query", request, false));
    for (auto& record : records) {
        // There is no result per record here, so one failed download fails the whole query. The
        // empty function means no progress is reported.
        download(record, {});
    }
    return records;
}

void HttpRecordDatabase::saveZone(const ZoneID& zone)
{
    json request = body();
    request["zone"] = zoneToJson(zone);
    http_->call("/zones/save", request, true);
}

} // namespace Cloud

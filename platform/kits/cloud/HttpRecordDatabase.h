// A game's database on the cloud server: the record routes (/records/…, /zones/save), with the
// assets uploaded and downloaded by content hash as the menus' are.
#pragma once

#include "HttpDatabase.h"
#include "RecordDatabase.h"

#include <memory>

namespace Cloud {

class HttpRecordDatabase final : public RecordDatabase {
public:
    HttpRecordDatabase(std::shared_ptr<HttpDatabase> http, DatabaseScope scope);

    std::vector<TypedRecordResult> fetch(const std::vector<TypedRecordID>& ids, const DesiredKeys& desiredKeys,
        const TypedFetchProgress& progress = {}, const TypedResultHandler& perRecord = {}) override;
    TypedRecord save(const TypedRecord& record) override;
    void remove(const TypedRecordID& id) override;
    std::vector<TypedRecord> query(const std::string& recordType, const std::string& predicate,
        const std::vector<TypedValue>& arguments, const ZoneID& zone) override;
    void saveZone(const ZoneID& zone) override;

private:
    nlohmann::json body() const;
    // Downloads every asset of the record, reporting the share of its bytes that arrived.
    void download(TypedRecord& record, const std::function<void(double)>& progress);

    const std::shared_ptr<HttpDatabase> http_;
    const DatabaseScope scope_;
};

} // namespace Cloud

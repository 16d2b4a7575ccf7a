/*
 * Saves a batch of assets as cloud records and turns the fraction reported for each record into
 * one byte-weighted fraction for the caller.
 */
#include "QDCloudKitResources.h"

void QDCloudKitResources::uploadAssets(const Assets& assets, ProgressClosure progress)
{
    const auto table = assetsByPath(assets);
    const double total = static_cast<double>(totalBytes(assets));
    pushAssets(assets, [&](const Cloud::RecordID& id, double fraction) {
        if (const auto found = table.find(id.recordName); found != table.end()) {
            found->second->setTransferPercent(fraction);
        }
        // Summed afresh on each report, so large assets weigh more: one of 100 bytes at 1.0 and
        // one of 300 at 0 give 100 / 400 = 0.25.
        std::uint64_t sent = 0;
        for (const auto& asset : assets) {
            sent += static_cast<std::uint64_t>(asset->transferPercent() * static_cast<double>(asset->bytes));
        }
        if (progress) {
            progress(total == 0 ? 0.0 : static_cast<double>(sent) / total);
        }
    });
}

void QDCloudKitResources::pushAssets(const Assets& assets,
    const std::function<void(const Cloud::RecordID&, double)>& progress)
{
    database_->modify(ckRecords(assets), {}, Cloud::SavePolicy::allKeys, false, progress);
}

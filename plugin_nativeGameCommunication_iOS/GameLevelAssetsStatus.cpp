/*
 * Turns the cloud store's request updates into the app's own status values and keeps the latest
 * one per id. A new update replaces the whole entry, and a mutex guards both reading and writing.
 */
#include "GameLevelAssetsStatus.h"

GameLevelAssetsStatus::State GameLevelAssetsStatus::State::from(const QDCloudRequest::State& state)
{
    switch (state.value) {
    case QDCloudRequest::State::error:
        // Only an error carries its exception along; the other cases go through make, which leaves
        // failure null.
        return { error, state.failure };
    case QDCloudRequest::State::none:
        return make(none);
    case QDCloudRequest::State::waiting:
        return make(waiting);
    case QDCloudRequest::State::downloading:
        return make(downloading);
    case QDCloudRequest::State::complete:
        return make(complete);
    case QDCloudRequest::State::available:
        return make(available);
    case QDCloudRequest::State::canceled:
        return make(canceled);
    }
    // Reached only for a value outside the named cases. With no default label, compilers can warn
    // when a new case is not handled above.
    return make(none);
}

GameLevelAssetsStatus::GameLevelAssetsStatus(std::string id, std::int64_t items, std::vector<std::string> paths,
    std::uint64_t totalBytes, State state, double progress)
    : id(std::move(id))
    , items(items)
    , paths(std::move(paths))
    , totalBytes(totalBytes)
    , state(std::move(state))
    , progress(progress)
{
}

GameLevelAssetsStatus::GameLevelAssetsStatus(const QDCloudRequest::Update& update)
    : GameLevelAssetsStatus(update.id, update.items, update.paths, update.totalBytes, State::from(update.state),
        update.progress)
{
}

const GameLevelAssetsStatus& GameLevelAssetsStatus::none()
{
    // Built on first use and shared by all callers, so the returned reference stays valid while
    // the program runs.
    static const GameLevelAssetsStatus status("", 0, {}, 0, State::make(State::none), 0);
    return status;
}

std::optional<GameLevelAssetsStatus> GameLevelAssetsStatuses::status(const std::string& id) const
{
    std::lock_guard lock(mutex_);
    const auto found = statuses_.find(id);
    if (found == statuses_.end())
        return std::nullopt;
    // Returns a copy made under the lock, so a later set cannot change it in the caller's hands.
    return found->second;
}

void GameLevelAssetsStatuses::set(const GameLevelAssetsStatus& status, const std::string& id)
{
    std::lock_guard lock(mutex_);
    statuses_.insert_or_assign(id, status);
}

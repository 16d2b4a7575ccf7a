// The download status of one cloud request as the menu screens see it, and the table of the
// latest status per request id.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "QDCloudRequest.h"

struct GameLevelAssetsStatus {
    struct State {
        enum Case { error,
            none,
            waiting,
            downloading,
            complete,
            available,
            canceled };
        Case value = none;
        // The failure that ended an errored request; may be absent.
        std::exception_ptr failure;

        static State make(Case value) { return { value, nullptr }; }
        static State from(const QDCloudRequest::State& state);
        bool isCanceled() const { return value == canceled; }
        bool isNone() const { return value == none; }
        bool operator==(Case other) const { return value == other; }
    };

    GameLevelAssetsStatus(std::string id, std::int64_t items, std::vector<std::string> paths, std::uint64_t totalBytes,
        State state, double progress);
    explicit GameLevelAssetsStatus(const QDCloudRequest::Update& update);

    // id "", no items or paths, 0 bytes, state none, progress 0.
    static const GameLevelAssetsStatus& none();

    std::string id;
    std::int64_t items;
    std::vector<std::string> paths;
    std::uint64_t totalBytes;
    State state;
    double progress;
};

// Serialised; entries are replaced, never removed.
class GameLevelAssetsStatuses {
public:
    std::optional<GameLevelAssetsStatus> status(const std::string& id) const;
    void set(const GameLevelAssetsStatus& status, const std::string& id);

private:
    mutable std::mutex mutex_;
    std::map<std::string, GameLevelAssetsStatus> statuses_;
};

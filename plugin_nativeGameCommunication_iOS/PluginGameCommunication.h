// The menu side of the bridge to the game: a level chosen for play goes out as a
// "swiftMenuSelection" message with the level's id and the path of its cached pattern image.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "NotificationCenter.h"
#include "TaskPool.h"

class PluginGameCommunication {
public:
    // What posting needs; a bridge made without one only records the selections.
    struct Environment {
        std::function<void()> requestCurrentLevels;
        std::function<std::optional<std::filesystem::path>(const std::string&)> patternURL;
        Kit::NotificationCenter* center = nullptr;
        std::shared_ptr<Kit::TaskPool> pool;
    };

    PluginGameCommunication() = default;
    explicit PluginGameCommunication(Environment environment);
    virtual ~PluginGameCommunication() = default;

    static const std::shared_ptr<PluginGameCommunication>& shared();

    // Sends the level to the game from a background task; nothing is sent when its pattern is not
    // on disk. Throws when the message cannot be made.
    virtual void postMenuSelection(const std::string& path);
    // The same, on the calling thread; true when a message was posted.
    bool postMenuSelectionNow(const std::string& path);

    // The level ids asked for so far, oldest first.
    std::vector<std::string> postedSelections() const;

private:
    Environment environment_;
    mutable std::mutex mutex_;
    std::vector<std::string> posted_;
};

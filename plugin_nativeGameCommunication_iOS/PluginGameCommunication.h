// The menu side of the bridge to the game. A level chosen for play goes out as a
// "swiftMenuSelection" message; until the bridge plug-in is built here, this stand-in records the
// selections it is asked to send.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class PluginGameCommunication {
public:
    static const std::shared_ptr<PluginGameCommunication>& shared();
    virtual ~PluginGameCommunication() = default;

    // Sends the level of the folder to the game; throws when the message cannot be made.
    virtual void postMenuSelection(const std::string& path);

    // The folders posted so far, oldest first.
    std::vector<std::string> postedSelections() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> posted_;
};

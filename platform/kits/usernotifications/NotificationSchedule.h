// The local notifications not yet delivered, kept in one JSON file so that they survive the
// game's restarts. Every change is written at once, through a temporary file and a rename, so
// a crash leaves the old file or the new one; a damaged file reads as an empty schedule (and
// says so in the error).
#pragma once

#include "LocalNotification.h"

#include <string>
#include <vector>

namespace Kit {

class NotificationSchedule {
public:
    // Reads the file (a missing one is an empty schedule).
    explicit NotificationSchedule(std::string path);

    const std::string& path() const { return path_; }
    // Why the file could not be read or written, or empty.
    const std::string& error() const { return error_; }

    // Gives the notification a new identifier and keeps it; returns the identifier, or 0 (and
    // keeps nothing) when the file cannot be written.
    std::uint64_t add(LocalNotification notification);
    bool remove(std::uint64_t identifier);
    void removeAll();
    const std::vector<LocalNotification>& pending() const { return pending_; }
    // Removes and returns those due at `now` (seconds since 1970), earliest first.
    std::vector<LocalNotification> takeDue(double now);

private:
    void load();
    bool save();

    std::string path_;
    std::string error_;
    std::uint64_t lastIdentifier_ = 0;
    std::vector<LocalNotification> pending_;
};

} // namespace Kit

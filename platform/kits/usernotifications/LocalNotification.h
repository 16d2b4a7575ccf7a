// One local notification as this host keeps it: when it fires and what it shows.
#pragma once

#include <cstdint>
#include <string>

namespace Kit {

struct LocalNotification {
    std::uint64_t identifier = 0;
    // Seconds since 1970-01-01 UTC.
    double fireDate = 0;
    std::string title;
    std::string body;
    std::string action;
    std::string launchImage;
    std::string sound;
    int badge = 0;
    // The user information as JSON text of an object; empty when there is none.
    std::string userInfo;
};

} // namespace Kit

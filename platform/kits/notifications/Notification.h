// One posted notification: a name, an optional sender object (text) and a text dictionary.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace Kit {

struct Notification {
    std::string name;
    std::optional<std::string> object;
    std::map<std::string, std::string> userInfo;

    // The entry of the dictionary, or null when it has none.
    const std::string* value(const std::string& key) const
    {
        auto found = userInfo.find(key);
        return found == userInfo.end() ? nullptr : &found->second;
    }
};

} // namespace Kit

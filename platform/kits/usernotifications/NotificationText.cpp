#include "NotificationText.h"

#include <nlohmann/json.hpp>

namespace Kit {

bool replaceInvalidUTF8(std::string& text)
{
    // The JSON writer's own replacing pass decides what is valid, so the schedule file and
    // the text here never disagree.
    const std::string quoted = nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string replaced = nlohmann::json::parse(quoted).get<std::string>();
    if (replaced == text) {
        return false;
    }
    text = std::move(replaced);
    return true;
}

} // namespace Kit

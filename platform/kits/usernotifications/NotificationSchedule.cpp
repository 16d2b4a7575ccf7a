/*
 * Keeps the pending notifications in memory and mirrors them to a JSON file. The constructor loads
 * the file once; after that memory is what counts, and each change ends in save, which writes the
 * whole list again. Identifiers come from a counter that is stored beside the list, so it carries
 * on after a restart. A failed read or write shows up in error_, which the next successful save
 * clears. There is no locking here, so callers on several threads must bring their own.
 */
#include "NotificationSchedule.h"

#include "QDBoundedJSON.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Kit {

namespace {

// The keys must match those load reads: one renamed here alone would read back as its fallback.
nlohmann::json toJSON(const LocalNotification& n)
{
    return { { "id", n.identifier }, { "fireDate", n.fireDate }, { "title", n.title }, { "body", n.body }, { "action", n.action },
        { "launchImage", n.launchImage }, { "sound", n.sound }, { "badge", n.badge }, { "userInfo", n.userInfo } };
}

// A missing key gives the fallback, and so does a string field holding another type: a title of 5
// reads as an empty title and the rest of the entry is kept.
template <typename T>
T field(const nlohmann::json& object, const char* key, T fallback)
{
    const auto found = object.find(key);
    if (found == object.end()) {
        return fallback;
    }
    if constexpr (std::is_same_v<T, std::string>) {
        return found->is_string() ? found->template get<std::string>() : fallback;
    } else {
        return QDBoundedJSON::numberOr<T>(object, key, fallback);
    }
}

} // namespace

NotificationSchedule::NotificationSchedule(std::string path)
    : path_(std::move(path))
{
    load();
}

void NotificationSchedule::load()
{
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        return;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string reason;
    const nlohmann::json document = QDBoundedJSON::parse(text, &reason);
    // The order of the tests matters: on a const document, [] with a key that is not there is
    // undefined behaviour, so contains has to come first.
    if (document.is_discarded() || !document.is_object() || !document.contains("notifications")
        || !document["notifications"].is_array()) {
        error_ = "the notification schedule '" + path_ + "' is damaged" + (reason.empty() ? "" : ": " + reason);
        return;
    }
    lastIdentifier_ = field<std::uint64_t>(document, "lastId", 0);
    for (const nlohmann::json& entry : document["notifications"]) {
        if (!entry.is_object()) {
            continue;
        }
        LocalNotification n;
        n.identifier = field<std::uint64_t>(entry, "id", 0);
        n.fireDate = field<double>(entry, "fireDate", 0);
        n.title = field<std::string>(entry, "title", "");
        n.body = field<std::string>(entry, "body", "");
        n.action = field<std::string>(entry, "action", "");
        n.launchImage = field<std::string>(entry, "launchImage", "");
        n.sound = field<std::string>(entry, "sound", "");
        n.badge = field<int>(entry, "badge", 0);
        n.userInfo = field<std::string>(entry, "userInfo", "");
        // Takes the highest number seen, in case lastId is missing or too low: with a lastId of 3
        // and an entry of 9, the next add gives 10.
        lastIdentifier_ = std::max(lastIdentifier_, n.identifier);
        pending_.push_back(std::move(n));
    }
}

bool NotificationSchedule::save()
{
    nlohmann::json list = nlohmann::json::array();
    for (const LocalNotification& n : pending_) {
        list.push_back(toJSON(n));
    }
    const nlohmann::json document = { { "lastId", lastIdentifier_ }, { "notifications", std::move(list) } };
    std::error_code failure;
    // The result is not looked at: if the folder could not be made, opening the temporary file
    // fails and is reported below.
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), failure);
    // Beside the real file, so that the rename stays within one folder and replaces the old file
    // in one step.
    const std::string temporary = path_ + ".new";
    {
        // The inner block closes the stream before the file is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // Without the replacing handler, dump throws on text that is not valid UTF-8.
        out << document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (!out.flush()) {
            error_ = "could not write the notification schedule '" + path_ + "'";
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::filesystem::rename(temporary, path_, failure);
    error_ = failure ? "could not write the notification schedule '" + path_ + "': " + failure.message() : "";
    return !failure;
}

// Counting starts at 1, which leaves 0 free to mean failure. An identifier set by the caller is
// overwritten. The entry goes into the list first because save writes the list, and is taken off
// again if that fails.
std::uint64_t NotificationSchedule::add(LocalNotification notification)
{
    // One that cannot be written is not kept: the caller gets no identifier for it.
    notification.identifier = ++lastIdentifier_;
    pending_.push_back(std::move(notification));
    if (!save()) {
        pending_.pop_back();
        --lastIdentifier_;
        return 0;
    }
    return lastIdentifier_;
}

// The result says whether the notification was pending; whether the file was written is told by
// error().
bool NotificationSchedule::remove(std::uint64_t identifier)
{
    const auto found = std::find_if(
        pending_.begin(), pending_.end(), [identifier](const LocalNotification& n) { return n.identifier == identifier; });
    if (found == pending_.end()) {
        return false;
    }
    pending_.erase(found);
    save();
    return true;
}

void NotificationSchedule::removeAll()
{
    pending_.clear();
    save();
}

// Moves the due ones behind those still to come, then cuts them off. At 100, fire dates of 120,
// 100 and 90 leave 120 pending and return 90, 100: a date equal to now is due. Equal dates keep
// the order they were added in.
std::vector<LocalNotification> NotificationSchedule::takeDue(double now)
{
    std::vector<LocalNotification> due;
    const auto split = std::stable_partition(pending_.begin(), pending_.end(), [now](const LocalNotification& n) { return n.fireDate > now; });
    // Most important for frequent polling: when nothing is due, the file is not written.
    if (split == pending_.end()) {
        return due;
    }
    due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
    pending_.erase(split, pending_.end());
    std::stable_sort(due.begin(), due.end(), [](const LocalNotification& a, const LocalNotification& b) { return a.fireDate < b.fireDate; });
    save();
    return due;
}

} // namespace Kit

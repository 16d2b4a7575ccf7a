/*
 * Keeps a map of type-tagged JSON values in memory and mirrors it whole to one JSON file. Opening
 * loads that file, or starts from the older shared file when the store has none yet. A set or
 * remove writes a complete changed copy first and adopts it in memory only once the write has
 * succeeded. synchronize reads the file again, swaps the result in and reports the differing keys
 * to the observers. One mutex guards the values and another the observers; neither is held while
 * an observer runs.
 */
#include "KeyValueStore.h"

#include "QDBoundedJSON.h"

#include "Account.h"
#include "AtomicFile.h"
#include "CloudError.h"
#include "Container.h"

#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>

namespace Cloud {

using nlohmann::json;

namespace {

// Nesting past this is refused, as the Lua side refuses it.
constexpr int maximumDepth = 64;

// Checks one tagged value and, for containers, recurses into the elements: {"array": [{"number":
// 3}]} is checked at depth 0 and its element at depth 1, while {"array": [3]} fails because the
// bare 3 has no tag.
bool isTyped(const json& value, int depth)
{
    // The depth test comes first to bound the recursion: depth 64 still passes, 65 is refused.
    // Requiring one member refuses both {} and a value with two tags.
    if (depth > maximumDepth || !value.is_object() || value.size() != 1) {
        return false;
    }
    const auto first = value.begin();
    const std::string& tag = first.key();
    const auto& inner = first.value();
    if (tag == "boolean") {
        return inner.is_boolean();
    }
    if (tag == "number") {
        return inner.is_number();
    }
    if (tag == "string" || tag == "data") {
        return inner.is_string();
    }
    if (tag == "array") {
        if (!inner.is_array()) {
            return false;
        }
        for (const auto& element : inner) {
            if (!isTyped(element, depth + 1)) {
                return false;
            }
        }
        return true;
    }
    if (tag == "dictionary") {
        if (!inner.is_object()) {
            return false;
        }
        for (const auto& [key, element] : inner.items()) {
            if (!isTyped(element, depth + 1)) {
                return false;
            }
        }
        return true;
    }
    return false;
}

// The map holds a reference to each store, so a store outlives the callers that asked for it. The
// mutex guards the map, not the values inside the stores.
struct Stores {
    std::mutex mutex;
    std::map<std::filesystem::path, std::shared_ptr<KeyValueStore>> byFile;
};

} // namespace

bool KeyValueStore::isTypedValue(const json& value)
{
    return isTyped(value, 0);
}

std::filesystem::path KeyValueStore::fileFor(const std::string& game)
{
    const std::string identifier = game.empty() ? Container::defaultIdentifier : game;
    std::string name;
    if (isFolderName(identifier)) {
        name = identifier;
    } else {
        static const char digits[] = "0123456789ABCDEF";
        for (const char c : identifier) {
            // The unsigned byte is needed twice: std::isalnum is undefined for negative values,
            // and a negative char would index outside the digits.
            const auto byte = static_cast<unsigned char>(c);
            if (std::isalnum(byte) || c == '-' || c == '_') {
                name += c;
            } else {
                // The high four bits pick the first digit and the low four the second: "/" is 0x2F
                // and becomes %2F.
                name += { '%', digits[byte >> 4], digits[byte & 15] };
            }
        }
    }
    // A space keeps the folder apart from every container identifier.
    return Container::dataRoot() / "key-value stores" / (name + ".json");
}

std::shared_ptr<KeyValueStore> KeyValueStore::shared(const std::string& game)
{
    static Stores stores;
    const auto file = fileFor(game);
    // Held through construction as well, so two threads asking for the same game at once get one
    // store rather than two with separate maps over one file.
    std::lock_guard lock(stores.mutex);
    auto& store = stores.byFile[file];
    if (!store) {
        store = std::make_shared<KeyValueStore>(file);
    }
    return store;
}

KeyValueStore::KeyValueStore(std::filesystem::path file)
    : file_(std::move(file))
{
    removeAbandonedTemporaries(file_.parent_path());
    bool readable = true;
    values_ = read(readable);
    std::error_code missing;
    // An existing file with no keys must stay empty, or keys the game removed would come back. A
    // damaged file moved aside also leaves no file, so the flag tells that case from a first
    // opening. The old values reach the new file only with the next successful write.
    if (readable && values_.empty() && !std::filesystem::exists(file_, missing)) {
        values_ = sharedValuesOfOldStores();
    }
}

std::map<std::string, json> KeyValueStore::sharedValuesOfOldStores() const
{
    // Stores were once one file for every game: a game's first store starts from its keys,
    // which the file keeps for the games that have not opened theirs yet.
    std::map<std::string, json> values;
    const auto shared = Container::dataRoot() / "key-value store.json";
    std::error_code missing;
    // Only a store directly inside the current data root's own folder inherits the old keys; one
    // opened on another path starts empty.
    if (file_.parent_path() != shared.parent_path() / "key-value stores" || !std::filesystem::exists(shared, missing)) {
        return values;
    }
    std::ifstream in(shared, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const json stored = QDBoundedJSON::parse(text);
    if (!in || stored.is_discarded() || !stored.is_object()) {
        return values;
    }
    for (const auto& [key, value] : stored.items()) {
        if (isTypedValue(value)) {
            values.emplace(key, value);
        }
    }
    return values;
}

// A missing file counts as readable and gives an empty map. The flag is only ever cleared here, so
// callers must set it to true first.
std::map<std::string, json> KeyValueStore::read(bool& readable) const
{
    std::map<std::string, json> values;
    std::error_code missing;
    if (!std::filesystem::exists(file_, missing)) {
        return values;
    }
    std::ifstream in(file_, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const json stored = QDBoundedJSON::parse(text);
    // The iterators read the stream's buffer directly, so reaching the end does not mark the
    // stream as failed, whereas a file that could not be opened does.
    if (!in || stored.is_discarded() || !stored.is_object()) {
        // Kept aside, not overwritten: the next write must not lose what a repair could still read.
        std::error_code ignored;
        const auto aside = file_.parent_path() / (file_.filename().string() + ".damaged-" + randomSuffix());
        std::filesystem::rename(file_, aside, ignored);
        std::cerr << "The key-value store " << file_ << " is damaged; it was moved to " << aside << "\n";
        readable = false;
        return values;
    }
    for (const auto& [key, value] : stored.items()) {
        if (isTypedValue(value)) {
            values.emplace(key, value);
        }
    }
    return values;
}

// Callers hold mutex_ and pass the candidate map; values_ is left alone here, so they can still
// drop the change on false.
bool KeyValueStore::write(const std::map<std::string, json>& values)
{
    json out = json::object();
    for (const auto& [key, value] : values) {
        out[key] = value;
    }
    try {
        std::filesystem::create_directories(file_.parent_path());
        writeFileAtomically(file_, out.dump());
    } catch (const std::exception& error) {
        std::cerr << "The key-value store cannot be written: " << error.what() << "\n";
        return false;
    }
    return true;
}

std::optional<json> KeyValueStore::get(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : std::optional<json>(found->second);
}

bool KeyValueStore::set(const std::string& key, const json& value)
{
    if (!isTypedValue(value)) {
        return false;
    }
    std::lock_guard lock(mutex_);
    // The change is made on a copy, so a failed write leaves the values in memory as they were.
    auto next = values_;
    next[key] = value;
    if (!write(next)) {
        return false;
    }
    values_ = std::move(next);
    return true;
}

bool KeyValueStore::remove(const std::string& key)
{
    std::lock_guard lock(mutex_);
    // Removing an absent key succeeds without writing the file.
    if (values_.count(key) == 0) {
        return true;
    }
    auto next = values_;
    next.erase(key);
    if (!write(next)) {
        return false;
    }
    values_ = std::move(next);
    return true;
}

std::map<std::string, json> KeyValueStore::dictionary() const
{
    std::lock_guard lock(mutex_);
    return values_;
}

bool KeyValueStore::synchronize()
{
    std::vector<std::string> changed;
    bool readable = true;
    {
        std::lock_guard lock(mutex_);
        auto current = read(readable);
        if (!readable) {
            return false;
        }
        // Two passes are needed: this one finds new and altered keys, the next the removed ones.
        // With a=1, b=2 in memory and a=1, c=4 in the file, the first reports c and the second b.
        for (const auto& [key, value] : current) {
            const auto known = values_.find(key);
            if (known == values_.end() || known->second != value) {
                changed.push_back(key);
            }
        }
        for (const auto& [key, value] : values_) {
            if (current.count(key) == 0) {
                changed.push_back(key);
            }
        }
        values_ = std::move(current);
    }
    // Delivered after the lock is released, so an observer can call get or set on this store
    // without deadlocking.
    if (!changed.empty()) {
        deliverExternalChange(KeyValueChange { serverChange, std::move(changed) });
    }
    return true;
}

int KeyValueStore::observe(Observer observer)
{
    std::lock_guard lock(observersMutex_);
    observers_.emplace(nextToken_, std::move(observer));
    return nextToken_++;
}

void KeyValueStore::stopObserving(int token)
{
    std::lock_guard lock(observersMutex_);
    observers_.erase(token);
}

void KeyValueStore::deliverExternalChange(const std::optional<KeyValueChange>& change)
{
    // Observers run from a copy, so one may register or stop observers during delivery. One
    // stopped meanwhile by another can still receive this change.
    std::map<int, Observer> observers;
    {
        std::lock_guard lock(observersMutex_);
        observers = observers_;
    }
    for (const auto& [token, observer] : observers) {
        observer(change);
    }
}

} // namespace Cloud

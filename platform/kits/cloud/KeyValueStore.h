// A game's key-value store shared between the user's devices: a typed dictionary kept whole in one
// file of its own under the data root, so that no game reads or overwrites another's keys. Each value is tagged with its type ({"boolean": true}, {"number": 3},
// {"string": …}, {"data": <Base64>}, {"array": […]}, {"dictionary": {…}}), so that booleans stay
// apart from numbers. Changes made elsewhere arrive as external-change notifications.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Cloud {

// What a change notification carries: the reason number and the changed keys, each when given.
struct KeyValueChange {
    std::optional<int> reason;
    std::optional<std::vector<std::string>> keys;
};

// The reasons the platform gives.
enum KeyValueChangeReason : int {
    serverChange = 0,
    initialSyncChange = 1,
    quotaViolationChange = 2,
    accountChange = 3,
};

class KeyValueStore {
public:
    // A notification; absent user information is an absent change.
    using Observer = std::function<void(const std::optional<KeyValueChange>&)>;

    // The game's store under the current data root (one per file for the life of the process); the
    // game is named by its identifier, an empty one standing for the default container's.
    static std::shared_ptr<KeyValueStore> shared(const std::string& game);
    // <data root>/key-value stores/<game>.json, the identifier percent-encoded where it could not
    // name a file.
    static std::filesystem::path fileFor(const std::string& game);

    explicit KeyValueStore(std::filesystem::path file);

    // True when the value is in the tagged form above.
    static bool isTypedValue(const nlohmann::json& value);

    std::optional<nlohmann::json> get(const std::string& key) const;
    // Writes the whole dictionary with the change; false (and nothing changed) when the value is not
    // typed or the file cannot be written.
    bool set(const std::string& key, const nlohmann::json& value);
    bool remove(const std::string& key);
    std::map<std::string, nlohmann::json> dictionary() const;
    // Reads the file again; keys another writer changed are announced as a server change. False when
    // the file cannot be read.
    bool synchronize();

    int observe(Observer observer);
    void stopObserving(int token);
    // Delivers a notification to every observer on the calling thread.
    void deliverExternalChange(const std::optional<KeyValueChange>& change);

private:
    std::map<std::string, nlohmann::json> read(bool& readable) const;
    std::map<std::string, nlohmann::json> sharedValuesOfOldStores() const;
    bool write(const std::map<std::string, nlohmann::json>& values);

    const std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::map<std::string, nlohmann::json> values_;
    std::mutex observersMutex_;
    std::map<int, Observer> observers_;
    int nextToken_ = 1;
};

} // namespace Cloud

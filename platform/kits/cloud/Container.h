// A cloud container by identifier and its public database. By default the database is the container
// folder under the user's data folder; settings or a test can put another in its place.
#pragma once

#include "PublicDatabase.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Cloud {

class Container {
public:
    using DatabaseFactory = std::function<std::shared_ptr<PublicDatabase>(const std::string& identifier)>;

    // One database per identifier for the life of the process. Throws CloudError(invalidArguments)
    // for an identifier that cannot name a folder.
    static std::shared_ptr<PublicDatabase> publicDatabase(const std::string& identifier);

    // Where the embedded back end keeps a container: <data root>/<identifier>, the data root being
    // $VYR_CLOUD_ROOT, else $XDG_DATA_HOME (or ~/.local/share)/orvane/cloud.
    static std::filesystem::path folder(const std::string& identifier);
    // The folder that holds the containers and the key-value store.
    static std::filesystem::path dataRoot();
    // The app's container when a call names none.
    static constexpr const char* defaultIdentifier = "default";

    // Replaces how databases are made (and forgets those made so far); an empty factory restores the
    // default. With VYR_CLOUD_URL set, the default is the HTTP back end at that address, writing with
    // the token in VYR_CLOUD_TOKEN.
    static void setDatabaseFactory(DatabaseFactory factory);
};

} // namespace Cloud

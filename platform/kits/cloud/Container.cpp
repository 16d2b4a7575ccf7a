/*
 * Hands out shared databases by container identifier, creating each on first request and caching
 * it in a process-wide registry. A custom factory takes precedence; otherwise the environment
 * selects the HTTP or folder back end. One mutex guards both factory and cache.
 */
#include "Container.h"

#include "Account.h"
#include "FolderDatabase.h"
#include "HttpDatabase.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace Cloud {

namespace {

struct Registry {
    std::mutex mutex;
    Container::DatabaseFactory factory;
    std::map<std::string, std::shared_ptr<PublicDatabase>> databases;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    // Unset and empty variables both come back as "", so callers treat them alike.
    return value ? value : "";
}

std::shared_ptr<PublicDatabase> makeDefault(const std::string& identifier)
{
    const std::string url = environment("VYR_CLOUD_URL");
    if (!url.empty()) {
        HttpDatabaseOptions options;
        options.baseURL = url;
        options.writeToken = environment("VYR_CLOUD_TOKEN");
        return std::make_shared<HttpDatabase>(options);
    }
    return std::make_shared<FolderDatabase>(Container::folder(identifier));
}

} // namespace

std::filesystem::path Container::folder(const std::string& identifier)
{
    if (!isFolderName(identifier)) {
        throw CloudError(ErrorCode::invalidArguments, "Not a container identifier: " + identifier);
    }
    return dataRoot() / identifier;
}

std::filesystem::path Container::dataRoot()
{
    const std::string root = environment("VYR_CLOUD_ROOT");
    if (!root.empty()) {
        return root;
    }
    std::string data = environment("XDG_DATA_HOME");
    if (data.empty()) {
        // With HOME=/home/ana the result is /home/ana/.local/share/orvane/cloud.
        data = environment("HOME") + "/.local/share";
    }
    return std::filesystem::path(data) / "orvane" / "cloud";
}

std::shared_ptr<PublicDatabase> Container::publicDatabase(const std::string& identifier)
{
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    auto& database = shared.databases[identifier];
    if (!database) {
        // Runs with the mutex held, so a factory must not call back into publicDatabase or
        // setDatabaseFactory. If creation throws, the entry stays null and the next request tries
        // again.
        database = shared.factory ? shared.factory(identifier) : makeDefault(identifier);
    }
    return database;
}

void Container::setDatabaseFactory(DatabaseFactory factory)
{
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    shared.factory = std::move(factory);
    // Later requests use the new factory, while callers still holding an earlier database keep it
    // alive.
    shared.databases.clear();
}

} // namespace Cloud

/*
 * Chooses the back end behind a record container. open reads the environment and returns a
 * container that talks to a server when an address is set, and one over a local folder otherwise.
 * Both create a new database object on each request; those of the HTTP container share its one
 * HttpDatabase, while a folder database is given the user who is current at that moment.
 */
#include "RecordDatabase.h"

#include "Account.h"
#include "Container.h"
#include "FolderRecordDatabase.h"
#include "HttpRecordDatabase.h"

#include <cstdlib>

namespace Cloud {

namespace {

// An unset variable and one set to nothing both give empty text, so open treats them alike.
// std::getenv may return null, which must not reach the string's constructor.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

class FolderRecordContainer final : public RecordContainer {
public:
    explicit FolderRecordContainer(std::filesystem::path folder)
        : folder_(std::move(folder))
    {
    }

    AccountStatus accountStatus() override
    {
        return Account::currentUser() ? AccountStatus::available : AccountStatus::noAccount;
    }

    std::shared_ptr<RecordDatabase> database(DatabaseScope scope) override
    {
        return std::make_shared<FolderRecordDatabase>(folder_, scope, Account::currentUser());
    }

private:
    const std::filesystem::path folder_;
};

class HttpRecordContainer final : public RecordContainer {
public:
    explicit HttpRecordContainer(std::shared_ptr<HttpDatabase> http)
        : http_(std::move(http))
    {
    }

    // Without a user token the answer is noAccount and no request is made. With one, a missing
    // status or any text other than "available" becomes couldNotDetermine.
    AccountStatus accountStatus() override
    {
        if (http_->options().userToken.empty()) {
            return AccountStatus::noAccount;
        }
        const nlohmann::json answer = http_->call("/account", nlohmann::json::object(), false);
        return answer.value("status", "") == "available" ? AccountStatus::available : AccountStatus::couldNotDetermine;
    }

    std::shared_ptr<RecordDatabase> database(DatabaseScope scope) override
    {
        return std::make_shared<HttpRecordDatabase>(http_, scope);
    }

private:
    const std::shared_ptr<HttpDatabase> http_;
};

} // namespace

std::shared_ptr<RecordContainer> RecordContainer::open(const std::string& identifier)
{
    const std::string url = environment("VYR_CLOUD_URL");
    if (!url.empty()) {
        HttpDatabaseOptions options;
        options.baseURL = url;
        options.writeToken = environment("VYR_CLOUD_TOKEN");
        options.userToken = environment("VYR_CLOUD_USER_TOKEN");
        return std::make_shared<HttpRecordContainer>(std::make_shared<HttpDatabase>(options));
    }
    return std::make_shared<FolderRecordContainer>(Container::folder(identifier));
}

} // namespace Cloud

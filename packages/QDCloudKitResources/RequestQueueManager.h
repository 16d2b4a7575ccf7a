// The download requests of one store and the choice of the next one: higher download priority
// first, then the earlier; an actor, so each operation sees and leaves the queue whole.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Clock.h"
#include "KXFileManager.h"
#include "QDCloudRequest.h"
#include "SerialExecutor.h"

class RequestQueueManager {
public:
    // Deletes a "__Queue" file left in the documents folder by earlier runs.
    explicit RequestQueueManager(std::shared_ptr<Kit::Clock> clock);
    virtual ~RequestQueueManager() = default;

    const std::string queueFile = "__Queue";
    const double expirationInterval = 180;

    // A request for an id that is downloading is dropped, unless one of the two is older than
    // expirationInterval; otherwise it replaces the entry of its id.
    virtual void add(std::shared_ptr<QDCloudRequest> request);
    virtual void setState(QDCloudRequest::State state, const std::string& id);
    // Sets the state only when that very request is still the one queued under its id, so a late
    // download never ends a newer request of the same id.
    virtual void finish(const std::shared_ptr<QDCloudRequest>& request, QDCloudRequest::State state);
    virtual std::shared_ptr<QDCloudRequest> request(const std::string& id);
    virtual void remove(const std::string& id);
    // The first waiting request in queue order, already set to downloading; null when none waits.
    virtual std::shared_ptr<QDCloudRequest> nextRequest();

private:
    const std::shared_ptr<Kit::Clock> clock_;
    KXFileManager fileManager_;
    Kit::SerialExecutor executor_;
    std::map<std::string, std::shared_ptr<QDCloudRequest>> queue_;
};

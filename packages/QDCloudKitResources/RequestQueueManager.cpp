/*
 * Holds download requests by id and picks the next one to run. Queue lookups and changes run
 * inside the executor, so each check and the change that depends on it form one step. A request
 * enters through add, becomes downloading in nextRequest and gets its closing state from finish;
 * it then stays in the map until it is removed or replaced.
 */
#include "RequestQueueManager.h"

#include <chrono>
#include <cmath>

RequestQueueManager::RequestQueueManager(std::shared_ptr<Kit::Clock> clock)
    : clock_(std::move(clock))
    , fileManager_(KXSearchPathDirectory::documents, "", true)
{
    // A failed deletion must not stop construction: the queue lives in memory and does not read
    // this file.
    try {
        fileManager_.deleteFile(queueFile);
    } catch (const std::exception&) {
    }
}

void RequestQueueManager::add(std::shared_ptr<QDCloudRequest> request)
{
    executor_.run([&] {
        // The absolute value makes a request dated 200 seconds ahead of the clock count as expired
        // too, which clears the entry of its id even if that one is downloading.
        const double age = std::chrono::duration<double>(clock_->now() - request->dateAdded).count();
        if (std::fabs(age) > expirationInterval) {
            queue_.erase(request->id);
        }
        const auto existing = queue_.find(request->id);
        if (existing != queue_.end() && existing->second->state() == QDCloudRequest::State::downloading) {
            return;
        }
        queue_.insert_or_assign(request->id, std::move(request));
    });
}

void RequestQueueManager::setState(QDCloudRequest::State state, const std::string& id)
{
    executor_.run([&] {
        if (const auto found = queue_.find(id); found != queue_.end()) {
            found->second->setState(std::move(state));
        }
    });
}

void RequestQueueManager::finish(const std::shared_ptr<QDCloudRequest>& request, QDCloudRequest::State state)
{
    executor_.run([&] {
        if (const auto found = queue_.find(request->id); found != queue_.end() && found->second == request) {
            request->setState(std::move(state));
        }
    });
}

std::shared_ptr<QDCloudRequest> RequestQueueManager::request(const std::string& id)
{
    return executor_.run([&]() -> std::shared_ptr<QDCloudRequest> {
        const auto found = queue_.find(id);
        return found == queue_.end() ? nullptr : found->second;
    });
}

void RequestQueueManager::remove(const std::string& id)
{
    executor_.run([&] { queue_.erase(id); });
}

std::shared_ptr<QDCloudRequest> RequestQueueManager::nextRequest()
{
    return executor_.run([&]() -> std::shared_ptr<QDCloudRequest> {
        std::shared_ptr<QDCloudRequest> next;
        for (const auto& [id, request] : queue_) {
            if (!(request->state() == QDCloudRequest::State::waiting)) {
                continue;
            }
            // Priority 2 beats priority 1 whatever the dates. When both priority and date are
            // equal the first one met stays, which is the smaller id in map order.
            if (!next || request->downloadPriority > next->downloadPriority || (request->downloadPriority == next->downloadPriority && request->dateAdded < next->dateAdded)) {
                next = request;
            }
        }
        if (next) {
            // Marked within the same executor step as the choice, so two callers cannot be given
            // the same request.
            next->setState(QDCloudRequest::State::make(QDCloudRequest::State::downloading));
        }
        return next;
    });
}

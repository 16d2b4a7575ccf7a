/*
 * Plays a preset answer to a photo access request through callbacks, keeping status and answer
 * under one mutex.
 */
#include "PhotoLibrary.h"

namespace Kit {

PhotoLibrary& PhotoLibrary::shared()
{
    static PhotoLibrary library;
    return library;
}

int PhotoLibrary::authorizationStatus() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
}

void PhotoLibrary::setAuthorizationStatus(int status)
{
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
}

void PhotoLibrary::setAccessAnswer(AccessAnswer answer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = answer;
}

void PhotoLibrary::enumerateGroups(const std::function<void()>& group, const std::function<void(int code)>& failure)
{
    AccessAnswer answer;
    {
        // The answer is copied so that the callbacks run unlocked and may call back into this
        // object; the mutex is not recursive.
        std::lock_guard<std::mutex> lock(mutex_);
        answer = answer_;
        if (status_ == notDetermined) {
            // A refusal with another code, say -1, leaves the status undetermined.
            status_ = answer.allow ? authorized : (answer.errorCode == -3311 ? denied : notDetermined);
        }
    }
    if (!answer.allow) {
        failure(answer.errorCode);
        return;
    }
    for (int i = 0; i < answer.groups; ++i) {
        group();
    }
    group();
}

} // namespace Kit

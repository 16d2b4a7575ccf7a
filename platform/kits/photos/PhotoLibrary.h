// The photo library's permission on this host: a stand-in whose status and whose answer to
// an access request a test (or a developer's host) sets. Asking for access while the status is
// not determined "shows" the question and applies the set answer.
#pragma once

#include <functional>
#include <mutex>

namespace Kit {

class PhotoLibrary {
public:
    enum Status { notDetermined = 0,
        restricted = 1,
        denied = 2,
        authorized = 3 };
    // The user's answer to the access question: allowed (the library then has `groups` groups)
    // or refused with an error code (-3311 is the refusal by the user).
    struct AccessAnswer {
        bool allow = true;
        int groups = 1;
        int errorCode = -3311;
    };

    static PhotoLibrary& shared();

    int authorizationStatus() const;
    void setAuthorizationStatus(int status);
    void setAccessAnswer(AccessAnswer answer);

    // Enumerates the saved-photo groups: `group` runs once per group and once more at the end;
    // a refusal runs `failure` with the error code instead. The status follows the answer.
    void enumerateGroups(const std::function<void()>& group, const std::function<void(int code)>& failure);

private:
    mutable std::mutex mutex_;
    int status_ = notDetermined;
    AccessAnswer answer_;
};

} // namespace Kit

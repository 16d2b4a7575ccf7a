// The failure of a public-database call or of one record in it, with the platform's error code.
#pragma once

#include <stdexcept>
#include <string>

namespace Cloud {

enum class ErrorCode : int {
    internalError = 1,
    partialFailure = 2,
    networkUnavailable = 3,
    networkFailure = 4,
    serviceUnavailable = 6,
    notAuthenticated = 9,
    permissionFailure = 10,
    unknownItem = 11,
    invalidArguments = 12,
    serverRecordChanged = 14,
    serverRejectedRequest = 15,
    assetFileNotFound = 16,
    zoneNotFound = 26,
    limitExceeded = 27,
};

class CloudError : public std::runtime_error {
public:
    CloudError(ErrorCode code, const std::string& message)
        : std::runtime_error(message)
        , code_(code)
    {
    }

    ErrorCode code() const { return code_; }
    int codeNumber() const { return static_cast<int>(code_); }

private:
    ErrorCode code_;
};

} // namespace Cloud

// The cloud store's own failures, each carrying the path or request id it concerns.
#pragma once

#include <stdexcept>
#include <string>

class QDCloudKitResourcesError : public std::runtime_error {
public:
    enum Kind {
        resourceRequestCanceled,
        resourceNotAvailable,
        // A download made no progress for the store's fetch time-out.
        resourceRequestTimedOut,
    };

    QDCloudKitResourcesError(Kind kind, std::string subject)
        : std::runtime_error(describe(kind, subject))
        , kind_(kind)
        , subject_(std::move(subject))
    {
    }

    Kind kind() const { return kind_; }
    const std::string& subject() const { return subject_; }
    bool operator==(const QDCloudKitResourcesError& other) const
    {
        return kind_ == other.kind_ && subject_ == other.subject_;
    }

private:
    static std::string describe(Kind kind, const std::string& subject)
    {
        switch (kind) {
        case resourceRequestCanceled:
            return "resourceRequestCanceled(" + subject + ")";
        case resourceNotAvailable:
            return "resourceNotAvailable(" + subject + ")";
        case resourceRequestTimedOut:
            return "resourceRequestTimedOut(" + subject + ")";
        }
        return subject;
    }

    Kind kind_;
    std::string subject_;
};

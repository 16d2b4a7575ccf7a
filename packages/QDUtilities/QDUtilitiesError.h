// The errors of the utilities package.
#pragma once

#include <stdexcept>

// Carries a kind that callers can compare, so two errors are equal when their kinds match,
// whatever their text.
class QDUtilitiesError : public std::runtime_error {
public:
    enum Kind { utf8EncodingError };

    explicit QDUtilitiesError(Kind kind);

    Kind kind() const { return kind_; }
    bool operator==(const QDUtilitiesError& other) const { return kind_ == other.kind_; }

private:
    Kind kind_;
};

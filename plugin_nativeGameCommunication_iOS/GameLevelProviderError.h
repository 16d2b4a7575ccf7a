// Failures of the level catalogue provider's own checks.
#pragma once

#include <stdexcept>
#include <string>

class GameLevelProviderError : public std::runtime_error {
public:
    enum Kind {
        // A levels file name that is not a plain file name of the levels folder.
        invalidLevelsFileName,
    };

    GameLevelProviderError(Kind kind, const std::string& name)
        : std::runtime_error("invalidLevelsFileName(" + name + ")")
        , kind_(kind)
        , name_(name)
    {
    }

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }

private:
    Kind kind_;
    std::string name_;
};

// Who is signed in to the cloud on this machine: the user named by VYR_CLOUD_USER, or no one.
#pragma once

#include <optional>
#include <string>

namespace Cloud {

struct Account {
    // Absent when no one is signed in; a name that could not name a folder counts as no one.
    static std::optional<std::string> currentUser();
    // An opaque word that stays the same for one user and differs between users.
    static std::string identityToken(const std::string& user);
};

// Identifiers, user names and zone names become folder names: letters, digits, ".", "-" and "_".
bool isFolderName(const std::string& text);

} // namespace Cloud

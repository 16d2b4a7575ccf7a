/*
 * Takes the signed-in user from the environment on each call and derives a stable token by hashing
 * the name.
 */
#include "Account.h"

#include "ContentHash.h"

#include <cctype>
#include <cstdlib>

namespace Cloud {

bool isFolderName(const std::string& text)
{
    // "." and ".." would name existing folders rather than a new one, and 255 is the usual limit
    // for a file name.
    if (text.empty() || text == "." || text == ".." || text.size() > 255) {
        return false;
    }
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') {
            return false;
        }
    }
    return true;
}

std::optional<std::string> Account::currentUser()
{
    const char* user = std::getenv("VYR_CLOUD_USER");
    if (!user || !isFolderName(user)) {
        return std::nullopt;
    }
    return std::string(user);
}

std::string Account::identityToken(const std::string& user)
{
    // The fixed prefix keeps this hash distinct from a hash of the bare name.
    const std::string seed = "cloud-identity:" + user;
    return contentHash({ reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size() });
}

} // namespace Cloud

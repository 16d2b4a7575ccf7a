// A player's photo as the service makes it: a disc in a colour of the player's own on a light
// ground, as PNG bytes.
#pragma once

#include <string>

namespace Kit::Games {

// Empty when the PNG could not be made.
std::string PlayerPhoto(const std::string& gamePlayerID);

} // namespace Kit::Games

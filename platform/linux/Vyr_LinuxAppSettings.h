// What the app's own settings decide at start-up: whether a URL is one the app opens,
// and the default application id in config.lua's metadata.
#pragma once

#include <string>

struct lua_State;

namespace Vyr
{

class LinuxBundleSettings;

namespace LinuxAppSettings
{

// True when the URL's scheme is one of the "CFBundleURLSchemes" of the "CFBundleURLTypes"
// setting. Schemes compare whole (ignoring case, as schemes do), never as prefixes.
bool HandlesUrl(const LinuxBundleSettings& settings, const std::string& url);

// Gives application.metadata.appId the bundle identifier when it is not a string,
// making the tables where they are missing; the stack is left as it was.
void SetDefaultAppId(lua_State* L, const char* bundleIdentifier);

} // namespace LinuxAppSettings

} // namespace Vyr

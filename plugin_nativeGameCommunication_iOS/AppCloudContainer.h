// The identifier of the app's cloud container, a setting of the build.
#pragma once

#include <string>

const std::string& appCloudContainerIdentifier();

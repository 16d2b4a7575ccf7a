/*
 * Gives callers one shared string, built on the first call.
 */
#include "AppCloudContainer.h"

const std::string& appCloudContainerIdentifier()
{
    static const std::string identifier = VYR_CLOUD_CONTAINER;
    return identifier;
}

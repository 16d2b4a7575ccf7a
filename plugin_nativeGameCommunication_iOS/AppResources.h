// Where the app's shipped resources and its cloud container are: the resource folder (set by the
// host, else the executable's folder) and the container identifier of the build.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace AppResources {

std::filesystem::path folder();
void setFolder(std::optional<std::filesystem::path> folder);

// The existing resource name + "." + extension (the name alone for no extension) below `folder`;
// absent when missing or when the name would lead outside.
std::optional<std::filesystem::path> url(const std::filesystem::path& folder, const std::string& name,
                                         const std::string& extension);

const std::string& cloudContainerIdentifier();

}  // namespace AppResources

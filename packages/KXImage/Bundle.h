// A folder of app resources looked up by name and extension.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

class Bundle {
public:
    explicit Bundle(std::filesystem::path resourceURL)
        : resourceURL_(std::move(resourceURL))
    {
    }

    // The app's resources: the folder set by the host, else the folder of the executable.
    static Bundle main();
    static void setMainResourceURL(std::filesystem::path resourceURL);

    const std::filesystem::path& resourceURL() const { return resourceURL_; }
    // The existing item name + "." + extension (or the name alone for an empty extension);
    // absent when missing or when the name would lead outside the bundle.
    std::optional<std::filesystem::path> url(const std::string& name, const std::string& extension) const;

private:
    std::filesystem::path resourceURL_;
};

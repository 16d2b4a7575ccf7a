// The image package's errors; the resource cases carry the path that was looked up.
#pragma once

#include <stdexcept>
#include <string>

class KXImageError : public std::runtime_error {
public:
    enum Kind {
        pngResourceNotFoundAtPath,
        jpegResourceNotFoundAtPath,
        errorCreatingCGContext,
        errorCreatingCGImage,
        unequalImageSizes,
        invalidPixelFormat,
        pngCreationError,
        jpegCreationError,
    };

    explicit KXImageError(Kind kind, const std::string& detail = {});

    Kind kind() const { return kind_; }
    // The resource path of the two not-found cases; empty otherwise.
    const std::string& path() const { return path_; }
    bool operator==(const KXImageError& other) const { return kind_ == other.kind_ && path_ == other.path_; }

private:
    Kind kind_;
    std::string path_;
};

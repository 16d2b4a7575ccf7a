/*
 * Builds an image error's message and path from its kind and an optional detail. what() then
 * reads, for example, "KXImageError.pngResourceNotFoundAtPath: a.png"; with an empty detail the
 * colon goes too.
 */
#include "KXImageError.h"

namespace {

const char* name(KXImageError::Kind kind)
{
    switch (kind) {
    case KXImageError::pngResourceNotFoundAtPath:
        return "pngResourceNotFoundAtPath";
    case KXImageError::jpegResourceNotFoundAtPath:
        return "jpegResourceNotFoundAtPath";
    case KXImageError::errorCreatingCGContext:
        return "errorCreatingCGContext";
    case KXImageError::errorCreatingCGImage:
        return "errorCreatingCGImage";
    case KXImageError::unequalImageSizes:
        return "unequalImageSizes";
    case KXImageError::invalidPixelFormat:
        return "invalidPixelFormat";
    case KXImageError::pngCreationError:
        return "pngCreationError";
    case KXImageError::jpegCreationError:
        return "jpegCreationError";
    }
    // Reached only for a value outside the enumerators, such as a cast integer.
    return "unknown";
}

// For the other kinds the detail goes only into the message, so operator== ignores it.
bool carriesPath(KXImageError::Kind kind)
{
    return kind == KXImageError::pngResourceNotFoundAtPath || kind == KXImageError::jpegResourceNotFoundAtPath;
}

} // namespace

KXImageError::KXImageError(Kind kind, const std::string& detail)
    : std::runtime_error(std::string("KXImageError.") + name(kind) + (detail.empty() ? "" : ": " + detail))
    , kind_(kind)
    , path_(carriesPath(kind) ? detail : std::string())
{
}

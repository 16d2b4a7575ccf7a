/*
 * Wraps a named bitmap for display, passing nullopt through when none is found.
 */
#include "UIImage.h"

std::optional<UIImage> UIImage::path(const std::string& name, const Bundle* bundle)
{
    std::optional<CGImage> image = CGImage::named(name, bundle);
    if (!image)
        return std::nullopt;
    return image->uiImage();
}

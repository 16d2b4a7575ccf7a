// A displayable image: a bitmap with its scale and orientation.
#pragma once

#include <optional>
#include <string>

#include "Bundle.h"
#include "CGImage.h"

enum class UIImageOrientation { up,
    down,
    left,
    right,
    upMirrored,
    downMirrored,
    leftMirrored,
    rightMirrored };

struct UIImage {
    CGImage cgImage;
    double scale = 1;
    UIImageOrientation orientation = UIImageOrientation::up;

    // CGImage::named wrapped with scale 1 and the up orientation.
    static std::optional<UIImage> path(const std::string& name, const Bundle* bundle = nullptr);
};

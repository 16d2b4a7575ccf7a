// Bounds on bitmap sizes, so that sizes from downloaded images or callers cannot exhaust memory
// or overflow byte counts.
#pragma once

namespace KXImageLimits {

inline constexpr long long maximumDimension = 16384;
inline constexpr long long maximumPixelCount = 64LL * 1024 * 1024;

inline bool isAcceptable(long long width, long long height)
{
    return width > 0 && height > 0 && width <= maximumDimension && height <= maximumDimension && width * height <= maximumPixelCount;
}

} // namespace KXImageLimits

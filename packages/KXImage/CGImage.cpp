/*
 * Makes new images out of an existing image, a colour or a path. Most operations take the same
 * route: create a context of the result's size, set its state, draw or fill over the rectangle
 * from `whole`, then take the context's image. Transform, interpolation and blend mode must be set
 * before the call they are meant to affect. Cropping and reading a pixel skip the context and
 * index the bytes directly. Pixels are shared and constant, so an operation returns a new image
 * and leaves its source as it was.
 */
#include "CGImage.h"

#include <cmath>

#include "KXImageError.h"
#include "KXImageLimits.h"
#include "UIImage.h"

namespace {

// A size given in doubles, truncated toward zero; sizes no context can have become 0 and are refused there.
long long truncated(double value)
{
    // The bound also keeps the cast defined, since converting a double outside the range of long
    // long is undefined behaviour. 4.9 gives 4, while NaN and infinity give 0.
    if (!std::isfinite(value) || std::fabs(value) > 1e15)
        return 0;
    return static_cast<long long>(value);
}

CGRect whole(const CGContextRef& context)
{
    return { 0, 0, static_cast<double>(context.width()), static_cast<double>(context.height()) };
}

} // namespace

CGImage::CGImage(int width, int height, std::optional<KXImageColorSpace> colorSpace, std::vector<std::uint8_t> pixels)
    : width(width)
    , height(height)
    , colorSpace(colorSpace)
{
    // `bytesPerPixel()` reads the member `colorSpace`, which the initializer list has already set.
    // A 3 x 2 RGBA image needs 3 * 2 * 4 = 24 bytes, a gray one 6.
    const size_t expected = static_cast<size_t>(width) * static_cast<size_t>(height) * bytesPerPixel();
    if (!KXImageLimits::isAcceptable(width, height) || pixels.size() != expected) {
        throw KXImageError(KXImageError::errorCreatingCGImage, "the pixel bytes do not match a " + std::to_string(width) + " x " + std::to_string(height) + " image");
    }
    this->pixels = std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels));
}

// Alpha is not counted, so RGBA gives 3 although it stores four bytes a pixel.
int CGImage::colorSpaceComponents() const
{
    if (!colorSpace)
        return 0;
    return *colorSpace == KXImageColorSpace::gray ? 1 : 3;
}

// Whatever the caller leaves out is taken from this image. An image without a colour space can
// only get a context when the caller names one, as there is nothing to fall back on.
CGContextRef CGImage::context(std::optional<long long> width, std::optional<long long> height, std::optional<KXImageColorSpace> colorSpace) const
{
    const long long w = width.value_or(this->width), h = height.value_or(this->height);
    if (!colorSpace) {
        if (colorSpaceComponents() == 0)
            throw KXImageError(KXImageError::errorCreatingCGContext, "the image has no colour space");
        colorSpace = colorSpaceComponents() == 1 ? KXImageColorSpace::gray : KXImageColorSpace::rgba;
    }
    return *colorSpace == KXImageColorSpace::gray ? CGContextRef::grayContext(w, h) : CGContextRef::rgbaContext(w, h);
}

CGImage CGImage::alpha(const std::optional<CGImage>& mask) const
{
    // Without a mask the result is a copy sharing these pixels, in the same colour space; with one
    // it comes from an RGBA context.
    if (!mask)
        return *this;
    CGImage coverage = *mask;
    // The mask has to match the image pixel for pixel, so another size is stretched first. That
    // goes through `context`, which throws for a mask without a colour space; a mask of the right
    // size is used as it is.
    if (mask->height != height || mask->width != width) {
        CGContextRef stretched = mask->context(width, height);
        stretched.setHighInterpolation();
        stretched.draw(*mask, whole(stretched));
        coverage = stretched.image();
    }
    CGContextRef context = CGContextRef::rgbaContext(width, height);
    context.drawClipped(*this, coverage, whole(context));
    return context.image();
}

CGImage CGImage::addBorder(long long border, const std::optional<CGColor>& color) const
{
    const long long limit = KXImageLimits::maximumDimension;
    // Bounding the border first keeps `2 * border` far from overflow.
    if (border > limit || border < -limit)
        throw KXImageError(KXImageError::errorCreatingCGContext, "the border is wider than any image");
    // A 10 x 4 image with border 3 gives 16 x 10. A negative border crops: with -2 a 10 x 10 image
    // gives 6 x 6, and drawing it at (-2, -2) leaves its middle in view. Sizes that drop to 0 or
    // below are refused by the context.
    CGContextRef context = CGContextRef::rgbaContext(width + 2 * border, height + 2 * border);
    context.setFillColor(color.value_or(CGColor::genericRGB(0, 0, 0, 0)));
    context.fill(whole(context));
    context.draw(*this, { static_cast<double>(border), static_cast<double>(border), static_cast<double>(width), static_cast<double>(height) });
    return context.image();
}

bool CGImage::isEqualSize(const CGImage& other) const
{
    return height == other.height && width == other.width;
}

bool CGImage::isNotEqualSize(const CGImage& other) const
{
    return !isEqualSize(other);
}

void CGImage::assertEqualSize(const CGImage& other) const
{
    if (isNotEqualSize(other))
        throw KXImageError(KXImageError::unequalImageSizes);
}

CGImage CGImage::fill(const CGColor& color, long long width, long long height)
{
    CGContextRef context = CGContextRef::rgbaContext(width, height);
    context.setFillColor(color);
    context.fill(whole(context));
    return context.image();
}

CGImage CGImage::fill(const CGColor& color, double width, double height)
{
    return fill(color, truncated(width), truncated(height));
}

CGImage CGImage::fill(const CGColor& color, std::optional<CGBlendMode> blendMode) const
{
    CGContextRef context = CGContextRef::rgbaContext(width, height);
    context.draw(*this, whole(context));
    context.setFillColor(color);
    // Set only after the image is drawn, so that the mode governs how the colour meets the image
    // and not how the image meets the empty context.
    if (blendMode)
        context.setBlendMode(*blendMode);
    context.fill(whole(context));
    return context.image();
}

CGImage CGImage::fill(const CGPath& path, double gray)
{
    const CGRect box = path.boundingBox();
    // Rounded up so that a partly covered last column or row still has a pixel: a box 10.2 wide
    // gives 11. An empty path has a zero-sized box, which the context refuses.
    CGContextRef context = CGContextRef::grayContext(truncated(std::ceil(box.width)), truncated(std::ceil(box.height)));
    context.setFillColor(CGColor { { gray, 1.0 } });
    context.fill(path);
    return context.image();
}

std::optional<CGImage> CGImage::invert() const
{
    return filter("CIColorInvert");
}

std::optional<CGImage> CGImage::saturation(double saturation) const
{
    return filter("CIColorControls", { { "inputSaturation", saturation } });
}

CGImage CGImage::flipHorizontal(std::optional<KXImageColorSpace> colorSpace) const
{
    CGContextRef context = this->context(std::nullopt, std::nullopt, colorSpace);
    // Maps x to width - x, so in an image 10 wide x = 2 lands on 8. It must come before the draw,
    // and the shift by `width` brings the mirrored image back into view.
    context.concatenate(-1, 0, 0, 1, width, 0);
    context.draw(*this, whole(context));
    return context.image();
}

CGImage CGImage::flipVertical(std::optional<KXImageColorSpace> colorSpace) const
{
    CGContextRef context = this->context(std::nullopt, std::nullopt, colorSpace);
    // The same for y, which becomes height - y.
    context.concatenate(1, 0, 0, -1, 0, height);
    context.draw(*this, whole(context));
    return context.image();
}

CGImage CGImage::grayscale() const
{
    // The gray context is made directly and not through `context`, so images without a colour
    // space are accepted too.
    CGContextRef context = CGContextRef::grayContext(width, height);
    context.draw(*this, whole(context));
    return context.image();
}

CGImage CGImage::scale(long long width, long long height) const
{
    // Keeps the colour space of this image and therefore throws when it has none; `scaleRGBA` does
    // not depend on it.
    CGContextRef context = this->context(width, height);
    context.setHighInterpolation();
    context.draw(*this, whole(context));
    return context.image();
}

CGImage CGImage::scale(double width, double height) const
{
    return scale(truncated(width), truncated(height));
}

CGImage CGImage::scaleRGBA(long long width, long long height) const
{
    CGContextRef context = CGContextRef::rgbaContext(width, height);
    context.draw(*this, whole(context));
    return context.image();
}

CGImage CGImage::scaleRGBA(double width, double height) const
{
    return scaleRGBA(truncated(width), truncated(height));
}

std::optional<CGImage> CGImage::trim(long long inset) const
{
    // The rectangle (inset, inset, W - 2 inset, H - 2 inset) meets the image where both overlap.
    const long long limit = KXImageLimits::maximumDimension;
    // Refused before the subtractions below, which therefore cannot overflow.
    if (inset > limit || inset < -limit)
        return std::nullopt;
    const long long left = std::max(inset, 0LL), top = std::max(inset, 0LL);
    // For 10 x 8 and inset 3 this gives columns 3 to 7 and rows 3 to 5, a 4 x 2 result. A negative
    // inset is clamped to the image edges and keeps the whole image.
    const long long right = std::min<long long>(width - inset, width), bottom = std::min<long long>(height - inset, height);
    if (right <= left || bottom <= top)
        return std::nullopt;
    const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
    const int step = bytesPerPixel();
    std::vector<std::uint8_t> cropped(static_cast<size_t>(w) * h * step);
    for (int y = 0; y < h; ++y) {
        // Source rows are `width` pixels apart but the cropped ones only `w`, hence a copy row by
        // row. The cast to size_t comes first so that the product is not computed in int.
        const auto* from = pixels->data() + ((static_cast<size_t>(top) + y) * width + left) * step;
        std::copy(from, from + static_cast<size_t>(w) * step, cropped.data() + static_cast<size_t>(y) * w * step);
    }
    return CGImage(w, h, colorSpace, std::move(cropped));
}

UIImage CGImage::uiImage() const
{
    return UIImage { *this, 1, UIImageOrientation::up };
}

// The position is not checked: x must lie in 0 to width - 1 and y in 0 to height - 1. RGBA values
// come back premultiplied, as stored.
std::vector<std::uint8_t> CGImage::pixel(int x, int y) const
{
    const std::uint8_t* p = pixels->data() + (static_cast<size_t>(y) * width + x) * bytesPerPixel();
    if (bytesPerPixel() == 4)
        return { p[0], p[1], p[2], p[3] };
    return { p[0], p[0], p[0], 255 };
}

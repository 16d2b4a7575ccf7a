/*
 * Draws fills and images into an in-memory cairo surface and hands the result back as a CGImage. A
 * context starts with a matrix that makes y grow upward; transforms, colour and blend mode then
 * build up in cairo_ and affect the drawing that follows. Images are converted pixel by pixel on
 * the way in and out, with alpha left premultiplied. The drawing methods do not check the status
 * of cairo_: cairo remembers a failure, and image() throws on it.
 */
#include "CGContextRef.h"

#include <cairo.h>

#include <cstring>
#include <utility>

#include "CGImage.h"
#include "KXImageError.h"
#include "KXImageLimits.h"

namespace {

// Cairo surfaces are reference counted: this drops one reference, so a surface that a context or
// pattern still uses lives on.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePointer = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The image as a premultiplied ARGB32 surface (gray and coverage as opaque grey).
SurfacePointer sourceSurface(const CGImage& image)
{
    SurfacePointer surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw KXImageError(KXImageError::errorCreatingCGContext);
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const std::uint8_t* pixels = image.pixels->data();
    const int step = image.bytesPerPixel();
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = pixels + (static_cast<size_t>(y) * image.width + x) * step;
            // ARGB32 is a native-endian word with alpha on top: the bytes 10, 20, 30, 255 become
            // 0xFF0A141E, and gray 128 becomes 0xFF808080. Nothing is multiplied by alpha here, so
            // colour images must arrive premultiplied.
            row[x] = step == 4 ? (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2]
                               : 0xFF000000u | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[0]) << 8) | p[0];
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// The mask's gray levels (luminance over black for colour images) as an A8 surface.
SurfacePointer maskSurface(const CGImage& mask)
{
    SurfacePointer surface(cairo_image_surface_create(CAIRO_FORMAT_A8, mask.width, mask.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw KXImageError(KXImageError::errorCreatingCGContext);
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const int step = mask.bytesPerPixel();
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            const std::uint8_t* p = mask.pixels->data() + (static_cast<size_t>(y) * mask.width + x) * step;
            // The weights add up to 256, so the shift divides by their sum, and 128 rounds: white
            // gives (65280 + 128) >> 8 = 255, pure red 77. Alpha is not read, because
            // premultiplied colour already equals the colour over black.
            data[static_cast<size_t>(y) * stride + x] = step == 4 ? static_cast<unsigned char>((77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8) : p[0];
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// The switch has no default, so compiler warnings can point out a new mode without an operator;
// the final return serves values outside the enum.
cairo_operator_t cairoOperator(CGBlendMode mode)
{
    switch (mode) {
    case CGBlendMode::normal:
        return CAIRO_OPERATOR_OVER;
    case CGBlendMode::multiply:
        return CAIRO_OPERATOR_MULTIPLY;
    case CGBlendMode::screen:
        return CAIRO_OPERATOR_SCREEN;
    case CGBlendMode::overlay:
        return CAIRO_OPERATOR_OVERLAY;
    case CGBlendMode::darken:
        return CAIRO_OPERATOR_DARKEN;
    case CGBlendMode::lighten:
        return CAIRO_OPERATOR_LIGHTEN;
    case CGBlendMode::colorDodge:
        return CAIRO_OPERATOR_COLOR_DODGE;
    case CGBlendMode::colorBurn:
        return CAIRO_OPERATOR_COLOR_BURN;
    case CGBlendMode::softLight:
        return CAIRO_OPERATOR_SOFT_LIGHT;
    case CGBlendMode::hardLight:
        return CAIRO_OPERATOR_HARD_LIGHT;
    case CGBlendMode::difference:
        return CAIRO_OPERATOR_DIFFERENCE;
    case CGBlendMode::exclusion:
        return CAIRO_OPERATOR_EXCLUSION;
    case CGBlendMode::hue:
        return CAIRO_OPERATOR_HSL_HUE;
    case CGBlendMode::saturation:
        return CAIRO_OPERATOR_HSL_SATURATION;
    case CGBlendMode::color:
        return CAIRO_OPERATOR_HSL_COLOR;
    case CGBlendMode::luminosity:
        return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case CGBlendMode::clear:
        return CAIRO_OPERATOR_CLEAR;
    case CGBlendMode::copy:
        return CAIRO_OPERATOR_SOURCE;
    case CGBlendMode::sourceIn:
        return CAIRO_OPERATOR_IN;
    case CGBlendMode::sourceOut:
        return CAIRO_OPERATOR_OUT;
    case CGBlendMode::sourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case CGBlendMode::destinationOver:
        return CAIRO_OPERATOR_DEST_OVER;
    case CGBlendMode::destinationIn:
        return CAIRO_OPERATOR_DEST_IN;
    case CGBlendMode::destinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    case CGBlendMode::destinationAtop:
        return CAIRO_OPERATOR_DEST_ATOP;
    case CGBlendMode::xorMode:
        return CAIRO_OPERATOR_XOR;
    case CGBlendMode::plusLighter:
        return CAIRO_OPERATOR_ADD;
    }
    return CAIRO_OPERATOR_OVER;
}

// Colour components as red, green, blue and alpha for drawing.
void drawingColor(const CGColor& color, double rgba[4])
{
    const auto& c = color.components;
    // The number of components picks the reading: {0.5, 0.25} is gray 0.5 at alpha 0.25, three are
    // opaque RGB, and those past the fourth are ignored. An empty list gives transparent black.
    // Colours are not premultiplied, as cairo_set_source_rgba expects.
    switch (c.size()) {
    case 0:
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
        return;
    case 1:
        rgba[0] = rgba[1] = rgba[2] = c[0], rgba[3] = 1;
        return;
    case 2:
        rgba[0] = rgba[1] = rgba[2] = c[0], rgba[3] = c[1];
        return;
    case 3:
        rgba[0] = c[0], rgba[1] = c[1], rgba[2] = c[2], rgba[3] = 1;
        return;
    default:
        rgba[0] = c[0], rgba[1] = c[1], rgba[2] = c[2], rgba[3] = c[3];
        return;
    }
}

} // namespace

struct CGContextRef::Surface {
    SurfacePointer pointer;
};

CGContextRef::CGContextRef(KXImageColorSpace colorSpace, long long width, long long height)
    : colorSpace_(colorSpace)
{
    // Tested while still long long, before the casts to int could change the value.
    if (!KXImageLimits::isAcceptable(width, height)) {
        throw KXImageError(KXImageError::errorCreatingCGContext, std::to_string(width) + " x " + std::to_string(height) + " is not a size a context can have");
    }
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    // Gray contexts draw in RGB without alpha, as a no-alpha context composites, and turn gray on output.
    surface_ = std::make_unique<Surface>(Surface { SurfacePointer(cairo_image_surface_create(colorSpace == KXImageColorSpace::gray ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width_, height_)) });
    if (cairo_surface_status(surface_->pointer.get()) != CAIRO_STATUS_SUCCESS)
        throw KXImageError(KXImageError::errorCreatingCGContext);
    cairo_ = cairo_create(surface_->pointer.get());
    // The destructor does not run when a constructor throws, so the context is released by hand;
    // surface_ is a finished member and frees itself.
    if (cairo_status(cairo_) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cairo_);
        throw KXImageError(KXImageError::errorCreatingCGContext);
    }
    cairo_matrix_t upward;
    // Maps y to height - y: at height 100, y = 30 lands at 70 from the top and y = 0 on the bottom
    // edge.
    cairo_matrix_init(&upward, 1, 0, 0, -1, 0, height_);
    cairo_set_matrix(cairo_, &upward);
}

CGContextRef CGContextRef::grayContext(long long width, long long height)
{
    return CGContextRef(KXImageColorSpace::gray, width, height);
}

CGContextRef CGContextRef::rgbaContext(long long width, long long height)
{
    return CGContextRef(KXImageColorSpace::rgba, width, height);
}

// Clearing other.cairo_ leaves one owner, so the context is destroyed once; image() on the emptied
// object throws.
CGContextRef::CGContextRef(CGContextRef&& other) noexcept
    : surface_(std::move(other.surface_))
    , cairo_(std::exchange(other.cairo_, nullptr))
    , width_(other.width_)
    , height_(other.height_)
    , colorSpace_(other.colorSpace_)
    , highInterpolation_(other.highInterpolation_)
{
}

CGContextRef& CGContextRef::operator=(CGContextRef&& other) noexcept
{
    // Without this test, self-assignment would destroy the context it is meant to keep.
    if (this != &other) {
        if (cairo_)
            cairo_destroy(cairo_);
        surface_ = std::move(other.surface_);
        cairo_ = std::exchange(other.cairo_, nullptr);
        width_ = other.width_;
        height_ = other.height_;
        colorSpace_ = other.colorSpace_;
        highInterpolation_ = other.highInterpolation_;
    }
    return *this;
}

CGContextRef::~CGContextRef()
{
    if (cairo_)
        cairo_destroy(cairo_);
}

CGImage CGContextRef::image() const
{
    if (!cairo_ || cairo_status(cairo_) != CAIRO_STATUS_SUCCESS)
        throw KXImageError(KXImageError::errorCreatingCGImage);
    cairo_surface_t* surface = surface_->pointer.get();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const bool gray = colorSpace_ == KXImageColorSpace::gray;
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width_) * height_ * (gray ? 1 : 4));
    for (int y = 0; y < height_; ++y) {
        // Row 0 is the top of the picture, which is the highest y in drawing coordinates.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t p = row[x];
            const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            const size_t at = static_cast<size_t>(y) * width_ + x;
            if (gray) {
                // The same weights as in maskSurface. Equal channels come back unchanged: 128
                // gives (32768 + 128) >> 8 = 128.
                pixels[at] = static_cast<std::uint8_t>((77 * r + 150 * g + 29 * b + 128) >> 8);
            } else {
                pixels[at * 4] = static_cast<std::uint8_t>(r);
                pixels[at * 4 + 1] = static_cast<std::uint8_t>(g);
                pixels[at * 4 + 2] = static_cast<std::uint8_t>(b);
                // Colour goes out still premultiplied, so red at half alpha reads about 128, 0, 0,
                // 128.
                pixels[at * 4 + 3] = static_cast<std::uint8_t>(p >> 24);
            }
        }
    }
    return CGImage(width_, height_, colorSpace_, std::move(pixels));
}

void CGContextRef::setHighInterpolation()
{
    // Read at each draw, so images already drawn are not affected.
    highInterpolation_ = true;
}

void CGContextRef::concatenate(double a, double b, double c, double d, double tx, double ty)
{
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, a, b, c, d, tx, ty);
    // The new matrix acts on points before those already in place: after a scale by 2, adding a
    // shift of 10 takes x = 1 to 22. A matrix that cannot be inverted puts cairo_ into its error
    // state.
    cairo_transform(cairo_, &matrix);
}

void CGContextRef::setFillColor(const CGColor& color)
{
    double rgba[4];
    drawingColor(color, rgba);
    cairo_set_source_rgba(cairo_, rgba[0], rgba[1], rgba[2], rgba[3]);
}

void CGContextRef::setBlendMode(CGBlendMode mode)
{
    cairo_set_operator(cairo_, cairoOperator(mode));
}

void CGContextRef::fill(CGRect rect)
{
    cairo_rectangle(cairo_, rect.x, rect.y, rect.width, rect.height);
    cairo_fill(cairo_);
}

void CGContextRef::fill(const CGPath& path)
{
    cairo_new_path(cairo_);
    for (const CGPath::Element& element : path.elements()) {
        const auto& p = element.points;
        switch (element.kind) {
        case CGPath::Element::moveTo:
            cairo_move_to(cairo_, p[0].x, p[0].y);
            break;
        case CGPath::Element::lineTo:
            cairo_line_to(cairo_, p[0].x, p[0].y);
            break;
        case CGPath::Element::quadCurveTo: {
            // Cairo has only cubic curves, so the quadratic is converted: each cubic control point
            // lies two thirds of the way from an end point to the quadratic's control point. From
            // (0,0) by (3,3) to (6,0) this gives (2,2) and (4,2). Without a current point the
            // curve starts at its control point.
            double x0 = p[0].x, y0 = p[0].y;
            if (cairo_has_current_point(cairo_))
                cairo_get_current_point(cairo_, &x0, &y0);
            cairo_curve_to(cairo_, x0 + 2.0 / 3 * (p[0].x - x0), y0 + 2.0 / 3 * (p[0].y - y0), p[1].x + 2.0 / 3 * (p[0].x - p[1].x),
                p[1].y + 2.0 / 3 * (p[0].y - p[1].y), p[1].x, p[1].y);
            break;
        }
        case CGPath::Element::curveTo:
            cairo_curve_to(cairo_, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            break;
        case CGPath::Element::closeSubpath:
            cairo_close_path(cairo_);
            break;
        }
    }
    // Under this rule an inner subpath cuts a hole when it runs the opposite way to the outer one.
    cairo_set_fill_rule(cairo_, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cairo_);
}

void CGContextRef::draw(const CGImage& image, CGRect rect)
{
    SurfacePointer source = sourceSurface(image);
    cairo_save(cairo_);
    // Images stand upright in the upward coordinates: their first row goes at the rectangle's top.
    cairo_translate(cairo_, rect.x, rect.y + rect.height);
    // For 50 rows in a rectangle at y = 10 of height 100, row 0 starts at 110, the scale is -2,
    // and the last row ends at 110 - 100 = 10.
    cairo_scale(cairo_, rect.width / image.width, -rect.height / image.height);
    // A source is tied to the matrix in force when it is set, so this must follow the translate
    // and scale.
    cairo_set_source_surface(cairo_, source.get(), 0, 0);
    // Repeats the edge pixels outward, so that smoothing at the border does not mix in
    // transparency.
    cairo_pattern_set_extend(cairo_get_source(cairo_), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cairo_), highInterpolation_ ? CAIRO_FILTER_BEST : CAIRO_FILTER_BILINEAR);
    cairo_rectangle(cairo_, 0, 0, image.width, image.height);
    cairo_fill(cairo_);
    cairo_restore(cairo_);
}

// Draws the image into a group, then paints that group through the mask: white shows it, black
// hides it, and gray lets part through. Image and mask may differ in size, since each is stretched
// to the rectangle by its own scale.
void CGContextRef::drawClipped(const CGImage& image, const CGImage& mask, CGRect rect)
{
    SurfacePointer coverage = maskSurface(mask);
    cairo_push_group(cairo_);
    draw(image, rect);
    // The group becomes the source before the transform below, which therefore places the mask and
    // leaves the image where it was drawn.
    cairo_pop_group_to_source(cairo_);
    cairo_save(cairo_);
    cairo_translate(cairo_, rect.x, rect.y + rect.height);
    cairo_scale(cairo_, rect.width / mask.width, -rect.height / mask.height);
    cairo_mask_surface(cairo_, coverage.get(), 0, 0);
    cairo_restore(cairo_);
}

// A bitmap drawing context in the gray or RGBA format, owning its pixels (all 0 when made).
// Drawing coordinates put the origin at the bottom left, y growing upward.
#pragma once

#include <memory>

#include "CGBlendMode.h"
#include "CGPath.h"
#include "KXImageColorSpace.h"
#include "QDColor.h"

struct CGImage;
typedef struct _cairo cairo_t;

class CGContextRef {
public:
    // Throw KXImageError::errorCreatingCGContext for sizes that are not positive or too large.
    static CGContextRef grayContext(long long width, long long height);
    static CGContextRef rgbaContext(long long width, long long height);

    CGContextRef(CGContextRef&&) noexcept;
    CGContextRef& operator=(CGContextRef&&) noexcept;
    ~CGContextRef();

    // The current contents; throws KXImageError::errorCreatingCGImage.
    CGImage image() const;

    int width() const { return width_; }
    int height() const { return height_; }
    KXImageColorSpace colorSpace() const { return colorSpace_; }

    void setHighInterpolation();
    void concatenate(double a, double b, double c, double d, double tx, double ty);
    void setFillColor(const CGColor& color);
    void setBlendMode(CGBlendMode mode);
    void fill(CGRect rect);
    void fill(const CGPath& path);
    // Stretches the whole image over the rectangle.
    void draw(const CGImage& image, CGRect rect);
    // Draws the image over the rectangle with the mask's gray levels as coverage.
    void drawClipped(const CGImage& image, const CGImage& mask, CGRect rect);

private:
    CGContextRef(KXImageColorSpace colorSpace, long long width, long long height);

    struct Surface;
    std::unique_ptr<Surface> surface_;
    cairo_t* cairo_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    KXImageColorSpace colorSpace_;
    bool highInterpolation_ = false;
};

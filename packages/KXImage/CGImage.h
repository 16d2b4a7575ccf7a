// A decoded bitmap image: gray (one byte a pixel), RGBA (premultiplied R, G, B, A bytes) or an
// image without a colour space (one coverage byte a pixel). Copies share their pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Bundle.h"
#include "CGBlendMode.h"
#include "CGContextRef.h"
#include "CGPath.h"
#include "KXImageColorSpace.h"
#include "QDColor.h"
#include "QDFoundation.h"

struct UIImage;

struct CGImage {
    int width = 0;
    int height = 0;
    std::optional<KXImageColorSpace> colorSpace;
    std::shared_ptr<const std::vector<std::uint8_t>> pixels;

    // Checks that the pixel bytes fit the size and kind.
    CGImage(int width, int height, std::optional<KXImageColorSpace> colorSpace, std::vector<std::uint8_t> pixels);

    int bytesPerPixel() const { return colorSpace == KXImageColorSpace::rgba ? 4 : 1; }
    // Components of the colour space: 1 gray, 3 RGB, 0 none.
    int colorSpaceComponents() const;

    CGContextRef context(std::optional<long long> width = std::nullopt, std::optional<long long> height = std::nullopt,
        std::optional<KXImageColorSpace> colorSpace = std::nullopt) const;
    CGImage alpha(const std::optional<CGImage>& mask) const;
    CGImage addBorder(long long border, const std::optional<CGColor>& color = std::nullopt) const;
    bool isEqualSize(const CGImage& other) const;
    bool isNotEqualSize(const CGImage& other) const;
    void assertEqualSize(const CGImage& other) const;
    static CGImage fill(const CGColor& color, long long width, long long height);
    static CGImage fill(const CGColor& color, double width, double height);
    CGImage fill(const CGColor& color, std::optional<CGBlendMode> blendMode) const;
    static CGImage fill(const CGPath& path, double gray);
    std::optional<CGImage> filter(const std::string& name) const;
    std::optional<CGImage> filter(const std::string& name, const std::map<std::string, double>& parameters) const;
    std::optional<CGImage> invert() const;
    std::optional<CGImage> saturation(double saturation) const;
    CGImage flipHorizontal(std::optional<KXImageColorSpace> colorSpace = std::nullopt) const;
    CGImage flipVertical(std::optional<KXImageColorSpace> colorSpace = std::nullopt) const;
    CGImage grayscale() const;
    CGImage scale(long long width, long long height) const;
    CGImage scale(double width, double height) const;
    CGImage scaleRGBA(long long width, long long height) const;
    CGImage scaleRGBA(double width, double height) const;
    std::optional<CGImage> trim(long long inset) const;

    // Decoding refuses sizes beyond KXImageLimits before any pixel memory is taken.
    static CGImage imagePNG(const Data& png);
    static CGImage imageJPEG(const Data& jpeg);
    static CGImage pngResource(const std::filesystem::path& url);
    static CGImage jpegResource(const std::filesystem::path& url);
    static CGImage pngResource(const std::string& path, const Bundle* bundle);
    static CGImage jpegResource(const std::string& path, const Bundle* bundle);
    static std::optional<CGImage> named(const std::string& name, const Bundle* bundle = nullptr);
    static std::optional<CGImage> path(const std::string& name, const Bundle* bundle = nullptr);
    std::optional<Data> png() const;
    Data pngData() const;
    UIImage uiImage() const;

    // The pixel at (x, y) from the top left as R, G, B, A (gray and coverage repeat their byte, alpha 255).
    std::vector<std::uint8_t> pixel(int x, int y) const;
};

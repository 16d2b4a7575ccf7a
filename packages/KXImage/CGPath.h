// A vector path in drawing coordinates (y grows upward), as the image package fills it.
#pragma once

#include <vector>

struct CGPoint {
    double x = 0, y = 0;
};

struct CGRect {
    double x = 0, y = 0, width = 0, height = 0;
};

class CGPath {
public:
    struct Element {
        enum Kind { moveTo,
            lineTo,
            quadCurveTo,
            curveTo,
            closeSubpath } kind;
        std::vector<CGPoint> points;
    };

    void move(CGPoint to);
    void addLine(CGPoint to);
    void addQuadCurve(CGPoint control, CGPoint to);
    void addCurve(CGPoint control1, CGPoint control2, CGPoint to);
    void closeSubpath();
    void addRect(CGRect rect);
    void addEllipse(CGRect rect);

    const std::vector<Element>& elements() const { return elements_; }
    // The box of every point, control points included; zero-sized when the path is empty.
    CGRect boundingBox() const;

private:
    std::vector<Element> elements_;
};

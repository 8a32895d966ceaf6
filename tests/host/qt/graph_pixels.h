#pragma once
// Reading a grabbed column graph back: the runs of the series colour (the
// columns) and the dark pixels that are not a column's (text and axes).
#include <QColor>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host/qt/graphview.h"

namespace graph_pixels {

inline bool isSeries(QRgb c) {
    QColor s = host::qt::graphSeriesColor(), p(c);
    return std::abs(p.red() - s.red()) + std::abs(p.green() - s.green()) + std::abs(p.blue() - s.blue()) < 40;
}

inline bool isInk(QRgb c) {
    return qGray(c) < 160 && !isSeries(c);
}

struct Column {
    int left, right, top, bottom;
    int center() const { return (left + right) / 2; }
    int height() const { return bottom - top + 1; }
};

// The runs of the series colour from left to right, each with its extent.
inline std::vector<Column> columnsIn(const QImage& img) {
    std::vector<Column> cols;
    bool in = false;
    for (int x = 0; x < img.width(); ++x) {
        int top = -1, bottom = -1;
        for (int y = 0; y < img.height(); ++y)
            if (isSeries(img.pixel(x, y))) {
                if (top < 0) top = y;
                bottom = y;
            }
        if (top >= 0 && !in) cols.push_back(Column{x, x, top, bottom});
        if (top >= 0) {
            Column& c = cols.back();
            c.right = x, c.top = std::min(c.top, top), c.bottom = std::max(c.bottom, bottom);
        }
        in = top >= 0;
    }
    return cols;
}

// Ink pixels within a rectangle of the image.
inline int inkIn(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), img.height() - 1); ++y)
        for (int x = std::max(r.left(), 0); x <= std::min(r.right(), img.width() - 1); ++x)
            if (isInk(img.pixel(x, y))) ++n;
    return n;
}

}  // namespace graph_pixels

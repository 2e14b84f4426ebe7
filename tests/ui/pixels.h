// Pixel counts that the drawing tests look at.
#pragma once

#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QImage>

namespace pelkam::testing {

// Pixels inside rc that are clearly red and not grey.
inline int RedPixels(const QImage& img, const QRect& rc) {
    int n = 0;
    for (int y = rc.top(); y <= rc.bottom(); ++y)
        for (int x = rc.left(); x <= rc.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++n;
        }
    return n;
}

}  // namespace pelkam::testing

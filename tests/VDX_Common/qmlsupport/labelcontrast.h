#pragma once

// How well a text drawn on a picture reads: the luminance contrast between
// its glyphs and what lies right around them, as the accessibility
// guidelines measure it (1:1 for none, 21:1 for black on white; 4.5:1 is the
// least for small text).

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vdxtest {

// The relative luminance of an sRGB colour.
inline double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double contrastRatio(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The text drawn in `ink` inside `box` of `image`: the mean luminance of its
// glyph pixels (those of the ink's colour) against the commonest colour of
// the box, its immediate background. A text whose background has its own
// colour cannot be told from it and reads 1; 0 when no pixel of the ink is
// there.
inline double labelContrast(const QImage &image, const QRect &box, const QColor &ink)
{
    auto inked = [&ink](const QColor &p) {
        return std::abs(p.red() - ink.red()) <= 10 && std::abs(p.green() - ink.green()) <= 10
               && std::abs(p.blue() - ink.blue()) <= 10;
    };
    double inkSum = 0;
    int inkPixels = 0;
    QHash<QRgb, int> colours;
    const QRect area = box & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (inked(p)) {
                inkSum += luminance(p);
                ++inkPixels;
            }
            ++colours[p.rgb() | 0xff000000u];
        }
    }
    if (inkPixels == 0)
        return 0;
    auto commonest = colours.constBegin();
    for (auto it = colours.constBegin(); it != colours.constEnd(); ++it)
        if (it.value() > commonest.value())
            commonest = it;
    const QColor background(commonest.key());
    if (inked(background))
        return 1;
    return contrastRatio(inkSum / inkPixels, luminance(background));
}

} // namespace vdxtest

#pragma once

// The contrast of a text with what lies behind it, by the relative-luminance formula that the
// usual floor for text (4.5:1) is given in.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

#include <cmath>

namespace TextContrast {

// The usual floor of a text's contrast with what lies behind it.
constexpr qreal kMinContrast = 4.5;

inline qreal relativeLuminance(const QColor& colour)
{
    const auto linear = [](qreal value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
        + 0.0722 * linear(colour.blueF());
}

inline qreal contrastRatio(const QColor& a, const QColor& b)
{
    const qreal la = relativeLuminance(a);
    const qreal lb = relativeLuminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// Within this of a colour, channel by channel, a pixel is drawn in that colour.
constexpr int kSameColour = 8;

// The colour most of the area shows: behind a text, what its glyphs stand on. Pixels drawn in
// the colour besides (a text's own, whose solid glyphs may outnumber each row of a gradient)
// are not counted; where nothing else is left, that colour is what the area shows.
inline QColor dominantColour(const QImage& image, const QRect& area, const QColor& besides = {})
{
    const auto isBesides = [&besides](QRgb pixel) {
        return besides.isValid() && qAbs(qRed(pixel) - besides.red()) <= kSameColour
            && qAbs(qGreen(pixel) - besides.green()) <= kSameColour
            && qAbs(qBlue(pixel) - besides.blue()) <= kSameColour;
    };
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (!isBesides(pixel))
                ++counts[pixel];
        }
    }
    if (counts.isEmpty() && besides.isValid())
        return besides;
    QRgb most = 0;
    int mostCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    }
    return QColor::fromRgb(most);
}

} // namespace TextContrast

// How far apart two colours stand for a reader: the contrast ratio of their
// relative luminances, (lighter + 0.05) / (darker + 0.05), from 1:1 to 21:1,
// as the accessibility guidelines for text and focus indicators measure it.
#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

inline double relativeLuminance(const QColor &colour)
{
    // The sRGB transfer function undone; its linear segment ends at 0.04045.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

inline double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

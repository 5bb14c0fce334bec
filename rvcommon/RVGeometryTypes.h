#pragma once

#include "rvcommon_global.h"

#include <QMetaType>
#include <QObject>
#include <QRectF>
#include <QString>

// An RGBA colour, components as doubles.
struct RVCOMMON_EXPORT RVRGBColor
{
    Q_GADGET
    Q_PROPERTY(double r MEMBER r)
    Q_PROPERTY(double g MEMBER g)
    Q_PROPERTY(double b MEMBER b)
    Q_PROPERTY(double a MEMBER a)

public:
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;
};

struct RVRectInsets
{
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
};

RVCOMMON_EXPORT RVRGBColor RVRGBColorMake(double r, double g, double b, double a);
// Component by component with Qt's fuzzy comparison (0 equals nothing but 0).
RVCOMMON_EXPORT bool RVRGBColorEqualsColor(const RVRGBColor& first, const RVRGBColor& second);
// "{r; g; b; a}", each as %g with six significant digits.
RVCOMMON_EXPORT QString RVStringFromRVRGBColor(const RVRGBColor& color);
// The first four ';'-separated numbers inside braces; 0 for each one missing or malformed.
RVCOMMON_EXPORT RVRGBColor RVRGBColorFromString(const QString& text);

RVCOMMON_EXPORT RVRectInsets RVRectInsetsMake(double top, double left, double bottom, double right);
RVCOMMON_EXPORT bool RVRectInsetsEqualsRectInsets(
    const RVRectInsets& first, const RVRectInsets& second);
// "{top; left; bottom; right}" with six decimals each.
RVCOMMON_EXPORT QString qStringFromRVRectInsets(const RVRectInsets& insets);
// All four zero unless four numbers are found after the opening brace.
RVCOMMON_EXPORT RVRectInsets RVRectInsetsFromString(const QString& text);

// Rectangles that only touch do not intersect.
RVCOMMON_EXPORT bool qRectFStrictlyIntersectsQRectF(const QRectF& first, const QRectF& second);

Q_DECLARE_METATYPE(RVRGBColor)

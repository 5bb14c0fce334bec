/*
 * Builds, compares, prints and parses colours and rectangle insets, and tests rectangles for
 * overlap. Both text forms are four numbers in braces separated by semicolons, but the parsers
 * differ: a colour keeps whatever components could be read, while insets are taken completely or
 * not at all.
 */
#include "RVGeometryTypes.h"

#include "RVStringUtils.h"

#include <QRegularExpression>
#include <QStringList>

RVRGBColor RVRGBColorMake(double r, double g, double b, double a)
{
    RVRGBColor color;
    color.r = r;
    color.g = g;
    color.b = b;
    color.a = a;
    return color;
}

bool RVRGBColorEqualsColor(const RVRGBColor& first, const RVRGBColor& second)
{
    // The tolerance is relative to the size of the values, so tiny differences around zero still
    // count as unequal.
    return qFuzzyCompare(first.r, second.r) && qFuzzyCompare(first.g, second.g)
        && qFuzzyCompare(first.b, second.b) && qFuzzyCompare(first.a, second.a);
}

QString RVStringFromRVRGBColor(const RVRGBColor& color)
{
    return QStringLiteral("{%1; %2; %3; %4}")
        .arg(QString::number(color.r, 'g', 6), QString::number(color.g, 'g', 6),
            QString::number(color.b, 'g', 6), QString::number(color.a, 'g', 6));
}

RVRGBColor RVRGBColorFromString(const QString& text)
{
    RVRGBColor color;
    if (text.isEmpty())
        return color;
    // The group accepts anything but '<' and is greedy, so it runs to the last closing brace it
    // can reach. Text without braces passes unchanged and is still split into numbers.
    static const QRegularExpression braces(QStringLiteral("\\{([^<]*)\\}"));
    QString inner = text;
    inner.replace(braces, QStringLiteral("\\1"));
    // Empty parts are dropped before counting, so the numbers after them move up a place.
    const QStringList parts = inner.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Same order as the printed form, so part 0 is red and part 3 alpha.
    double* const components[] = {&color.r, &color.g, &color.b, &color.a};
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        *components[i] = parts.at(i).toDouble();
    return color;
}

RVRectInsets RVRectInsetsMake(double top, double left, double bottom, double right)
{
    RVRectInsets insets;
    insets.top = top;
    insets.left = left;
    insets.bottom = bottom;
    insets.right = right;
    return insets;
}

bool RVRectInsetsEqualsRectInsets(const RVRectInsets& first, const RVRectInsets& second)
{
    return qFuzzyCompare(first.top, second.top) && qFuzzyCompare(first.left, second.left)
        && qFuzzyCompare(first.bottom, second.bottom) && qFuzzyCompare(first.right, second.right);
}

QString qStringFromRVRectInsets(const RVRectInsets& insets)
{
    return QString::asprintf(
        "{%f; %f; %f; %f}", insets.top, insets.left, insets.bottom, insets.right);
}

RVRectInsets RVRectInsetsFromString(const QString& text)
{
    RVRectInsets insets;
    if (text.isEmpty())
        return insets;
    // Collected apart from the result, so a failure at a later number returns zeros and not a
    // half-filled value.
    double values[4] = {0, 0, 0, 0};
    int position = 1; // after the opening brace
    for (double& value : values) {
        int end = 0;
        if (!RVStringUtils::scanDouble(text, position, &value, &end))
            return insets;
        // Each scan resumes where the previous one ended.
        position = end;
    }
    return RVRectInsetsMake(values[0], values[1], values[2], values[3]);
}

bool qRectFStrictlyIntersectsQRectF(const QRectF& first, const QRectF& second)
{
    // Spans 0 to 10 and 10 to 15 only touch, since 10 < 10 is false. Sizes are used as they stand,
    // and a zero-width rectangle strictly inside the other counts as intersecting.
    return first.x() < second.x() + second.width() && second.x() < first.x() + first.width()
        && first.y() < second.y() + second.height() && second.y() < first.y() + first.height();
}

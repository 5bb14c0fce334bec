/*
 * Holds the setters, text output and comparison of a two-part name. All setters go through one
 * helper that writes only on a difference, and none of them notifies anyone. The text functions
 * build their result afresh from the fields on every call.
 */
#include "RVMultiPartName.h"

namespace {

template<typename T>
void assignIfChanged(T& field, const T& value)
{
    if (field != value)
        field = value;
}

// Brings its own leading space, so the unmarked case adds nothing to the description.
QString multipleMark(bool multiple)
{
    return multiple ? QStringLiteral(" (mult.)") : QString();
}

} // namespace

void RVMultiPartName::setFirstText(const QString& text)
{
    assignIfChanged(m_firstText, text);
}

void RVMultiPartName::setSecondText(const QString& text)
{
    assignIfChanged(m_secondText, text);
}

void RVMultiPartName::setDescriptor(const QString& descriptor)
{
    assignIfChanged(m_descriptor, descriptor);
}

void RVMultiPartName::setFirstMultiple(bool multiple)
{
    assignIfChanged(m_firstMultiple, multiple);
}

void RVMultiPartName::setSecondMultiple(bool multiple)
{
    assignIfChanged(m_secondMultiple, multiple);
}

void RVMultiPartName::setFirstLevel(int level)
{
    assignIfChanged(m_firstLevel, level);
}

void RVMultiPartName::setSecondLevel(int level)
{
    assignIfChanged(m_secondLevel, level);
}

void RVMultiPartName::setError(bool error)
{
    assignIfChanged(m_error, error);
}

void RVMultiPartName::setBridged(CorvanConstants::RVBOOL bridged)
{
    assignIfChanged(m_bridged, bridged);
}

QString RVMultiPartName::getTooltipText(const QString& separator) const
{
    // When both texts are empty this returns the empty second one, so the separator never appears
    // alone.
    if (m_firstText.isEmpty())
        return m_secondText;
    if (m_secondText.isEmpty())
        return m_firstText;
    return m_firstText + separator + m_secondText;
}

// Descriptor "Input", a multiple first text "A" and second text "B" give "Input: A (mult.) / B".
// Empty texts keep the punctuation around them.
QString RVMultiPartName::getDescription() const
{
    // One multi-argument pass: a '%' inside a text is not expanded again.
    return QStringLiteral("%1: %2%3 / %4%5")
        .arg(m_descriptor, m_firstText, multipleMark(m_firstMultiple), m_secondText,
            multipleMark(m_secondMultiple));
}

// Two names that differ only in a level or in bridged compare equal, so a caller that uses this
// test to detect changes does not notice those fields.
bool RVMultiPartName::operator==(const RVMultiPartName& other) const
{
    return m_firstMultiple == other.m_firstMultiple && m_secondMultiple == other.m_secondMultiple
        && m_descriptor == other.m_descriptor && m_firstText == other.m_firstText
        && m_secondText == other.m_secondText && m_error == other.m_error;
}

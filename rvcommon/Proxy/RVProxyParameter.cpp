/*
 * Holds the four values of one parameter and keeps them consistent with each other and with
 * listeners. Writes go through storeValidated, and change signals follow the stores. Setting the
 * expected value also sets the actual one unless the parameter is expecting; when that flag drops,
 * setExpecting decides whether the actual, initial or expected value wins. The descriptors supply
 * the default value through onUpdateDescrs, and the variant record also supplies the transformer
 * name and the range for the conversions. Statistics are sampled from the actual value only when
 * updateStatistics is called.
 */
#include "RVProxyParameter.h"

#include "RVProxy.h"

#include <QMetaType>

#include <cmath>
#include <limits>

using namespace RVProxyParamConstants;
using namespace RVTransformConstants;

RVProxyParameter::RVProxyParameter(
    RVFamilyUtils::RVDeviceFamily family, RVProxyParamName name, QObject* qparent)
    : RVProxyMember(family, name, nullptr, 0, qparent)
{
    registerMetaType();
}

// parent is dereferenced while the base is being built, so it must not be null.
RVProxyParameter::RVProxyParameter(RVProxyParamName name, RVProxy* parent)
    : RVProxyMember(parent->getFamily(), name, parent, 0, parent)
{
    registerMetaType();
}

RVProxyParameter::RVProxyParameter(const RVProxyParameter& other, QObject* qparent)
    : RVProxyMember(other, qparent),
      m_defaultValue(other.m_defaultValue),
      m_initialValue(other.m_initialValue),
      m_expectedValue(other.m_expectedValue),
      m_actualValue(other.m_actualValue)
{
    registerMetaType();
}

RVProxyParameter::~RVProxyParameter()
{
    // The record belongs to this object and exists only after a first numeric sample; releasing
    // null does nothing.
    RVProxyParamStats::RVProxyParamStatisticsRelease(m_statistics);
}

void RVProxyParameter::registerMetaType()
{
    // The static initialiser runs once, when the first parameter is built, and later constructions
    // skip it.
    static const int id = qRegisterMetaType<RVProxyParameter*>("RVProxyParameter*");
    Q_UNUSED(id)
}

RVProxyParameter& RVProxyParameter::operator=(const RVProxyParameter& other)
{
    if (&other != this)
        copyFrom(other);
    return *this;
}

QVariant RVProxyParameter::toVariant() const
{
    return m_expectedValue.value;
}

QString RVProxyParameter::getDescription() const
{
    QString state;
    // A differing actual value takes precedence over the expecting mark, giving for example "key=7
    // (act. 5)".
    if (!m_actualValue.value.isNull() && m_actualValue != m_expectedValue)
        state = QStringLiteral(" (act. %1)").arg(m_actualValue.value.toString());
    else if (m_expecting)
        state = QStringLiteral(" (exp.)");
    // One arg call fills all three places, so a value text that itself contains "%3" is not taken
    // for a placeholder.
    return QStringLiteral("%1=%2%3").arg(
        *RVProxyParamKeyFromName(m_name), m_expectedValue.value.toString(), state);
}

RVProxyParameter* RVProxyParameter::clone(QObject* parent) const
{
    return new RVProxyParameter(*this, parent);
}

QVariant RVProxyParameter::toVariantForScope(RVProxyParamScopes scopes, RVHandlerType handlerType,
    RVApplyingTypes applyingTypes, RVProxyValueType valueType) const
{
    Q_UNUSED(scopes)
    Q_UNUSED(handlerType)
    Q_UNUSED(applyingTypes)
    return getValueForType(valueType).value;
}

QStringList RVProxyParameter::getDescriptionsIndented(int indent) const
{
    Q_UNUSED(indent)
    return QStringList {getDescription()};
}

bool RVProxyParameter::operator==(const RVProxyParameter& other) const
{
    return RVProxyMember::operator==(other) && m_initialValue.value == other.m_initialValue.value
        && m_expectedValue.value == other.m_expectedValue.value
        && m_actualValue.value == other.m_actualValue.value;
}

void RVProxyParameter::copyFrom(const RVProxyParameter& other)
{
    if (&other == this)
        return;
    RVProxyMember::copyFrom(other);
    // Each signal goes out before the later slots are copied, so a listener to this one can still
    // see the old expected value. The slots are copied independently: unlike setValueForType, a
    // new expected value does not carry over to the actual one.
    if (m_defaultValue != other.m_defaultValue) {
        storeValidated(m_defaultValue, other.m_defaultValue);
        emit defaultValueChanged(this);
    }
    if (m_initialValue != other.m_initialValue) {
        storeValidated(m_initialValue, other.m_initialValue);
        emit initialValueChanged(this);
    }
    if (m_actualValue != other.m_actualValue) {
        storeValidated(m_actualValue, other.m_actualValue);
        emit actualValueChanged(this);
    }
    if (m_expectedValue != other.m_expectedValue) {
        storeValidated(m_expectedValue, other.m_expectedValue);
        emit expectedValueChanged(this);
    }
}

void RVProxyParameter::copyFrom(const RVProxyParameter* other)
{
    if (!other) {
        qWarning("%s, %s: Pointer for copy is NULL.", metaObject()->className(), "copyFrom");
        return;
    }
    copyFrom(*other);
}

const RVRawValue& RVProxyParameter::getValueForType(RVProxyValueType type) const
{
    switch (type) {
    case RVProxyValueTypeActual:
        return m_actualValue;
    case RVProxyValueTypeExpected:
        return m_expectedValue;
    case RVProxyValueTypeInitial:
        // Without an initial value of its own the parameter reports the expected one.
        return m_initialValue == RVRawValue::kRVNullRawValue ? m_expectedValue : m_initialValue;
    default:
        return m_defaultValue;
    }
}

RVRawValue& RVProxyParameter::getValueForType(RVProxyValueType type)
{
    // While no initial value is stored, the reference returned for the initial type is the
    // expected slot, so a write through it changes the expected value.
    return const_cast<RVRawValue&>(
        static_cast<const RVProxyParameter*>(this)->getValueForType(type));
}

void RVProxyParameter::storeValidated(RVRawValue& slot, const RVRawValue& value)
{
    slot = value;
    slot.validateValue();
}

void RVProxyParameter::setValueForType(const RVRawValue& value, RVProxyValueType type)
{
    // A copy first: value may be one of this parameter's own slots.
    const RVRawValue stored = value.value.isNull() ? m_defaultValue : value;
    switch (type) {
    case RVProxyValueTypeExpected:
        storeValidated(m_expectedValue, stored);
        // Both slots are stored before either signal, so a listener to actualValueChanged already
        // finds the matching expected value.
        if (!m_expecting) {
            storeValidated(m_actualValue, stored);
            emit actualValueChanged(this);
        }
        emit expectedValueChanged(this);
        break;
    case RVProxyValueTypeActual:
        storeValidated(m_actualValue, stored);
        emit actualValueChanged(this);
        break;
    case RVProxyValueTypeInitial:
        storeValidated(m_initialValue, stored);
        break;
    // The default cannot be set here; it comes from the descriptors or from copyFrom.
    default:
        break;
    }
}

void RVProxyParameter::setExpecting(bool expecting)
{
    if (expecting == m_expecting)
        return;
    // Must change before the values do: setValueForType reads the flag, and only with it cleared
    // does an expected value reach the actual slot too.
    m_expecting = expecting;
    if (expecting)
        return;
    // A valid actual value wins: with expected 7 and actual 5, both end as 5.
    if (m_valid && m_actualValue.value.isValid()) {
        setValueForType(RVRawValue(m_actualValue), RVProxyValueTypeExpected);
    } else if (m_initialValue.value.isValid()) {
        // Copied out first because the next line empties the slot. The saved value then becomes
        // both expected and actual.
        const RVRawValue saved = m_initialValue;
        storeValidated(m_initialValue, RVRawValue::kRVNullRawValue);
        m_valid = true;
        setValueForType(saved, RVProxyValueTypeExpected);
        emit initialValueChanged(this);
    } else {
        // With neither a usable actual nor an initial value, the expected one is taken as reached.
        setValueForType(RVRawValue(m_expectedValue), RVProxyValueTypeActual);
    }
}

void RVProxyParameter::setValid(bool valid)
{
    m_valid = valid;
}

RVTransformer* RVProxyParameter::getTransformer() const
{
    // The QPointer turns null when the transformer object is deleted, which leads to a new lookup
    // here.
    if (m_transformer.isNull()) {
        m_transformer = RVTransformer::transformerNamed(
            m_variantDescr ? m_variantDescr->transformName : RVTransformIdentity);
    }
    return m_transformer.data();
}

float RVProxyParameter::getExpectedFloatValue() const
{
    RVTransformer* transformer = getTransformer();
    // A value that does not convert to an int counts as 0.
    const float internal = static_cast<float>(m_expectedValue.value.toInt());
    return transformer ? transformer->getFloatFromInternal(internal, false) : internal;
}

double RVProxyParameter::getExpectedNormalValue(double fallback) const
{
    if (!m_variantDescr)
        return fallback;
    const quint32 min = static_cast<quint32>(m_variantDescr->minimum);
    // Unsigned, so a span wider than int does not overflow. With a range of 10 to 30, the value 15
    // gives 5 / 20 = 0.25; the result is not clamped, so 40 gives 1.5.
    const quint32 range = static_cast<quint32>(m_variantDescr->maximum) - min;
    if (range == 0)
        return 0.0;
    return (m_expectedValue.value.toDouble() - static_cast<double>(min))
        / static_cast<double>(range);
}

int RVProxyParameter::intFromNormalValue(double normal, int fallback) const
{
    if (!m_variantDescr)
        return fallback;
    const quint32 min = static_cast<quint32>(m_variantDescr->minimum);
    const quint32 range = static_cast<quint32>(m_variantDescr->maximum) - min;
    // The reverse mapping: over 10 to 30, 0.25 gives 15 and 0.99 gives 29.8, cut to 29. normal is
    // not limited to 0 to 1.
    const double value = std::trunc(normal * static_cast<double>(range) + static_cast<double>(min));
    // Kept within int: a value outside it has no int form to truncate to.
    if (!(value >= static_cast<double>(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (value > static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

void RVProxyParameter::updateStatistics()
{
    bool ok = false;
    const int value = m_actualValue.value.toInt(&ok);
    // An actual value without an int form leaves the statistics as they were.
    if (!ok)
        return;
    if (m_statistics)
        RVProxyParamStats::RVProxyParamStatisticsUpdate(m_statistics, value);
    else
        m_statistics = RVProxyParamStats::RVProxyParamStatisticsCreate(value);
}

RVProxyParamStatistics* RVProxyParameter::getAndResetStatistics(RVProxyParamStatistics* out)
{
    // The returned pointer is still this object's record, so the caller must not release it.
    // Before the first sample it is null, and out receives the empty record.
    return RVProxyParamStats::RVProxyParamStatisticsGetAndReset(m_statistics, out);
}

void RVProxyParameter::logProxyMember() const { }

void RVProxyParameter::onUpdateDescrs()
{
    // Comes first because the slots below are filled from the new default.
    storeValidated(m_defaultValue,
        RVRawValue::valueFromParamDescrAndVariantDescr(m_paramDescr, m_variantDescr));
    emit defaultValueChanged(this);
    // Only a parameter without an expected value takes the default, so values already set outlive
    // a change of descriptors. The slots are written directly, so the actual one is filled even
    // while expecting.
    if (m_expectedValue.value.isNull()) {
        storeValidated(m_expectedValue, m_defaultValue);
        storeValidated(m_actualValue, m_defaultValue);
        emit expectedValueChanged(this);
        emit actualValueChanged(this);
    }
}

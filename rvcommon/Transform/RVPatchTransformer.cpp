/*
 * Reads a device value as a bit mask in which each bit stands for a channel, and lists the names
 * of the channels whose bits are set. Family, proxy type and channel count are given to a
 * constructor directly or come from an option hash through applyOptions, which derives the count.
 * The text methods all end in getStringFromInternal, which makes the mask and picks the kind of
 * name by proxy type. Copies duplicate the private, while moves exchange fields.
 */
#include "RVPatchTransformer.h"

#include "RVBitUtils.h"
#include "RVIDUtils.h"
#include "RVPatchTransformer_p.h"
#include "RVProxyNames.h"

#include <cmath>

using namespace RVFamilyUtils;
using namespace RVProxyParamConstants;

RVPatchTransformerPrivate::~RVPatchTransformerPrivate() = default;

void RVPatchTransformerPrivate::applyOptions(const QHash<QString, QVariant>& options)
{
    family = RVDeviceFamilyFromString(
        options.value(QStringLiteral("family"), QStringLiteral("tarvo")).toString());
    const QString type
        = options.value(QStringLiteral("proxyType"), QStringLiteral("input")).toString();
    proxyType
        = static_cast<RVProxyType>(RVIndexOfString(type, kRVProxyTypeKeys, kRVProxyTypeCount, 0));
    // Needs the family and the type set above. The count follows from them alone, so an option
    // hash cannot set it.
    channelCount = static_cast<int>(proxyType == RVProxyTypePreproc
            ? RVProxyNames::RVPreprocNumberForFamily(family)
            : RVProxyNames::RVInputNumberForFamily(family));
}

namespace {

RVPatchTransformerPrivate* newPatchPrivate(RVDeviceFamily family, int count, RVProxyType type)
{
    auto* d = new RVPatchTransformerPrivate;
    d->family = family;
    d->channelCount = count;
    d->proxyType = type;
    return d;
}

RVPatchTransformerPrivate* newPatchPrivate(const QHash<QString, QVariant>& options)
{
    auto* d = new RVPatchTransformerPrivate;
    d->applyOptions(options);
    return d;
}

// The low 32 bits of the value truncated toward zero.
quint32 maskFromValue(float value)
{
    // Casting NaN, an infinity or a value beyond the range of qint64 is undefined, so these give
    // an empty mask. The bound lies just below 2^63, about 9.22e18.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18f)
        return 0;
    // Going through a 64-bit integer keeps the low bits of negative values and of those above 32
    // bits: 5.9 becomes 5, bits 0 and 2, and -1 sets all 32 bits.
    return static_cast<quint32>(static_cast<qint64>(value));
}

} // namespace

RVPatchTransformer::RVPatchTransformer()
    : RVTransformer(*new RVPatchTransformerPrivate, nullptr) { }

// The count is taken as given, not derived from the family as in applyOptions;
// getStringFromInternal uses at most 32 of it.
RVPatchTransformer::RVPatchTransformer(
    RVDeviceFamily family, int channelCount, RVProxyType proxyType, QObject* parent)
    : RVTransformer(*newPatchPrivate(family, channelCount, proxyType), parent)
{
}

RVPatchTransformer::RVPatchTransformer(const QHash<QString, QVariant>& options, QObject* parent)
    : RVTransformer(*newPatchPrivate(options), parent)
{
}

RVPatchTransformer::RVPatchTransformer(QHash<QString, QVariant>&& options, QObject* parent)
    : RVTransformer(*newPatchPrivate(options), parent)
{
}

RVPatchTransformer::RVPatchTransformer(RVPatchTransformerPrivate& dd, QObject* parent)
    : RVTransformer(dd, parent)
{
}

RVPatchTransformer::RVPatchTransformer(const RVPatchTransformer& other, QObject* parent)
    : RVTransformer(
        *new RVPatchTransformerPrivate(*other.d_func()), parent ? parent : other.parent())
{
}

RVPatchTransformer::RVPatchTransformer(RVPatchTransformer&& other, QObject* parent)
    : RVTransformer(*new RVPatchTransformerPrivate, parent)
{
    RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
}

RVPatchTransformer::~RVPatchTransformer() = default;

RVPatchTransformer& RVPatchTransformer::operator=(const RVPatchTransformer& other)
{
    if (!(*this == other))
        *d_func() = *other.d_func();
    return *this;
}

RVPatchTransformer& RVPatchTransformer::operator=(RVPatchTransformer&& other)
{
    if (!(*this == other))
        RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
    return *this;
}

bool RVPatchTransformer::operator==(const RVPatchTransformer& other) const
{
    Q_D(const RVPatchTransformer);
    const RVPatchTransformerPrivate* o = other.d_func();
    return RVTransformer::operator==(other) && d->family == o->family
        && d->proxyType == o->proxyType && d->channelCount == o->channelCount;
}

RVPatchTransformer* RVPatchTransformer::clone(QObject* parent) const
{
    return new RVPatchTransformer(*this, parent);
}

void RVPatchTransformer::setOptions(const QHash<QString, QVariant>& options)
{
    d_func()->applyOptions(options);
}

// The display value is itself taken as the mask, so no conversion comes before the lookup.
QString RVPatchTransformer::getStringFromFloat(float p_floatValue)
{
    return getStringFromInternal(p_floatValue, false, false);
}

QString RVPatchTransformer::getStringFromFloat(
    float p_floatValue, bool p_displaySign, bool p_displayUnit)
{
    return getStringFromInternal(p_floatValue, p_displaySign, p_displayUnit);
}

// With 8 channels the value 5 has bits 0 and 2 set and gives two names, lowest bit first; with 2
// channels bit 2 is not looked at. A mask without set bits, or a count of 0 or less, gives an
// empty text.
QString RVPatchTransformer::getStringFromInternal(
    float p_intValue, bool p_displaySign, bool p_displayUnit)
{
    Q_UNUSED(p_displaySign)
    Q_UNUSED(p_displayUnit)
    Q_D(const RVPatchTransformer);
    const quint32 mask = maskFromValue(p_intValue);
    // A mask has 32 bits.
    const int count = qMin(d->channelCount, 32);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        if (!RVBitAtIndex(mask, static_cast<uint>(i)))
            continue;
        // The name lookups take an ID, not a bit index.
        const int id = RVIDFromIndex(static_cast<unsigned>(i));
        // A type other than input takes the preproc names.
        names << (d->proxyType == RVProxyTypeInput
                ? RVProxyNames::RVShorterNameForInputID(id, d->family)
                : RVProxyNames::RVShortNameForPreprocID(id, d->family));
    }
    return names.join(QStringLiteral(", "));
}

RVFamilyUtils::RVDeviceFamily RVPatchTransformer::getFamily() const
{
    return d_func()->family;
}

int RVPatchTransformer::getChannelCount() const
{
    return d_func()->channelCount;
}

RVProxyType RVPatchTransformer::getProxyType() const
{
    return d_func()->proxyType;
}

/*
 * Turns ids, id lists and bit masks of channels, inputs, pre-processing channels and EQ bands into
 * display text, and finds the labels of parameters. The name of a single object depends on the
 * device family. For a mask, the highest set bit is found first, then the bits are walked upwards
 * and the single names joined; the counts that limit the search come from the variant records
 * through countOfContainerNamed. Channel masks of Zrq take a path of their own, which merges the
 * left and right main channels. Parameter labels are tried from the most specific key to the plain
 * one.
 */
#include "RVProxyNames.h"

#include "CorvanConstants.h"
#include "RVBitUtils.h"
#include "RVIDUtils.h"
#include "RVInfoNames.h"
#include "RVProxyParamVariantDescr.h"

#include <QtDebug>

using namespace RVFamilyUtils;
using namespace RVProxyParamConstants;

namespace {

const QString kLocalizableTable = QStringLiteral("RVLocalizable");
// Mask bits of the Zrq channels with ids 1, 2 and 3. The sub channel lies between the two main
// ones, so a walk in bit order could not put the mains side by side.
constexpr int kZrqMainLeftBit = 0x1;
constexpr int kZrqSubBit = 0x2;
constexpr int kZrqMainRightBit = 0x4;
// Counts are capped to this before a bit search, because a mask has no bits for objects beyond the
// 32nd.
constexpr unsigned kMaskWidth = 32;

QString localized(const QString& key)
{
    return CorvanConstants::qLocalizedString(key, kLocalizableTable, QString());
}

QString infoName(const QString& key)
{
    return CorvanConstants::qLocalizedStringFromTable(
        key, &InfoNames::k_RVInfoNamesHash, nullptr, -1);
}

QString emptyText()
{
    return QString(QLatin1String(""));
}

bool letteredInputs(RVDeviceFamily family)
{
    return family == RVFamilyTarvo || family == RVFamilyDedazir2;
}

// The lower bound is needed because 0 would pass the upper one. Without a Zrq record the count is
// 0 and no id qualifies.
bool isZrqChannel(int id)
{
    return id > 0
        && static_cast<unsigned>(id) <= RVProxyNames::RVChannelNumberForFamily(RVFamilyZrq);
}

using NameForID = QString (*)(int, RVDeviceFamily);

// The first set bit by its long or short name, the others by their short names.
QString listOfIDs(unsigned mask, int last, RVDeviceFamily family, bool isLong, NameForID longName,
    NameForID shortName, bool* everyBitSet)
{
    QString result = emptyText();
    bool first = true;
    *everyBitSet = true;
    // last must be the index of a set bit, since " & " is written only when the loop gets there.
    // Mask 0b1011 with last 3 gives "Ch.1, 2 & 4" for numbered channels in the long form. The
    // clear bit 2 turns everyBitSet off; bits above last have no say in it.
    for (int index = 0; index <= last; ++index) {
        if (!RVBitAtIndex(mask, static_cast<uint>(index))) {
            *everyBitSet = false;
            continue;
        }
        const int id = RVIDFromIndex(static_cast<unsigned>(index));
        if (first) {
            result = isLong ? longName(id, family) : shortName(id, family);
            first = false;
        } else {
            result += (index == last ? QStringLiteral(" & ") : QStringLiteral(", "))
                + shortName(id, family);
        }
    }
    return result;
}

QString maskOfCountedKind(unsigned mask, unsigned count, RVDeviceFamily family, bool isLong,
    NameForID longName, NameForID shortName)
{
    const int last = RVBitIndexOfGreatestBitSet(mask, qMin(count, kMaskWidth));
    // A negative index means that no bit was found. A count of 0 gives no names either, whereas
    // RVNameForChannelMask still lists the bits when its count is 0.
    if (count == 0 || last < 0)
        return emptyText();
    // Filled in by listOfIDs but not used: these kinds have no short text for "all", so a full
    // mask is listed name by name.
    bool everyBitSet = false;
    return listOfIDs(mask, last, family, isLong, longName, shortName, &everyBitSet);
}

// Builds the main part first and then adds the sub channel. In the short form 0x5 gives "Mn.L &
// R", 0x3 gives "Mn.L & Sub" and 0x2 gives "Sub". Bits above the third are ignored.
QString zrqChannelMask(unsigned mask, bool isLong)
{
    QString main = emptyText();
    bool pair = false;
    if ((mask & kZrqMainLeftBit) && (mask & kZrqMainRightBit)) {
        main = isLong ? localized(QStringLiteral("CH_ZRQ_1+3")) : QStringLiteral("Mn.L & R");
        pair = true;
    } else if (mask & kZrqMainLeftBit) {
        main = isLong ? localized(QStringLiteral("CH_ZRQ_1")) : QStringLiteral("Mn.L");
    } else if (mask & kZrqMainRightBit) {
        main = isLong ? localized(QStringLiteral("CH_ZRQ_3")) : QStringLiteral("Mn.R");
    }
    if (!(mask & kZrqSubBit))
        return main;
    const QString sub = isLong ? localized(QStringLiteral("CH_ZRQ_2")) : QStringLiteral("Sub");
    if (main.isEmpty())
        return sub;
    // The merged pair already contains an "&", so the sub channel follows a comma: 0x7 gives "Mn.L
    // & R, Sub".
    return (pair ? QStringLiteral("%1, %2") : QStringLiteral("%1 & %2")).arg(main, sub);
}

// Common part of the id list functions; oneName and maskName have to belong to the same kind of
// object.
QString nameForIDs(const QList<int>& ids, RVDeviceFamily family, bool isLong, NameForID oneName,
    QString (*maskName)(unsigned, RVDeviceFamily, bool))
{
    if (ids.isEmpty())
        return QString();
    // isLong is not consulted for a single id; it takes effect only on the way through the mask.
    if (ids.size() == 1)
        return oneName(ids.first(), family);
    // A mask keeps neither order nor repeats, so the ids 3, 1, 3 are named like 1, 3.
    return maskName(RVMaskFromIDs(ids), family, isLong);
}

} // namespace

namespace RVProxyNames {

unsigned countOfContainerNamed(RVProxyParamName name, RVProxyType type, RVDeviceFamily family)
{
    if (family == RVFamilyUnknown)
        return 0;
    const RVProxyParamVariantDescr* descr
        = RVProxyParamVariantDescrForName(name, type, family, RVCardTypes(QFlag(255)), 0);
    if (!descr) {
        qInfo("%s, %s: no param variant description.", "RVProxy", "countOfContainerNamed");
        return 0;
    }
    // The same default integer tells a container how many children to create, so names and tree
    // agree on the count.
    return static_cast<unsigned>(descr->defaultInt);
}

unsigned RVChannelNumberForFamily(RVDeviceFamily family)
{
    return countOfContainerNamed(RVPPChannels, RVProxyTypeDevice, family);
}

unsigned RVInputNumberForFamily(RVDeviceFamily family)
{
    return countOfContainerNamed(RVPPInputs, RVProxyTypeDevice, family);
}

unsigned RVPreprocNumberForFamily(RVDeviceFamily family)
{
    return countOfContainerNamed(RVPPPrepros, RVProxyTypeDevice, family);
}

// The bands are looked up under the channel's EQ, the other three kinds under the device; with the
// wrong proxy type the record would not be the one meant.
unsigned RVEQBandNumberForFamily(RVDeviceFamily family)
{
    return countOfContainerNamed(RVPPBands, RVProxyTypeChannelEQ, family);
}

QString RVNameForChannelID(int id, RVDeviceFamily family)
{
    if (id == 0)
        return QString();
    // A Zrq id above the family's channel count has no localised key here and falls through to the
    // numbered form, so with three channels id 4 gives "Ch.4".
    if (family == RVFamilyZrq && isZrqChannel(id))
        return localized(QStringLiteral("CH_ZRQ_%1").arg(id));
    return QStringLiteral("Ch.%1").arg(id);
}

// Zrq channels use the same localised key as in the long form; only numbered channels get shorter,
// from "Ch.2" to "2". The fixed short texts such as "Mn.L" appear only in Zrq masks.
QString RVShortNameForChannelID(int id, RVDeviceFamily family)
{
    if (id == 0)
        return QString();
    if (family == RVFamilyZrq && isZrqChannel(id))
        return localized(QStringLiteral("CH_ZRQ_%1").arg(id));
    return QString::number(id);
}

// Zrq names its first two by side; other ids are numbered, so 3 gives "Pr.3" on every family.
QString RVNameForPreprocID(int id, RVDeviceFamily family)
{
    if (family == RVFamilyZrq && id == 1)
        return QStringLiteral("L");
    if (family == RVFamilyZrq && id == 2)
        return QStringLiteral("R");
    return QStringLiteral("Pr.%1").arg(id);
}

QString RVShortNameForPreprocID(int id, RVDeviceFamily family)
{
    if (family == RVFamilyZrq && id == 1)
        return QStringLiteral("L");
    if (family == RVFamilyZrq && id == 2)
        return QStringLiteral("R");
    return QString::number(id);
}

QString RVNameForInputID(int id, RVDeviceFamily family)
{
    if (family == RVFamilyZrq)
        return RVShortNameForZRQInputID(id);
    // 64 is the code before "A", so id 1 gives "In.A" and id 2 "In.B". Letters come out only for
    // ids 1 to 26.
    if (letteredInputs(family))
        return QStringLiteral("In.%1").arg(QChar(64 + id));
    return QStringLiteral("In.%1").arg(id);
}

QString RVShortNameForInputID(int id, RVDeviceFamily family)
{
    if (family == RVFamilyZrq)
        return RVShortNameForZRQInputID(id);
    if (letteredInputs(family))
        return QString(QChar(64 + id));
    return QString::number(id);
}

// Only Zrq has a third, still shorter form; the other families repeat their short name.
QString RVShorterNameForInputID(int id, RVDeviceFamily family)
{
    if (family == RVFamilyZrq)
        return RVShorterNameForZRQInputID(id);
    return RVShortNameForInputID(id, family);
}

// The family is accepted but unused, so that the function fits the NameForID signature that
// listOfIDs calls.
QString RVNameForBandID(int id, RVDeviceFamily /*family*/)
{
    if (id == 0)
        return QString();
    return QStringLiteral("Band %1").arg(id);
}

QString RVShortNameForBandID(int id, RVDeviceFamily /*family*/)
{
    if (id == 0)
        return QString();
    return QString::number(id);
}

// RVNameForInputID does not lead here, even for Zrq; these full texts are reached only by a direct
// call.
QString RVNameForZRQInputID(int id)
{
    switch (id) {
    case 1:
        return QStringLiteral("Analog L");
    case 2:
        return QStringLiteral("Analog R");
    case 3:
        return QStringLiteral("AES/EBU L");
    case 4:
        return QStringLiteral("AES/EBU R");
    case 5:
        return QStringLiteral("Digital L");
    case 6:
        return QStringLiteral("Digital R");
    default:
        return QString::number(id);
    }
}

QString RVShortNameForZRQInputID(int id)
{
    switch (id) {
    case 1:
        return QStringLiteral("Ana.L");
    case 2:
        return QStringLiteral("Ana.R");
    case 3:
        return QStringLiteral("AES L");
    case 4:
        return QStringLiteral("AES R");
    case 5:
        return QStringLiteral("Dig.L");
    case 6:
        return QStringLiteral("Dig.R");
    default:
        return QString::number(id);
    }
}

// Inputs come in left and right pairs, so parity decides: 3 gives "L" as in "AES L", and 4 gives
// "R". The kind of input is lost, so the caller has to show it in another way.
QString RVShorterNameForZRQInputID(int id)
{
    return id % 2 != 0 ? QStringLiteral("L") : QStringLiteral("R");
}

// A type other than the three listed is read as a channel, so RVProxyTypeChannelEQ with id 2 gives
// the name of channel 2. A new numbered type needs its own case here, in the short form and in the
// mask form.
QString RVNameForChildID(int id, RVProxyType type, RVDeviceFamily family)
{
    switch (type) {
    case RVProxyTypeInput:
        return RVNameForInputID(id, family);
    case RVProxyTypePreproc:
        return RVNameForPreprocID(id, family);
    case RVProxyTypeEQBand:
        return RVNameForBandID(id, family);
    default:
        return RVNameForChannelID(id, family);
    }
}

QString RVShortNameForChildID(int id, RVProxyType type, RVDeviceFamily family)
{
    switch (type) {
    case RVProxyTypeInput:
        return RVShortNameForInputID(id, family);
    case RVProxyTypePreproc:
        return RVShortNameForPreprocID(id, family);
    case RVProxyTypeEQBand:
        return RVShortNameForBandID(id, family);
    default:
        return RVShortNameForChannelID(id, family);
    }
}

QString RVNameForChildMask(unsigned mask, RVProxyType type, RVDeviceFamily family, bool isLong)
{
    switch (type) {
    case RVProxyTypeInput:
        return RVNameForInputMask(mask, family, isLong);
    case RVProxyTypePreproc:
        return RVNameForPreprocMask(mask, family, isLong);
    case RVProxyTypeEQBand:
        return RVNameForBandMask(mask, family, isLong);
    default:
        return RVNameForChannelMask(mask, family, isLong);
    }
}

QString RVNameForChannelMask(unsigned mask, RVDeviceFamily family, bool isLong)
{
    if (mask == 0)
        return QString();
    if (family == RVFamilyZrq)
        return zrqChannelMask(mask, isLong);
    const unsigned count = RVChannelNumberForFamily(family);
    // A count of 0 means that no channel record was found. The whole mask is then searched, so the
    // channels still get their names.
    const int last = count != 0 ? RVBitIndexOfGreatestBitSet(mask, qMin(count, kMaskWidth))
                                : RVBitIndexOfGreatestBitSet(mask);
    if (last < 0)
        return emptyText();
    bool everyBitSet = false;
    const QString list = listOfIDs(
        mask, last, family, isLong, RVNameForChannelID, RVShortNameForChannelID, &everyBitSet);
    // Needs the top channel as well as an unbroken run below it. With four channels 0xF gives last
    // 3 and the localised text, while 0x7 gives last 2 and stays a list. Without a known count a
    // mask is never taken as complete.
    if (count != 0 && everyBitSet && static_cast<unsigned>(last) == count - 1)
        return localized(QStringLiteral("ALL_CH"));
    return list;
}

QString RVNameForPreprocMask(unsigned mask, RVDeviceFamily family, bool isLong)
{
    return maskOfCountedKind(mask, RVPreprocNumberForFamily(family), family, isLong,
        RVNameForPreprocID, RVShortNameForPreprocID);
}

QString RVNameForInputMask(unsigned mask, RVDeviceFamily family, bool isLong)
{
    return maskOfCountedKind(mask, RVInputNumberForFamily(family), family, isLong, RVNameForInputID,
        RVShortNameForInputID);
}

QString RVNameForBandMask(unsigned mask, RVDeviceFamily family, bool isLong)
{
    return maskOfCountedKind(mask, RVEQBandNumberForFamily(family), family, isLong, RVNameForBandID,
        RVShortNameForBandID);
}

QString RVNameForChannelIDs(const QList<int>& ids, RVDeviceFamily family, bool isLong)
{
    return nameForIDs(ids, family, isLong, RVNameForChannelID, RVNameForChannelMask);
}

QString RVNameForPreprocIDs(const QList<int>& ids, RVDeviceFamily family, bool isLong)
{
    return nameForIDs(ids, family, isLong, RVNameForPreprocID, RVNameForPreprocMask);
}

} // namespace RVProxyNames

namespace RVProxyParameterNames {

QString RVNameFromParamGlobalKey(
    const QString& key, RVDeviceFamily family, bool isShort, bool* found)
{
    // The family goes into the key, and the inner call gets RVFamilyUnknown so that it does not
    // add the family again. It tries the short form too, so a family's long label wins over a
    // short label common to all families.
    if (family != RVFamilyUnknown && family != RVFamilyAny) {
        bool familyFound = false;
        const QString text = RVNameFromParamGlobalKey(
            QStringLiteral("%1[%2]").arg(key, RVDeviceFamilyString(family)), RVFamilyUnknown,
            isShort, &familyFound);
        if (familyFound) {
            if (found)
                *found = true;
            return text;
        }
    }
    if (isShort) {
        const QString shortKey = QStringLiteral("%1[s]").arg(key);
        const QString text = infoName(shortKey);
        // A lookup that fails hands back its key, which is how a miss is recognised. Without this
        // test the user would see the "[s]" suffix.
        if (text != shortKey) {
            if (found)
                *found = true;
            return text;
        }
    }
    const QString text = infoName(key);
    // A label spelt exactly like its key therefore counts as not found, though the text returned
    // is the same.
    if (found)
        *found = text != key;
    return text;
}

// The family is fixed to Tarvo, so channels are always numbered: "Gain" with id 2 gives "Gain
// Ch.2". Both arguments are filled in by one arg call, so a "%1" inside the name is left as it is.
QString RVNameFromParamNameAndChannelId(const QString& name, int channelId)
{
    if (channelId == 0)
        return name;
    return QStringLiteral("%1 %2").arg(
        name, RVProxyNames::RVNameForChannelID(channelId, RVFamilyTarvo));
}

// The channels are in the long form, so mask 0b101 turns "Gain" into "Gain Ch.1 & 3", provided
// that Tarvo has at least three channels.
QString RVNameFromParamNameAndChannelMask(const QString& name, unsigned mask)
{
    if (mask == 0)
        return name;
    return QStringLiteral("%1 %2").arg(
        name, RVProxyNames::RVNameForChannelMask(mask, RVFamilyTarvo, true));
}

// Looks up the plain key only, without the family and short variants that RVNameFromParamGlobalKey
// tries.
QString RVNameFromParamKeyAndChannelId(const QString& key, int channelId)
{
    return RVNameFromParamNameAndChannelId(infoName(key), channelId);
}

QString RVNameForParamKeyAndChannelMask(const QString& key, unsigned mask)
{
    return RVNameFromParamNameAndChannelMask(infoName(key), mask);
}

} // namespace RVProxyParameterNames

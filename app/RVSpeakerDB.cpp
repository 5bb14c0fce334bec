/*
 * Loads the speaker families from an XML file in the constructor and answers lookups in them by
 * id. Families hold cabinets, cabinets hold modes and modes hold variants, each level in a map
 * keyed by id text. A preset id carries the path: its first character selects the family, its
 * first two the cabinet. The private lookups chain along that path and return null as soon as a
 * step finds nothing, which the getters turn into an empty text, an empty list or -1.
 */
#include "RVSpeakerDB.h"

#include "ModuleLog.h"
#include "RVCabinet.h"
#include "RVCabinetMode.h"
#include "RVCabinetVariant.h"
#include "RVSpeakerDBXml.h"
#include "RVSpeakerFamily.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

const ModuleLog kLog(QStringLiteral("RVSpeakerDB"));
const QString kFamilyIconPattern = QStringLiteral(":/images/series/seriesIcon%1");
const QString kFamilyIconFallback = QStringLiteral(":/images/series/seriesIconX.svg");
const QString kCabinetIcon2xPattern = QStringLiteral(":/images/speakers/cabIcon%1@2x.png");
const QString kCabinetIconPattern = QStringLiteral(":/images/speakers/cabIcon%1.png");
const QString kCabinetIconFallback = QStringLiteral(":/images/speakers/cabIconUnknown.png");
// Cabinet icons are looked for under the first 1 to 4 characters of the preset id.
constexpr int kCabinetIconLongestPrefix = 4;

QString resourceUrl(const QString& path)
{
    // Turns the ":/" form that QFile and QFileInfo read into the URL form QML loads:
    // ":/images/a.svg" becomes "qrc:/images/a.svg".
    return QStringLiteral("qrc%1").arg(path);
}

template<typename Child>
QVariantList ids(const QMap<QString, Child*>& children)
{
    QVariantList list;
    // QMap iterates in key order, and the keys are text, so "10" comes before "2".
    for (auto it = children.cbegin(); it != children.cend(); ++it)
        list.append(it.key());
    return list;
}

} // namespace

const QString RVSpeakerDB::kPresetsFile = QStringLiteral(":/xml/presets.xml");

RVSpeakerDB::RVSpeakerDB(QObject* parent) : RVSpeakerDB(kPresetsFile, parent) { }

RVSpeakerDB::RVSpeakerDB(const QString& fileName, QObject* parent) : QObject(parent)
{
    // Comes before load, which already writes to the log.
    kLog.addDestination();
    load(fileName);
}

void RVSpeakerDB::load(const QString& fileName)
{
    QFile file(fileName);
    // On failure the map stays empty, and the lookups then answer as for an unknown id.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        MODULE_LOG(
            kLog, Warning, QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString()));
        return;
    }

    QXmlStreamReader reader(&file);
    reader.readNext();
    while (!reader.atEnd()) {
        // Other elements are simply stepped into, so a family is found at whatever depth it
        // stands.
        if (reader.isStartElement() && reader.name() == QLatin1String("family")) {
            if (auto* family = RVSpeakerDBXml::readChild<RVSpeakerFamily>(this, &reader)) {
                if (RVSpeakerFamily* replaced = RVSpeakerDBXml::store(m_families, family))
                    replaced->deleteLater();
            }
        }
        reader.readNext();
    }

    // atEnd is also true after a parse error, so the loop stops there; families stored before it
    // are kept.
    if (reader.hasError()) {
        MODULE_LOG(kLog, Warning,
            QStringLiteral("%1, line %2: %3; the family in progress and the rest are left out")
                .arg(fileName, QString::number(reader.lineNumber()), reader.errorString()));
    }
    MODULE_LOG(kLog, Info,
        QStringLiteral("%1 families read from %2")
            .arg(QString::number(m_families.size()), fileName));
}

const RVCabinet* RVSpeakerDB::cabinet(const QString& presetId) const
{
    // For "ABCD" the family key is "A" and the cabinet key "AB". A missing key gives a null
    // pointer, QMap's default value here.
    const RVSpeakerFamily* family = m_families.value(presetId.left(1));
    return family ? family->cabinets().value(presetId.left(2)) : nullptr;
}

const RVCabinetMode* RVSpeakerDB::mode(const QString& presetId, const QString& modeId) const
{
    const RVCabinet* owner = cabinet(presetId);
    return owner ? owner->modes().value(modeId) : nullptr;
}

const RVCabinetVariant* RVSpeakerDB::variant(
    const QString& presetId, const QString& modeId, int variantId) const
{
    const RVCabinetMode* owner = mode(presetId, modeId);
    // Variant keys are the id texts of the file, so 3 is looked up as "3" and an id written "03"
    // would not match.
    return owner ? owner->variants().value(QString::number(variantId)) : nullptr;
}

QString RVSpeakerDB::getFamilyName(const QString& familyId) const
{
    const RVSpeakerFamily* family = m_families.value(familyId);
    return family ? family->name() : QString();
}

QString RVSpeakerDB::getCabinetName(const QString& presetId) const
{
    // An id of one or two characters stops short of a mode and gets no name, even if "AB" is
    // itself a known cabinet.
    if (presetId.size() <= 2)
        return QString();
    const RVCabinet* found = cabinet(presetId);
    return found ? found->name() : QString();
}

QString RVSpeakerDB::getCabinetModeName(const QString& presetId) const
{
    if (presetId.size() <= 2)
        return QString();
    const RVCabinetMode* found = mode(presetId, presetId);
    return found ? found->name() : QString();
}

QString RVSpeakerDB::getCabinetVariantName(const QString& presetId, int variantId) const
{
    if (presetId.size() <= 2)
        return QString();
    const RVCabinetVariant* found = variant(presetId, presetId, variantId);
    return found ? found->name() : QString();
}

int RVSpeakerDB::getSpeakerCrossOverMinFrequency(const QString& presetId, int variantId) const
{
    // -1 can't be mistaken for a real limit, since RVCabinetVariant::isValid refuses negative
    // ones.
    if (presetId.size() <= 2)
        return -1;
    // The mode key is the first three characters: "ABCD" with variant 1 goes through family "A",
    // cabinet "AB" and mode "ABC" to variant "1".
    const RVCabinetVariant* found = variant(presetId, presetId.left(3), variantId);
    return found ? found->minFrequency() : -1;
}

int RVSpeakerDB::getSpeakerCrossOverMaxFrequency(const QString& presetId, int variantId) const
{
    if (presetId.size() <= 2)
        return -1;
    const RVCabinetVariant* found = variant(presetId, presetId.left(3), variantId);
    return found ? found->maxFrequency() : -1;
}

QVariantList RVSpeakerDB::getFamiliesList(const QString& presetType) const
{
    // The type must match exactly: a text other than "PASS", "SUB" or empty selects no family. A
    // family with cabinets of both types appears under either.
    const bool all = presetType.isEmpty();
    const bool pass = presetType == QLatin1String("PASS");
    const bool sub = presetType == QLatin1String("SUB");
    QVariantList list;
    for (const RVSpeakerFamily* family : m_families) {
        if (all || (pass && family->passCabinetCount() > 0)
            || (sub && family->subCabinetCount() > 0)) {
            list.append(family->id());
        }
    }
    return list;
}

QVariantList RVSpeakerDB::getCabinetsList() const
{
    QVariantList list;
    // Adding a list to a list with += appends its elements, so the result is flat: ordered by
    // family, then by cabinet id.
    for (const RVSpeakerFamily* family : m_families)
        list += ids(family->cabinets());
    return list;
}

QVariantList RVSpeakerDB::getCabinetsList(const QString& familyId) const
{
    const RVSpeakerFamily* family = m_families.value(familyId);
    return family ? ids(family->cabinets()) : QVariantList();
}

QVariantList RVSpeakerDB::getCabinetModeList(const QString& cabinetId) const
{
    if (cabinetId.size() <= 1)
        return QVariantList();
    const RVSpeakerFamily* family = m_families.value(cabinetId.left(1));
    // The whole id is the key here, not its first two characters as in cabinet, so a longer preset
    // id does not find its cabinet.
    const RVCabinet* found = family ? family->cabinets().value(cabinetId) : nullptr;
    return found ? ids(found->modes()) : QVariantList();
}

QVariantList RVSpeakerDB::getCabinetModeVariantList(const QString& presetId) const
{
    if (presetId.size() <= 2)
        return QVariantList();
    const RVCabinetMode* found = mode(presetId, presetId.left(3));
    return found ? ids(found->variants()) : QVariantList();
}

QString RVSpeakerDB::getFamilyImage(const QString& familyId, const QString& status) const
{
    // Family "A" with status "on" gives ":/images/series/seriesIconA_on.svg"; an empty status
    // leaves out the "_on" part.
    QString path = kFamilyIconPattern.arg(familyId);
    if (!status.isEmpty())
        path += QStringLiteral("_%1").arg(status);
    path += QStringLiteral(".svg");
    // When the icon for a status is missing, the general fallback is used, not the family's icon
    // without status.
    if (!QFileInfo::exists(path))
        path = kFamilyIconFallback;
    return resourceUrl(path);
}

QString RVSpeakerDB::getFamilyImage(const QString& familyId) const
{
    return getFamilyImage(familyId, QString());
}

QString RVSpeakerDB::getCabinetImage(const QString& presetId) const
{
    for (int n = 1; n <= kCabinetIconLongestPrefix; ++n) {
        const QString prefix = presetId.left(n);
        for (const QString& pattern : {kCabinetIcon2xPattern, kCabinetIconPattern}) {
            const QString path = pattern.arg(prefix);
            if (QFileInfo::exists(path))
                return resourceUrl(path);
        }
    }
    return resourceUrl(kCabinetIconFallback);
}

/*
 * Answers which speakers and firmware versions the loaded image carries, from lists that
 * updateDb() rebuilds in one go: it clears them, copies the versions and ids from the sending
 * controller, and then emits dataChanged() once. The lookups are plain list searches, so they find
 * nothing before the first rebuild.
 */
#include "ZrqFirmwareDb.h"

#include "ZrqFirmwareUpdateController.h"

namespace {

// A cabinet is named by the first two characters of its preset ids.
constexpr int kCabinetIdLength = 2;

} // namespace

ZrqFirmwareDb::ZrqFirmwareDb(QObject* parent) : QObject(parent) { }

bool ZrqFirmwareDb::isCabinetAvailable(const QString& cabinetId) const
{
    // The list holds names of two characters at most, so a whole three-character preset id finds
    // nothing here.
    return m_cabinets.contains(cabinetId);
}

bool ZrqFirmwareDb::isSubAvailable(const QString& subId) const
{
    return m_subs.contains(subId);
}

bool ZrqFirmwareDb::isMainSpeakerAvailable(const QString& mainSpeakerId) const
{
    return m_mains.contains(mainSpeakerId);
}

bool ZrqFirmwareDb::isPresetAvailable(const QString& presetId) const
{
    return m_mains.contains(presetId) || m_subs.contains(presetId);
}

void ZrqFirmwareDb::updateDb()
{
    const auto* controller = qobject_cast<const ZrqFirmwareUpdateController*>(sender());
    if (!controller)
        return;
    clearLists();
    m_mainFwVersion = controller->mainFwVersion();
    m_dspFwVersion = controller->dspFwVersion();
    m_presetFwVersion = controller->presetFwVersion();
    // One copy of each list, so that a reload under way cannot change them midway.
    const QStringList mainIds = controller->mainPresetIds();
    for (const QString& id : mainIds)
        addMain(id);
    const QStringList subIds = controller->subPresetIds();
    for (const QString& id : subIds)
        addSub(id);
    // Emitted last, so that listeners find versions and lists complete.
    emit dataChanged();
}

void ZrqFirmwareDb::clearLists()
{
    m_mains.clear();
    m_subs.clear();
    m_cabinets.clear();
}

void ZrqFirmwareDb::addMain(const QString& id)
{
    m_mains.append(id);
    // An id P12 adds the cabinet P1; a repeated name does not change what contains() answers.
    m_cabinets.append(id.left(kCabinetIdLength));
}

void ZrqFirmwareDb::addSub(const QString& id)
{
    m_subs.append(id);
    m_cabinets.append(id.left(kCabinetIdLength));
}

/*
 * Turns the worker's states and error codes into text and answers questions about the loaded
 * image: upload step counts, version texts and preset ids. Each image getter takes m_imageMutex
 * for its whole body and returns a copy, so the GUI thread can ask while the worker's thread
 * replaces the image. The helpers in the unnamed namespace take no lock themselves and rely on the
 * getter that calls them to hold it. A section missing from the image gives 0 steps or an empty
 * text.
 */
#include "ZrqFirmwareWorker.h"

#include "ModuleLog.h"
#include "ZrqFirmware.h"

#include <QMutexLocker>

namespace {

const ModuleLog kLog(QStringLiteral("ZrqFirmwareWorker"));

// The four version bytes as text, up to the first zero byte.
QString versionText(const ZrqFirmware* section)
{
    return section ? section->fwVersion().getStringVal(0, 4) : QString();
}

int presetUploadSteps(const QMap<QString, ZrqFirmware*>& presets)
{
    // The count comes from the preset with the lowest id, whichever preset is uploaded: 10 blocks
    // give 11 steps. The empty test must come first, as first() needs a non-empty map.
    return presets.isEmpty() ? 0 : int(presets.first()->blockCount()) + 1;
}

} // namespace

QString ZrqFirmwareWorker::stateToString(int state)
{
    switch (state) {
    case enState_Idle:
        return QStringLiteral("Idle");
    case enState_Reboot:
        return QStringLiteral("Reboot");
    case enState_WaitReconnection:
        return QStringLiteral("WaitReconnection");
    case enState_LockOnBoot:
        return QStringLiteral("LockOnBoot");
    case enState_UploadingMain:
        return QStringLiteral("UploadingMain");
    case enState_UploadingDsp:
        return QStringLiteral("UploadingDsp");
    case enState_UploadingPreset:
        return QStringLiteral("UploadingPreset");
    case enState_Failed:
        return QStringLiteral("Failed");
    case enState_Parsing:
        return QStringLiteral("Parsing");
    case enState_TimeoutOnDisconnect:
        return QStringLiteral("TimeoutOnDisconnect");
    case enState_TimeoutOnReconnect:
        return QStringLiteral("TimeoutOnReconnect");
    default:
        return QStringLiteral("Unknown");
    }
}

bool ZrqFirmwareWorker::isUploadingState(enState state)
{
    switch (state) {
    case enState_Reboot:
    case enState_WaitReconnection:
    case enState_LockOnBoot:
    case enState_UploadingMain:
    case enState_UploadingDsp:
    case enState_UploadingPreset:
        return true;
    // Parsing, Failed and both time-out states count as not uploading, and so does a new state
    // until it is listed above.
    default:
        return false;
    }
}

QString ZrqFirmwareWorker::errorCodeToString(int code)
{
    switch (code) {
    case enErrCode_Ok:
        return QStringLiteral("Ok");
    case enErrCode_BadCRC:
        return QStringLiteral("Bad CRC");
    case enErrCode_CommunicationError:
        return QStringLiteral("Communication Error");
    case enErrCode_BadReply:
        return QStringLiteral("Bad Reply");
    case enErrCode_BadFile:
        return QStringLiteral("Bad File");
    case enErrCode_FileNotFound:
        return QStringLiteral("File Not Found");
    case enErrCode_Interrupted:
        return QStringLiteral("Interrupted");
    case enErrCode_Timeout:
        return QStringLiteral("Timeout");
    case enErrCode_BadState:
        return QStringLiteral("Bad State");
    case enErrCode_NotLoaded:
        return QStringLiteral("Firmware Not Loaded");
    default:
        return QStringLiteral("Unknown");
    }
}

ZrqFirmwareWorker::ZrqFirmwareWorker(bool checkBlocks, const QString& fileName, QObject* parent)
    : QObject(parent), m_fileName(fileName), m_checkBlocks(checkBlocks)
{
    kLog.addDestination();
    m_workerClock.start();
}

// The sections, state machine and timers are children and go with the worker.
ZrqFirmwareWorker::~ZrqFirmwareWorker() = default;

int ZrqFirmwareWorker::mainUploadSteps() const
{
    // Held from the null test to the last use of the pointer, since replacing the image releases
    // the old sections.
    QMutexLocker lock(&m_imageMutex);
    if (!m_mainFirmware)
        return 0;
    // The wait adds one step per full m_step: with 40 blocks, a wait of 1100 ms and a step of 250
    // ms, this is 40 + 4 = 44, the remainder being dropped.
    return int(m_mainFirmware->blockCount()) + m_mainWait / m_step;
}

int ZrqFirmwareWorker::dspUploadSteps() const
{
    QMutexLocker lock(&m_imageMutex);
    return m_dspFirmware ? int(m_dspFirmware->blockCount()) + 1 : 0;
}

int ZrqFirmwareWorker::mainPresetUploadSteps() const
{
    QMutexLocker lock(&m_imageMutex);
    return presetUploadSteps(m_mainPresets);
}

int ZrqFirmwareWorker::subPresetUploadSteps() const
{
    QMutexLocker lock(&m_imageMutex);
    return presetUploadSteps(m_subPresets);
}

QString ZrqFirmwareWorker::mainFwVersion() const
{
    QMutexLocker lock(&m_imageMutex);
    return versionText(m_mainFirmware);
}

QString ZrqFirmwareWorker::dspFwVersion() const
{
    QMutexLocker lock(&m_imageMutex);
    return versionText(m_dspFirmware);
}

QString ZrqFirmwareWorker::presetFwVersion() const
{
    // One lock spans both maps, so the two parts belong to the same image. QMutex is not
    // recursive: calling another getter from here would deadlock.
    QMutexLocker lock(&m_imageMutex);
    if (m_mainPresets.isEmpty())
        return QString();
    // Without a sub preset the second part stays empty.
    const QString sub = m_subPresets.isEmpty() ? QString() : versionText(m_subPresets.first());
    // Both texts go into a single arg() call, so a percent sign in the first is not taken for a
    // place marker. With "1.02" and no sub preset the result is "1.02/".
    return QStringLiteral("%1/%2").arg(versionText(m_mainPresets.first()), sub);
}

QStringList ZrqFirmwareWorker::mainPresetIds() const
{
    QMutexLocker lock(&m_imageMutex);
    // Filled on first use, in the map's ascending key order. Whoever changes the map must clear
    // this list under the same mutex, or the old ids are still handed out.
    if (m_mainPresetIds.isEmpty())
        m_mainPresetIds = m_mainPresets.keys();
    return m_mainPresetIds;
}

QStringList ZrqFirmwareWorker::subPresetIds() const
{
    QMutexLocker lock(&m_imageMutex);
    if (m_subPresetIds.isEmpty())
        m_subPresetIds = m_subPresets.keys();
    return m_subPresetIds;
}

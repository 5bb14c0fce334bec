#include "ZrqFirmwareWorker.h"

#include "ModuleLog.h"
#include "QRawData.h"
#include "ZrqFirmware.h"
#include "ZrqFirmwareConstants.h"

#include <QFile>
#include <QMutexLocker>

#include <limits>

namespace {

const ModuleLog kLog(QStringLiteral("ZrqFirmwareWorker"));

void releaseSections(ZrqFirmware* mainFirmware, ZrqFirmware* dspFirmware,
    const QMap<QString, ZrqFirmware*>& mainPresets, const QMap<QString, ZrqFirmware*>& subPresets)
{
    if (mainFirmware)
        mainFirmware->deleteLater();
    if (dspFirmware)
        dspFirmware->deleteLater();
    for (ZrqFirmware* preset : mainPresets)
        preset->deleteLater();
    for (ZrqFirmware* preset : subPresets)
        preset->deleteLater();
}

} // namespace

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::loadFile()
{
    return loadFile(m_fileName);
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::loadFile(const QString& fileName)
{
    const QString parseError = QStringLiteral("Error parsing file, %1");

    MODULE_LOG(kLog, Trace, QStringLiteral("Opening file"));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        MODULE_LOG(kLog, Error, parseError.arg(errorCodeToString(enErrCode_FileNotFound)));
        return enErrCode_FileNotFound;
    }
    MODULE_LOG(kLog, Trace, QStringLiteral("File opened, create byte array"));
    const QByteArray bytes = file.readAll();
    MODULE_LOG(kLog, Trace, QStringLiteral("Create rawdata"));
    QRawData fileData;
    fileData.setByteArray(bytes);
    MODULE_LOG(kLog, Trace, QStringLiteral("File read, file size %1").arg(fileData.byteLen()));

    if (fileData.byteLen() < kFwFrameOverhead) {
        MODULE_LOG(kLog, Error, parseError.arg(errorCodeToString(enErrCode_BadFile)));
        return enErrCode_BadFile;
    }

    // The new image is gathered aside and replaces the loaded one in one step, so that the GUI
    // thread never sees half of it. Whatever stops the reading, the image loaded before is gone
    // from here on: what was read so far takes its place.
    Image image;
    const qint64 fileLength = fileData.byteLen();
    qint64 pos = 0;
    while (pos < fileLength) {
        int sectionLength = 0;
        if (fileLength - pos >= 4) {
            // A length of 2^31 or more reads as 0.
            sectionLength = fileData.getVal(int(pos), 4);
            MODULE_LOG(kLog, Trace,
                QStringLiteral("Fw size: %1, fw data size: %2")
                    .arg(sectionLength)
                    .arg(fileLength - 8));
        }
        if (sectionLength == 0 || sectionLength >= fileLength - pos - 7) {
            MODULE_LOG(kLog, Error, parseError.arg(errorCodeToString(enErrCode_BadFile)));
            replaceImage(image);
            return enErrCode_BadFile;
        }

        auto* section = new ZrqFirmware(this);
        if (!section->load(fileData, int(pos))) {
            MODULE_LOG(kLog, Error, parseError.arg(errorCodeToString(enErrCode_BadFile)));
            section->deleteLater();
            replaceImage(image);
            return enErrCode_BadFile;
        }

        // A later section of a kind takes the place of the earlier one, which stays a child of
        // the worker; so do the cabinet sections.
        const QString tag = section->targetDev();
        if (tag == QLatin1String(kFwTagMain)) {
            image.mainFirmware = section;
            const qint64 wait = qint64(section->blockCount() / 6) * 1000;
            image.mainWait = int(qMin<qint64>(wait, std::numeric_limits<int>::max()));
        } else if (tag == QLatin1String(kFwTagDsp)) {
            image.dspFirmware = section;
        } else if (tag == QLatin1String(kFwTagPreset)) {
            addPreset(section, image);
        } else if (tag != QLatin1String(kFwTagCabinet)) {
            MODULE_LOG(kLog, Warning, QStringLiteral("Unmanaged fw slot, target is [%1]").arg(tag));
            section->deleteLater();
        }

        pos += qint64(sectionLength) + kFwFrameOverhead;
    }

    if (!image.mainFirmware || !image.dspFirmware) {
        MODULE_LOG(kLog, Error, parseError.arg(errorCodeToString(enErrCode_BadFile)));
        releaseSections(image.mainFirmware, image.dspFirmware, image.mainPresets, image.subPresets);
        clearFirmware();
        return enErrCode_BadFile;
    }

    replaceImage(image);
    MODULE_LOG(kLog, Debug,
        QStringLiteral("File parsed, main version %1")
            .arg(image.mainFirmware->fwVersion().getStringVal(0, 4)));
    emit fwFileLoaded();
    return enErrCode_Ok;
}

void ZrqFirmwareWorker::addPreset(ZrqFirmware* section, Image& image)
{
    // Identifier and kind come from the first block in file order, the only one parsed so far;
    // a section without it has neither, and a block too short for the kind has no kind.
    QString id;
    QString kind;
    const QMap<quint32, QRawData> blocks = section->blocks();
    if (!blocks.isEmpty()) {
        const QRawData& first = blocks.first();
        id = first.getStringVal(kFwPresetIdIndex, kFwPresetIdLength);
        if (first.byteLen() >= kFwPresetKindIndex + kFwPresetKindLength)
            kind = first.getStringVal(kFwPresetKindIndex, kFwPresetKindLength);
    }
    const QString version = section->fwVersion().getStringVal(0, 4);

    if (version.size() < 4) {
        MODULE_LOG(kLog, Warning,
            QStringLiteral("fw version too short for %1 preset %2: %3").arg(kind, id, version));
        section->deleteLater();
        return;
    }
    if (version.at(0) != QLatin1Char('2') || version.mid(2, 2) != QLatin1String("11")) {
        MODULE_LOG(kLog, Warning,
            QStringLiteral("Bad fw version for %1 preset %2: %3").arg(kind, id, version));
        section->deleteLater();
        return;
    }

    MODULE_LOG(kLog, Trace, QStringLiteral("Adding %1 preset %2").arg(kind, id));
    if (kind == QLatin1String(kFwPresetKindMain)) {
        image.mainPresets.insert(id, section);
    } else if (kind == QLatin1String(kFwPresetKindSub)) {
        image.subPresets.insert(id, section);
    } else {
        MODULE_LOG(kLog, Warning, QStringLiteral("Unhandled preset %2").arg(kind));
        section->deleteLater();
    }
}

void ZrqFirmwareWorker::clearFirmware()
{
    replaceImage(Image());
}

void ZrqFirmwareWorker::replaceImage(const Image& image)
{
    ZrqFirmware* oldMain = nullptr;
    ZrqFirmware* oldDsp = nullptr;
    QMap<QString, ZrqFirmware*> oldMainPresets;
    QMap<QString, ZrqFirmware*> oldSubPresets;
    {
        QMutexLocker lock(&m_imageMutex);
        oldMain = m_mainFirmware;
        oldDsp = m_dspFirmware;
        oldMainPresets.swap(m_mainPresets);
        oldSubPresets.swap(m_subPresets);
        m_mainFirmware = image.mainFirmware;
        m_dspFirmware = image.dspFirmware;
        m_mainPresets = image.mainPresets;
        m_subPresets = image.subPresets;
        m_mainPresetIds.clear();
        m_subPresetIds.clear();
        if (image.mainFirmware)
            m_mainWait = image.mainWait;
    }
    releaseSections(oldMain, oldDsp, oldMainPresets, oldSubPresets);
}

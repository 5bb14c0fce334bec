#include "ZrqFirmwareWorker.h"

#include "ModuleLog.h"
#include "QRawData.h"
#include "ZrqFirmware.h"
#include "ZrqFirmwareConstants.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QScopeGuard>

namespace {

const ModuleLog kLog(QStringLiteral("ZrqFirmwareWorker"));

void releaseLater(ZrqFirmware* mainFirmware, ZrqFirmware* dspFirmware,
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
    // Kind and size before anything is read: a pipe or a device would block or never end, and a
    // file larger than any image would be read whole.
    const QFileInfo info(fileName);
    if (!info.exists()) {
        MODULE_LOG(kLog, Error, parseError.arg(errorCodeToString(enErrCode_FileNotFound)));
        return enErrCode_FileNotFound;
    }
    if (!info.isFile() || info.size() > kFwMaxImageSize) {
        MODULE_LOG(kLog, Error,
            QStringLiteral("Error parsing file, not a regular file of at most %1 bytes")
                .arg(kFwMaxImageSize));
        MODULE_LOG(kLog, Error, parseError.arg(errorCodeToString(enErrCode_BadFile)));
        return enErrCode_BadFile;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        MODULE_LOG(kLog, Error, parseError.arg(errorCodeToString(enErrCode_FileNotFound)));
        return enErrCode_FileNotFound;
    }
    MODULE_LOG(kLog, Trace, QStringLiteral("File opened, create byte array"));
    // One byte more than allowed, so that a file that grew since the check is refused too.
    const QByteArray bytes = file.read(kFwMaxImageSize + 1);
    MODULE_LOG(kLog, Trace, QStringLiteral("Create rawdata"));
    QRawData fileData;
    fileData.setByteArray(bytes);
    MODULE_LOG(kLog, Trace, QStringLiteral("File read, file size %1").arg(fileData.byteLen()));

    if (fileData.byteLen() < kFwFrameOverhead || fileData.byteLen() > kFwMaxImageSize) {
        MODULE_LOG(kLog, Error, parseError.arg(errorCodeToString(enErrCode_BadFile)));
        return enErrCode_BadFile;
    }

    // The new image is gathered aside and replaces the loaded one in one step, only once it is
    // complete: a file that fails to load leaves the held image as it was. Sections that do not
    // end up in the image are released as soon as they are known to be unused.
    Image image;
    int unmanaged = 0;
    QString firstUnmanagedTag;
    const auto logUnmanaged = qScopeGuard([&] {
        if (unmanaged == 1) {
            MODULE_LOG(kLog, Warning,
                QStringLiteral("Unmanaged fw slot, target is [%1]").arg(firstUnmanagedTag));
        } else if (unmanaged > 1) {
            MODULE_LOG(kLog, Warning,
                QStringLiteral("Unmanaged fw slot, target is [%1], and %2 more")
                    .arg(firstUnmanagedTag)
                    .arg(unmanaged - 1));
        }
    });
    const auto refuse = [&] {
        MODULE_LOG(kLog, Error, parseError.arg(errorCodeToString(enErrCode_BadFile)));
        releaseSections(image);
        return enErrCode_BadFile;
    };

    const qint64 fileLength = fileData.byteLen();
    qint64 pos = 0;
    int sections = 0;
    while (pos < fileLength) {
        if (++sections > kFwMaxSections) {
            MODULE_LOG(kLog, Error,
                QStringLiteral("Error parsing file, more than %1 sections").arg(kFwMaxSections));
            return refuse();
        }
        int sectionLength = 0;
        if (fileLength - pos >= 4) {
            // A length of 2^31 or more reads as 0.
            sectionLength = fileData.getVal(int(pos), 4);
            MODULE_LOG(kLog, Trace,
                QStringLiteral("Fw size: %1, fw data size: %2")
                    .arg(sectionLength)
                    .arg(fileLength - 8));
        }
        if (sectionLength == 0 || sectionLength >= fileLength - pos - 7)
            return refuse();

        auto* section = new ZrqFirmware(this);
        if (!section->load(fileData, int(pos))) {
            delete section;
            return refuse();
        }

        // A later section of a kind takes the place of the earlier one.
        const QString tag = section->targetDev();
        if (tag == QLatin1String(kFwTagMain)) {
            delete image.mainFirmware;
            image.mainFirmware = section;
            image.mainWait = int(section->blockCount() / 6) * 1000;
        } else if (tag == QLatin1String(kFwTagDsp)) {
            delete image.dspFirmware;
            image.dspFirmware = section;
        } else if (tag == QLatin1String(kFwTagPreset)) {
            addPreset(section, image);
        } else {
            // Cabinet sections are checked like any other, then not used.
            if (tag != QLatin1String(kFwTagCabinet) && unmanaged++ == 0)
                firstUnmanagedTag = tag;
            delete section;
        }

        pos += qint64(sectionLength) + kFwFrameOverhead;
    }

    if (!image.mainFirmware || !image.dspFirmware)
        return refuse();

    const QString mainVersion = image.mainFirmware->fwVersion().getStringVal(0, 4);
    replaceImage(image);
    {
        QMutexLocker lock(&m_requestMutex);
        m_loadedFileName = fileName;
    }
    MODULE_LOG(kLog, Debug, QStringLiteral("File parsed, main version %1").arg(mainVersion));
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
        delete section;
        return;
    }
    if (version.at(0) != QLatin1Char('2') || version.mid(2, 2) != QLatin1String("11")) {
        MODULE_LOG(kLog, Warning,
            QStringLiteral("Bad fw version for %1 preset %2: %3").arg(kind, id, version));
        delete section;
        return;
    }

    MODULE_LOG(kLog, Trace, QStringLiteral("Adding %1 preset %2").arg(kind, id));
    QMap<QString, ZrqFirmware*>* presets = nullptr;
    if (kind == QLatin1String(kFwPresetKindMain))
        presets = &image.mainPresets;
    else if (kind == QLatin1String(kFwPresetKindSub))
        presets = &image.subPresets;
    if (!presets) {
        MODULE_LOG(kLog, Warning, QStringLiteral("Unhandled preset %2").arg(kind));
        delete section;
        return;
    }
    // A later preset of the same kind and id takes the place of the earlier one.
    delete presets->value(id);
    presets->insert(id, section);
}

void ZrqFirmwareWorker::releaseSections(const Image& image)
{
    delete image.mainFirmware;
    delete image.dspFirmware;
    qDeleteAll(image.mainPresets);
    qDeleteAll(image.subPresets);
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
    releaseLater(oldMain, oldDsp, oldMainPresets, oldSubPresets);
}

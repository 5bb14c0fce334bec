// The firmware file as the upload runs it: any file loaded by ZrqFirmwareWorker::loadFile; when
// the worker accepts it, every section it holds goes through the upload's own block step
// (uploadFirmwareSlot), which parses all blocks before it sends the first one. Without a device
// the first send fails; a file that was accepted must never fail there as a bad file.
#include "FuzzSupport.h"
#include "ZrqFirmware.h"
#include "ZrqFirmwareConstants.h"
#include "ZrqFirmwareWorker.h"

#include <QDir>
#include <QFile>

namespace {

// Private slots, run here on the worker's own thread.
ZrqFirmwareWorker::enErrCode loadFile(ZrqFirmwareWorker& worker, const QString& path)
{
    ZrqFirmwareWorker::enErrCode code = ZrqFirmwareWorker::enErrCode_BadState;
    FUZZ_CHECK(QMetaObject::invokeMethod(&worker, "loadFile", Qt::DirectConnection,
        Q_RETURN_ARG(ZrqFirmwareWorker::enErrCode, code), Q_ARG(QString, path)));
    return code;
}

ZrqFirmwareWorker::enErrCode uploadSection(
    ZrqFirmwareWorker& worker, ZrqFirmwareWorker::enFwTarget target, ZrqFirmware* section)
{
    ZrqFirmwareWorker::enErrCode code = ZrqFirmwareWorker::enErrCode_BadState;
    FUZZ_CHECK(QMetaObject::invokeMethod(&worker, "uploadFirmwareSlot", Qt::DirectConnection,
        Q_RETURN_ARG(ZrqFirmwareWorker::enErrCode, code),
        Q_ARG(ZrqFirmwareWorker::enFwTarget, target), Q_ARG(ZrqFirmware*, section)));
    return code;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const QString path = FuzzSupport::writeScratchFile(QStringLiteral("upload.rvf"), bytes);

    ZrqFirmwareWorker worker(false, path);
    if (loadFile(worker, path) != ZrqFirmwareWorker::enErrCode_Ok)
        return 0;
    // The loaded sections, and those replaced by later ones of their kind, are the worker's
    // children.
    const QList<ZrqFirmware*> sections
        = worker.findChildren<ZrqFirmware*>(QString(), Qt::FindDirectChildrenOnly);
    FUZZ_CHECK(!sections.isEmpty());
    for (ZrqFirmware* section : sections) {
        FUZZ_CHECK(section->isValid());
        FUZZ_CHECK(section->blockCount() <= kFwMaxBlockCount);
        FUZZ_CHECK(section->blockSize() <= kFwMaxBlockSize);
        const ZrqFirmwareWorker::enFwTarget target
            = section->targetDev() == QLatin1String(kFwTagMain) ? ZrqFirmwareWorker::enFwTarget_Main
                                                               : ZrqFirmwareWorker::enFwTarget_Dsp;
        const ZrqFirmwareWorker::enErrCode code = uploadSection(worker, target, section);
        FUZZ_CHECK(code != ZrqFirmwareWorker::enErrCode_BadFile);
        FUZZ_CHECK(section->allBlocksParsed());
        // Blocks of one identifier count once.
        const QList<quint32> ids = section->blockIds();
        FUZZ_CHECK(quint32(ids.size()) <= section->blockCount());
        FUZZ_CHECK(section->blockCount() == 0 || !ids.isEmpty());
        for (const quint32 id : ids)
            FUZZ_CHECK(quint32(section->block(id).byteLen()) == section->blockSize());
    }
    FUZZ_CHECK(worker.mainUploadSteps() >= 0 && worker.dspUploadSteps() >= 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

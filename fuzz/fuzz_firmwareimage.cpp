// The firmware image reader: any file through ZrqFirmwareWorker::loadFile, after a good image.
// An accepted file loads again to the same image; a rejected file leaves the previous image as
// it was. An input that begins with "#pipe", "#link" or "#sparse" stands for a named pipe, a link
// to a named pipe or a sparse file of 1 GiB, all in the scratch folder: each is refused before
// anything is read.
#include "FuzzSupport.h"
#include "QRawData.h"
#include "ZrqFirmware.h"
#include "ZrqFirmwareConstants.h"
#include "ZrqFirmwareWorker.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

QByteArray u32(quint32 value)
{
    QRawData bytes;
    bytes.append(static_cast<unsigned int>(value), true);
    return bytes.byteArray();
}

QByteArray frameOf(const QByteArray& section)
{
    QRawData crc(section, 0);
    return u32(quint32(section.size())) + section + u32(quint32(crc.calculateCrc32()));
}

// One block of 140 bytes, so that a preset's kind fits.
QByteArray sectionOf(const char* tag, const QByteArray& payload)
{
    constexpr int kBlockSize = 140;
    QByteArray block = payload.leftJustified(kBlockSize, '\0');
    for (char& byte : block)
        byte = char(byte ^ kFwBlockMask);
    return QByteArray(tag, 4) + u32(0) + u32(kBlockSize) + u32(1) + QByteArray("2.11", 4)
        + QByteArray(4, '\x5A') + u32(0) + block;
}

QByteArray goodImage()
{
    QByteArray preset = QByteArray("AB1").leftJustified(kFwPresetKindIndex, '\0');
    preset += kFwPresetKindMain;
    return frameOf(sectionOf(kFwTagMain, "main")) + frameOf(sectionOf(kFwTagDsp, "dsp"))
        + frameOf(sectionOf(kFwTagPreset, preset));
}

struct ImageView
{
    explicit ImageView(const ZrqFirmwareWorker& worker)
        : main(worker.mainFwVersion()),
          dsp(worker.dspFwVersion()),
          presets(worker.presetFwVersion()),
          mainIds(worker.mainPresetIds()),
          subIds(worker.subPresetIds()),
          mainSteps(worker.mainUploadSteps()),
          dspSteps(worker.dspUploadSteps())
    {
    }

    bool operator==(const ImageView& other) const
    {
        return main == other.main && dsp == other.dsp && presets == other.presets
            && mainIds == other.mainIds && subIds == other.subIds && mainSteps == other.mainSteps
            && dspSteps == other.dspSteps;
    }

    QString main;
    QString dsp;
    QString presets;
    QStringList mainIds;
    QStringList subIds;
    int mainSteps;
    int dspSteps;
};

// A private slot, run here on the worker's own thread.
ZrqFirmwareWorker::enErrCode loadFile(ZrqFirmwareWorker& worker, const QString& path)
{
    ZrqFirmwareWorker::enErrCode code = ZrqFirmwareWorker::enErrCode_BadState;
    FUZZ_CHECK(QMetaObject::invokeMethod(&worker, "loadFile", Qt::DirectConnection,
        Q_RETURN_ARG(ZrqFirmwareWorker::enErrCode, code), Q_ARG(QString, path)));
    return code;
}

void releaseDiscarded()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    static const QString goodPath
        = FuzzSupport::writeScratchFile(QStringLiteral("good.rvf"), goodImage());
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const QString special = QDir(FuzzSupport::scratchFolder()).filePath(QStringLiteral("kind.rvf"));
    const QString fifo = special + QStringLiteral(".fifo");
    QFile::remove(special);
    QFile::remove(fifo);
    QString path;
    if (bytes.startsWith("#pipe")) {
        FUZZ_CHECK(::mkfifo(QFile::encodeName(special).constData(), 0600) == 0);
        path = special;
    } else if (bytes.startsWith("#link")) {
        FUZZ_CHECK(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        FUZZ_CHECK(QFile::link(fifo, special));
        path = special;
    } else if (bytes.startsWith("#sparse")) {
        QFile sparse(special);
        FUZZ_CHECK(sparse.open(QIODevice::WriteOnly) && sparse.resize(qint64(1) << 30));
        path = special;
    } else {
        path = FuzzSupport::writeScratchFile(QStringLiteral("input.rvf"), bytes);
    }

    ZrqFirmwareWorker worker(false, goodPath);
    FUZZ_CHECK(loadFile(worker, goodPath) == ZrqFirmwareWorker::enErrCode_Ok);
    const ImageView good(worker);
    FUZZ_CHECK(good.main == QLatin1String("2.11") && good.mainIds == QStringList({"AB1"}));

    const ZrqFirmwareWorker::enErrCode result = loadFile(worker, path);
    releaseDiscarded();
    const ImageView loaded(worker);
    if (result == ZrqFirmwareWorker::enErrCode_Ok) {
        FUZZ_CHECK(!loaded.main.isNull() && !loaded.dsp.isNull());
        ZrqFirmwareWorker again(false, path);
        FUZZ_CHECK(loadFile(again, path) == ZrqFirmwareWorker::enErrCode_Ok);
        releaseDiscarded();
        FUZZ_CHECK(ImageView(again) == loaded);
    } else {
        FUZZ_CHECK(result == ZrqFirmwareWorker::enErrCode_BadFile);
        FUZZ_CHECK(loaded == good);
    }
    QFile::remove(special);
    QFile::remove(fifo);

    // The sections of the file, read on their own up to the first one that is not valid.
    const QRawData file(bytes, 0);
    qint64 offset = 0;
    while (offset + 4 <= bytes.size()) {
        ZrqFirmware section;
        const qint64 length = file.getUint32Val(int(offset));
        if (!section.load(file, int(offset)))
            break;
        FUZZ_CHECK(section.fwSize() == length);
        FUZZ_CHECK(section.blocks().size() <= 1);
        // Below 65536 blocks the section's length covers every block.
        if (section.blockCount() <= 4096) {
            section.parseAll();
            FUZZ_CHECK(section.allBlocksParsed());
        }
        offset += length + kFwFrameOverhead;
    }
    releaseDiscarded();
    return 0;
}

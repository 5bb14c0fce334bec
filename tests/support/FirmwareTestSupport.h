#pragma once

#include "ZrqFirmwareImageBuilder.h"
#include "ZrqFirmwareWorker.h"

#include <QFile>
#include <QMap>
#include <QMetaObject>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

// Helpers of the firmware image tests.
namespace FirmwareTestSupport {

using Builder = ZrqFirmwareImageBuilder;

// The frames of a small well-formed image: main firmware of 13 blocks (2 s of main wait), DSP
// firmware, one main preset "AB1" and one sub preset "YY0" whose block holds exactly the kind.
struct SmallImage
{
    QByteArray main;
    QByteArray dsp;
    QByteArray mainPreset;
    QByteArray subPreset;

    QByteArray bytes() const { return main + dsp + mainPreset + subPreset; }
};

inline SmallImage smallImage(Builder& builder)
{
    SmallImage image;
    image.main = Builder::frame(builder.section("OZRQ", 13, 16, "2.11", 8192));
    image.dsp = Builder::frame(builder.section("ODSP", 2, 16, "2.12"));
    image.mainPreset = Builder::frame(builder.preset("AB1", "PASS", 2, 140, "2.11"));
    image.subPreset = Builder::frame(builder.preset("YY0", "SUB ", 1, 139, "2x11"));
    return image;
}

// The payloads of a section's blocks by their id's low byte, as the simulated device keeps them.
inline QMap<int, QByteArray> blocksOf(const Builder::Section& section)
{
    QMap<int, QByteArray> blocks;
    for (const Builder::Block& block : section.blocks)
        blocks.insert(int(block.id & 0xFF), block.payload);
    return blocks;
}

// The worker's loader is a private slot, run on the worker's thread.
inline ZrqFirmwareWorker::enErrCode loadFile(ZrqFirmwareWorker* worker, const QString& path)
{
    ZrqFirmwareWorker::enErrCode code = ZrqFirmwareWorker::enErrCode_BadState;
    const bool invoked = QMetaObject::invokeMethod(worker, "loadFile", Qt::DirectConnection,
        Q_RETURN_ARG(ZrqFirmwareWorker::enErrCode, code), Q_ARG(QString, path));
    if (!invoked)
        qFatal("ZrqFirmwareWorker::loadFile cannot be invoked");
    return code;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

// Writes bytes to "<prefix><n>.rvf" in dir, n counting up from 1 with counter; the test stops if
// it cannot.
inline QString writeNumberedImage(
    const QTemporaryDir& dir, const QString& prefix, int& counter, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("%1%2.rvf").arg(prefix).arg(++counter));
    if (!writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace FirmwareTestSupport

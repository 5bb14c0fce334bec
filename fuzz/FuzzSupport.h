#pragma once

#include "QLoggerManager.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace FuzzSupport {

inline void dropMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // A signal whose argument cannot cross threads is dropped at every emission: a target that
    // meets it tests nothing behind it, whatever its input.
    const bool unqueued
        = message.startsWith(QLatin1String("QObject::connect: Cannot queue arguments"));
    if (type == QtFatalMsg || unqueued) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}

// A GUI application object as the program has (values such as pixmaps need one), on the
// offscreen platform; a log folder of its own and a closed logger: targets run quietly and leave
// no files behind. A target that reads the log keeps the logger running (its destinations set
// up by the target). Safe to call on every input.
inline void setUp(bool keepLogger = false)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        static QGuiApplication application(argc, argv);
    }
    QStandardPaths::setTestModeEnabled(true);
    static QTemporaryDir logFolder;
    QLogger::QLoggerManager* logger = QLogger::QLoggerManager::getInstance();
    logger->setDefaultFileDestinationFolder(logFolder.path());
    if (!keepLogger) {
        logger->setDefaultMode(QLogger::Off);
        logger->closeLogger();
    }
    qInstallMessageHandler(dropMessage);
}

template <typename T>
T*& fixtureSlot()
{
    static T* slot = nullptr;
    return slot;
}

template <typename T>
void endFixture()
{
    delete fixtureSlot<T>();
    fixtureSlot<T>() = nullptr;
}

// A target's fixture, made at its first input and ended while the application object is being
// destroyed: threads and sockets stop through the event loops that still run then, which a
// static's destructor after main would find gone.
template <typename T>
T& fixture()
{
    T*& slot = fixtureSlot<T>();
    if (!slot) {
        slot = new T;
        qAddPostRoutine(&endFixture<T>);
    }
    return *slot;
}

// A folder for targets that read files; removed at exit. In memory where the system has a
// memory file system: a safe write's sync to the disk would take most of an input's time.
inline QString scratchFolder()
{
    static QTemporaryDir folder(
        QFileInfo(QStringLiteral("/dev/shm")).isDir() && QFileInfo(QStringLiteral("/dev/shm")).isWritable()
            ? QStringLiteral("/dev/shm/orvi-fuzz-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/orvi-fuzz-XXXXXX"));
    return folder.path();
}

[[noreturn]] inline void fail(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "Broken property: %s (%s:%d)\n", condition, file, line);
    std::abort();
}

// Takes an input apart field by field; reads past the end give zeros and empty arrays.
class InputReader
{
public:
    InputReader(const uint8_t* data, size_t size)
        : m_data(reinterpret_cast<const char*>(data)), m_size(int(qMin<size_t>(size, 1 << 30)))
    {
    }

    bool atEnd() const { return m_pos >= m_size; }
    int remaining() const { return m_size - m_pos; }
    quint8 byte() { return atEnd() ? 0 : quint8(m_data[m_pos++]); }
    QByteArray bytes(int count)
    {
        const int n = qBound(0, count, remaining());
        const QByteArray result(m_data + m_pos, n);
        m_pos += n;
        return result;
    }
    QByteArray rest() { return bytes(remaining()); }

private:
    const char* m_data;
    int m_size;
    int m_pos = 0;
};

} // namespace FuzzSupport

// A property every input must keep; a broken one aborts, which the fuzzer and the replay both
// report as a crash.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            FuzzSupport::fail(#condition, __FILE__, __LINE__);                                     \
    } while (false)

namespace FuzzSupport {

// Writes bytes to the file of that name in the scratch folder, replacing it; its path.
inline QString writeScratchFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(scratchFolder()).filePath(name);
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
    return path;
}

} // namespace FuzzSupport

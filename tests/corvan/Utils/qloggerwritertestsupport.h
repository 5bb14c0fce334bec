#pragma once

#include "QLoggerWriter.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// Support of the log writer tests: a fresh folder per case, standard error caught in a file, and
// the lines two writers of one log file write.

// A fresh folder per case below one temporary folder, so that rotation never sees another case's
// files.
class FreshFolders
{
public:
    bool isValid() const { return m_root.isValid(); }
    QString next() { return m_root.filePath(QString::number(++m_count)); }

private:
    QTemporaryDir m_root;
    int m_count = 0;
};

inline QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

inline bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Standard error into a file while it lives.
class StandardErrorCapture
{
public:
    explicit StandardErrorCapture(const QString& path) : m_path(path), m_saved(::dup(STDERR_FILENO))
    {
        std::fflush(stderr);
        const int file = ::open(
            QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~StandardErrorCapture() { restore(); }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Restores standard error and gives what was written to it.
    QString text()
    {
        restore();
        return readText(m_path);
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QString m_path;
    int m_saved;
};

// Two writers of the log "app" in folder, as two modules of the program hold them, write "one",
// "two" and "three" in turn: what standard error was told meanwhile (caught in errorFile, by
// default stderr.txt in folder). destination receives the file the first one writes to in the
// end.
inline QString writeFromTwoWriters(
    const QString& folder, QString* destination = nullptr, const QString& errorFile = QString())
{
    using namespace QLogger;
    StandardErrorCapture error(
        errorFile.isEmpty() ? folder + QStringLiteral("/stderr.txt") : errorFile);
    QLoggerWriter first(QStringLiteral("app"), Warning, folder, FileOnly, NumberSuffix,
        LogMessageDisplays(ShowMessage));
    QLoggerWriter second(QStringLiteral("app"), Warning, folder, FileOnly, NumberSuffix,
        LogMessageDisplays(ShowMessage));
    const QDateTime when = QDateTime::currentDateTime();
    const auto write = [&](QLoggerWriter& writer, const char* message) {
        writer.write(when, QStringLiteral("a3f1c8"), QStringLiteral("ZrqMonitor"), Warning,
            QStringLiteral("onTimeout"), QStringLiteral("monitor.src"), 42,
            QString::fromLatin1(message));
    };
    write(first, "one");
    write(second, "two");
    write(first, "three");
    if (destination)
        *destination = first.getFileDestination();
    return error.text();
}

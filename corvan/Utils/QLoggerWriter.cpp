#include "QLoggerWriter.h"

#include "CorvanLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QTextStream>
#include <QtGlobal>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace QLogger {

namespace {
const QString kLineDateFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
const QString kRotatedDateFormat = QStringLiteral("dd_MM_yy__hh_mm_ss");

enum class OpenResult {
    Opened,
    // Something other than a regular file of one name is at the path.
    NotRegular,
    Failed,
};

// Opens path for appending, creating a missing file, but never through a link at the path, nor
// into anything but a regular file with no other name (a hard link would carry the lines into
// a file elsewhere).
OpenResult openRegularForAppend(const QString& path, QFile* file)
{
#ifdef Q_OS_UNIX
    // Non-blocking: a pipe at the path must not hold the logger thread.
    const int descriptor = ::open(QFile::encodeName(path).constData(),
        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        struct stat status = {};
        if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode))
            return OpenResult::NotRegular;
        return OpenResult::Failed;
    }
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
        ::close(descriptor);
        return OpenResult::NotRegular;
    }
    if (!file->open(descriptor, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
            QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return OpenResult::Failed;
    }
    return OpenResult::Opened;
#else
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        return OpenResult::NotRegular;
    file->setFileName(path);
    return file->open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text)
        ? OpenResult::Opened
        : OpenResult::Failed;
#endif
}

// The size of the regular file at path, looked at without following a link; 0 for anything else.
qint64 regularFileSize(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    return qint64(status.st_size);
#else
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() ? info.size() : 0;
#endif
}

// Tells standard error once per path in the process: the log itself cannot say it.
void reportOnce(const QString& path, const QString& text)
{
    static QMutex mutex;
    static QSet<QString> reported;
    QMutexLocker lock(&mutex);
    if (reported.contains(path))
        return;
    reported.insert(path);
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    std::fflush(stderr);
}

} // namespace

QLoggerWriter::QLoggerWriter(const QString& fileDestination, LogLevel level,
    const QString& fileFolderDestination, LogMode mode, LogFileDisplay fileDisplay,
    LogMessageDisplays messageDisplay)
    : m_fileDisplay(fileDisplay),
      m_mode(mode),
      m_level(level),
      m_maxRotatedSize(CorvanLimits::kLogRotatedMaxBytes),
      m_messageDisplay(messageDisplay)
{
    m_fileDestinationFolder
        = (fileFolderDestination.isEmpty() ? QDir::currentPath() : fileFolderDestination)
        + QStringLiteral("/logs/");

    if (fileDestination.isEmpty()) {
        m_fileDestination = m_fileDestinationFolder
            + QStringLiteral("%1.log").arg(
                QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    } else {
        m_fileDestination = m_fileDestinationFolder + fileDestination;
        if (!fileDestination.contains(QLatin1Char('.')))
            m_fileDestination += QStringLiteral(".log");
    }

    createFolderForFileModes();
}

void QLoggerWriter::setLogMode(LogMode mode)
{
    m_mode = mode;
    createFolderForFileModes();
}

void QLoggerWriter::createFolderForFileModes()
{
    if (m_mode == FileOnly || m_mode == ConsoleAndFile)
        QDir().mkpath(m_fileDestinationFolder);
}

QString QLoggerWriter::levelToText(const LogLevel& level)
{
    switch (level) {
    case DefaultLevel:
        return QStringLiteral("Default");
    case Trace:
        return QStringLiteral("Trace");
    case Debug:
        return QStringLiteral("Debug");
    case Info:
        return QStringLiteral("Info");
    case Warning:
        return QStringLiteral("Warning");
    case Error:
        return QStringLiteral("Error");
    case Fatal:
        return QStringLiteral("Fatal");
    }
    return QString();
}

void QLoggerWriter::write(const QDateTime& date, const QString& threadId, const QString& module,
    LogLevel level, const QString& function, const QString& fileName, int line,
    const QString& message)
{
    if (m_mode == Off)
        return;

    // Source position only on debug-level destinations (trace, debug and the default value).
    QString fileLine;
    if (m_messageDisplay.testFlag(ShowFileLine) && !fileName.isEmpty() && line > 0
        && m_level <= Debug)
        fileLine = QStringLiteral("{%1:%2}").arg(fileName, QString::number(line));

    const QString dateText = date.toString(kLineDateFormat);
    const QString levelText = levelToText(level);

    QString text;
    if ((m_messageDisplay & ShowDefault) == ShowDefault) {
        // Fixed layout; the function name never appears in it. Multi-argument arg() so that a
        // '%' in a field is not taken for a place marker.
        text = QStringLiteral("%1 [%2][%3][%4]%5 %6")
                   .arg(dateText, levelText, threadId, module, fileLine, message);
    } else {
        if (m_messageDisplay.testFlag(ShowDateTime))
            text += dateText + QLatin1Char(' ');
        if (m_messageDisplay.testFlag(ShowLevel))
            text += QLatin1Char('[') + levelText + QLatin1Char(']');
        if (m_messageDisplay.testFlag(ShowThreadId))
            text += QLatin1Char('[') + threadId + QLatin1Char(']');
        if (m_messageDisplay.testFlag(ShowModule))
            text += QLatin1Char('[') + module + QLatin1Char(']');
        if (m_messageDisplay.testFlag(ShowFunction) && !function.isEmpty())
            text += QLatin1Char('[') + function + QLatin1Char(']');
        if (m_messageDisplay.testFlag(ShowFileLine) && !fileLine.isEmpty())
            text += fileLine;
        if (m_messageDisplay.testFlag(ShowMessage)) {
            if (!text.isEmpty() && !text.endsWith(QLatin1Char(' ')))
                text += QLatin1Char(' ');
            text += message;
        }
    }

    _write(qMakePair(threadId, text));
}

void QLoggerWriter::_write(const QPair<QString, QString>& message)
{
    if (m_mode == ConsoleOnly || m_mode == ConsoleAndFile)
        qInfo("%s", qUtf8Printable(message.second));

    if (m_mode != FileOnly && m_mode != ConsoleAndFile)
        return;

    const QString previous = renameFileIfFull();

    QFile file;
    if (!openForAppend(&file))
        return;

    QTextStream out(&file);
    if (!previous.isEmpty())
        out << QStringLiteral("%1 - Previous log %2\n").arg(message.first, previous)
            << QStringLiteral(" \n");
    out << message.second << QStringLiteral(" \n");
    out.flush();
    file.close();
}

bool QLoggerWriter::openForAppend(QFile* file)
{
    const QString refused = m_fileDestination;
    OpenResult result = openRegularForAppend(m_fileDestination, file);
    if (result != OpenResult::NotRegular)
        return result == OpenResult::Opened;

    const int dot = refused.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? refused : refused.left(dot);
    const QString extension = dot < 0 ? QString() : refused.mid(dot + 1);
    // Every writer of the file comes to the same name: the first that is missing or regular.
    for (int number = 2; number < 2 + CorvanLimits::kLogAlternativeNamesMax; ++number) {
        const QString candidate
            = QStringLiteral("%1(%2).%3").arg(base, QString::number(number), extension);
        result = openRegularForAppend(candidate, file);
        if (result == OpenResult::Opened) {
            m_fileDestination = candidate;
            reportOnce(refused,
                QStringLiteral("Log file %1 is not a regular file of its own (a link?): left "
                               "alone, the log is written to %2")
                    .arg(refused, candidate));
            return true;
        }
        if (result == OpenResult::Failed)
            break;
    }
    reportOnce(refused,
        QStringLiteral("Log file %1 is not a regular file of its own (a link?): left alone, "
                       "and no other file beside it could be opened: nothing is logged there")
            .arg(refused));
    return false;
}

QString QLoggerWriter::renameFileIfFull()
{
    // Only a file of the writer's own is moved aside: a link at its name stays where it is.
    if (regularFileSize(m_fileDestination) < m_maxFileSize)
        return QString();

    const int dot = m_fileDestination.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? m_fileDestination : m_fileDestination.left(dot);
    const QString extension = dot < 0 ? QString() : m_fileDestination.mid(dot + 1);

    QString newName;
    if (m_fileDisplay == DateTimeSuffix)
        newName
            = QStringLiteral("%1_%2.%3")
                  .arg(base, QDateTime::currentDateTime().toString(kRotatedDateFormat), extension);
    else
        newName = generateDuplicateFilename(base, extension, 1);

    if (!QFile::rename(m_fileDestination, newName))
        return QString();
    removeOldRotatedFiles();
    return newName;
}

void QLoggerWriter::removeOldRotatedFiles() const
{
    const int dot = m_fileDestination.lastIndexOf(QLatin1Char('.'));
    const QFileInfo base(dot < 0 ? m_fileDestination : m_fileDestination.left(dot));
    const QString extension = dot < 0 ? QString() : m_fileDestination.mid(dot + 1);
    // The names either file display gives: "name(n).ext" and "name_date.ext".
    const QStringList patterns {base.fileName() + QStringLiteral("(*).") + extension,
        base.fileName() + QStringLiteral("_*.") + extension};
    const QFileInfoList rotated
        = QDir(base.absolutePath())
              .entryInfoList(patterns, QDir::Files | QDir::NoSymLinks, QDir::Time | QDir::Reversed);
    qint64 total = 0;
    for (const QFileInfo& file : rotated)
        total += file.size();
    // Oldest first.
    for (const QFileInfo& file : rotated) {
        if (total <= m_maxRotatedSize)
            break;
        if (QFile::remove(file.absoluteFilePath()))
            total -= file.size();
    }
}

QString QLoggerWriter::generateDuplicateFilename(
    const QString& base, const QString& extension, int number)
{
    const auto candidate = [&](int n) {
        return n < 2 ? QStringLiteral("%1.%2").arg(base, extension)
                     : QStringLiteral("%1(%2).%3").arg(base, QString::number(n), extension);
    };
    QString name = candidate(number);
    while (QFile::exists(name))
        name = candidate(++number);
    return name;
}

} // namespace QLogger

#include "QLoggerWriter.h"

#include "CorvanLimits.h"
#include "RVFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>

namespace QLogger {

namespace {
const QString kLineDateFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
const QString kRotatedDateFormat = QStringLiteral("dd_MM_yy__hh_mm_ss");

const QIODevice::OpenMode kAppend = QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text;

// A log file's path split at the last '.' of its name: what the numbered and dated names are
// made of.
struct LogName
{
    QString base;
    QString extension;
};

LogName splitLogName(const QString& path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {path, QString()};
    return {path.left(dot), path.mid(dot + 1)};
}

// "base.extension" for the numbers below 2, "base(number).extension" from 2 on.
QString numberedName(const LogName& name, int number)
{
    if (number < 2)
        return QStringLiteral("%1.%2").arg(name.base, name.extension);
    return QStringLiteral("%1(%2).%3").arg(name.base, QString::number(number), name.extension);
}

// The size of the regular file of one name at path; 0 for anything else, a link included.
qint64 regularFileSize(const QString& path)
{
    RVFolder::FileEntry entry;
    return RVFolder::regularFileAt(path, &entry) ? entry.size : 0;
}

// What standard error is told of a log file.
enum class Trouble {
    // Its name cannot be opened or is left alone.
    Open,
    // It cannot grow: a file size limit, a full disk.
    Write,
};

// Tells standard error once per path and trouble in the process: the log itself cannot say it.
void reportOnce(Trouble trouble, const QString& path, const QString& text)
{
    static QMutex mutex;
    static QSet<QPair<int, QString>> reported;
    QMutexLocker lock(&mutex);
    const QPair<int, QString> key(int(trouble), path);
    if (reported.contains(key))
        return;
    reported.insert(key);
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
        m_folderFault = RVFolder::makePath(m_fileDestinationFolder);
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
    // A write cut short has Qt give no reason.
    if (out.status() != QTextStream::Ok || file.error() != QFileDevice::NoError) {
        reportOnce(Trouble::Write, m_fileDestination,
            QStringLiteral("Log file cannot grow (a full disk, a file size limit): %1; the lines "
                           "that do not fit in it are lost")
                .arg(m_fileDestination));
    }
    file.close();
}

bool QLoggerWriter::openForAppend(QFile* file)
{
    const QString wanted = m_fileDestination;
    QString reason;
    const RVFolder::Outcome outcome = RVFolder::openFileAt(wanted, kAppend, file, &reason);
    if (outcome == RVFolder::Outcome::Done)
        return true;
    // A folder that could not be made is the reason, and no name in it opens.
    if (outcome == RVFolder::Outcome::Failed && !m_folderFault.isEmpty()
        && !QFileInfo(m_fileDestinationFolder).isDir()) {
        reportOnce(Trouble::Open, wanted,
            QStringLiteral("Log file cannot be written: %1: its folder cannot be made: %2; "
                           "nothing is logged there")
                .arg(wanted, m_folderFault));
        return false;
    }
    // A file of the user's at the name (a link, a hard link, a pipe) is left alone, and so is a
    // file that cannot be opened. Every writer of the file comes to the same name: the first
    // numbered one that opens, as long as the folder lets them be made.
    const QString refused = outcome == RVFolder::Outcome::Refused
        ? QStringLiteral("Log file left alone, as it is not a regular file of its own: %1")
              .arg(reason)
        : QStringLiteral("Log file cannot be written: %1").arg(reason);
    const LogName name = splitLogName(wanted);
    for (int number = 2; number < 2 + CorvanLimits::kLogAlternativeNamesMax; ++number) {
        const QString candidate = numberedName(name, number);
        QString candidateReason;
        const RVFolder::Outcome tried
            = RVFolder::openFileAt(candidate, kAppend, file, &candidateReason);
        if (tried == RVFolder::Outcome::Done) {
            m_fileDestination = candidate;
            reportOnce(Trouble::Open, wanted,
                QStringLiteral("%1; the log is written to %2").arg(refused, candidate));
            return true;
        }
        if (tried == RVFolder::Outcome::Failed)
            break;
    }
    reportOnce(Trouble::Open, wanted,
        QStringLiteral("%1; no other file beside it could be opened: nothing is logged there")
            .arg(refused));
    return false;
}

QString QLoggerWriter::renameFileIfFull()
{
    // Only a file of the writer's own is moved aside: a link at its name stays where it is.
    if (regularFileSize(m_fileDestination) < m_maxFileSize)
        return QString();

    const LogName name = splitLogName(m_fileDestination);
    QString newName;
    if (m_fileDisplay == DateTimeSuffix)
        newName = QStringLiteral("%1_%2.%3")
                      .arg(name.base, QDateTime::currentDateTime().toString(kRotatedDateFormat),
                          name.extension);
    else
        newName = generateDuplicateFilename(name.base, name.extension, 1);

    if (!QFile::rename(m_fileDestination, newName))
        return QString();
    removeOldRotatedFiles();
    return newName;
}

void QLoggerWriter::removeOldRotatedFiles() const
{
    const LogName name = splitLogName(m_fileDestination);
    const QFileInfo base(name.base);
    RVFolder folder;
    QList<RVFolder::FileEntry> files;
    if (!folder.open(base.absolutePath()) || !folder.regularFiles(&files))
        return;
    // The names either file display gives: "name(n).ext" and "name_date.ext".
    const QRegularExpression numbered(
        QRegularExpression::wildcardToRegularExpression(
            base.fileName() + QStringLiteral("(*).") + name.extension),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression dated(QRegularExpression::wildcardToRegularExpression(
                                       base.fileName() + QStringLiteral("_*.") + name.extension),
        QRegularExpression::CaseInsensitiveOption);
    QList<RVFolder::FileEntry> rotated;
    qint64 total = 0;
    for (const RVFolder::FileEntry& file : qAsConst(files)) {
        if (!numbered.match(file.name).hasMatch() && !dated.match(file.name).hasMatch())
            continue;
        rotated.append(file);
        total += file.size;
    }
    // Oldest first.
    std::stable_sort(rotated.begin(), rotated.end(),
        [](const RVFolder::FileEntry& first, const RVFolder::FileEntry& second) {
            return first.modified < second.modified;
        });
    for (const RVFolder::FileEntry& file : qAsConst(rotated)) {
        if (total <= m_maxRotatedSize)
            break;
        QString reason;
        if (folder.remove(file.name, &reason))
            total -= file.size;
    }
}

QString QLoggerWriter::generateDuplicateFilename(
    const QString& base, const QString& extension, int number)
{
    const LogName parts {base, extension};
    QString name = numberedName(parts, number);
    while (QFile::exists(name))
        name = numberedName(parts, ++number);
    return name;
}

} // namespace QLogger

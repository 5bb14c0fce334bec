#pragma once

#include "QLoggerLevel.h"
#include "corvan_global.h"

#include <QDateTime>
#include <QObject>
#include <QPair>
#include <QString>

class QFile;

namespace QLogger {

// One log destination: formats a record into a line and writes it to the console and/or appends
// it to its file, moving a full file aside first and then removing the oldest files moved aside
// beyond the total size allowed them. It appends only to a regular file of one name: a link, or
// anything else, at the file's name is left alone. When that name cannot be written (left alone,
// read-only, its folder gone) the lines go to the first numbered name beside it that opens, or
// nowhere, and standard error is told once why (when the folder could not be made, why it could
// not); so it is when the file cannot grow (a file size limit, a full disk) and lines are lost.
// Holds no lock: the manager calls it with its own mutex held, on the logger thread (and on the
// closing thread for the final flush).
class CORVAN_EXPORT QLoggerWriter : public QObject
{
public:
    QLoggerWriter(const QString& fileDestination, LogLevel level,
        const QString& fileFolderDestination, LogMode mode, LogFileDisplay fileDisplay,
        LogMessageDisplays messageDisplay);

    LogLevel getLevel() const { return m_level; }
    void setLogLevel(LogLevel level) { m_level = level; }
    LogMode getMode() const { return m_mode; }
    // Creates the folder for the file modes.
    void setLogMode(LogMode mode);
    int getMaxFileSize() const { return m_maxFileSize; }
    void setMaxFileSize(int bytes) { m_maxFileSize = bytes; }
    // The total size of the files moved aside (of this destination's name) that is kept.
    qint64 getMaxRotatedSize() const { return m_maxRotatedSize; }
    void setMaxRotatedSize(qint64 bytes) { m_maxRotatedSize = bytes; }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }
    LogFileDisplay getFileDisplay() const { return m_fileDisplay; }
    LogMessageDisplays getMessageDisplay() const { return m_messageDisplay; }
    QString getFileDestinationFolder() const { return m_fileDestinationFolder; }
    QString getFileDestination() const { return m_fileDestination; }

    static QString levelToText(const LogLevel& level);

    // The caller has checked the level already.
    void write(const QDateTime& date, const QString& threadId, const QString& module,
        LogLevel level, const QString& function, const QString& fileName, int line,
        const QString& message);
    // (thread id, formatted line)
    void _write(const QPair<QString, QString>& message);
    // The new name of the file when it was moved aside, otherwise empty.
    QString renameFileIfFull();
    static QString generateDuplicateFilename(
        const QString& base, const QString& extension, int number);

private:
    // Makes the folder for the file modes, with the folders missing above it; keeps why it could
    // not.
    void createFolderForFileModes();
    // Opens the file for appending when it is a regular file of one name (or is made now);
    // otherwise moves to the first numbered name beside it that opens, or gives up. False when
    // no line can be written.
    bool openForAppend(QFile* file);
    // Removes the oldest files moved aside until the rest fit in the maximum rotated size.
    void removeOldRotatedFiles() const;

    QString m_fileDestinationFolder; // ends with "/logs/"
    // Why the folder could not be made: the folder refused and the system's reason; empty once
    // made or when something stands at its name (opening the file then says what).
    QString m_folderFault;
    QString m_fileDestination;
    LogFileDisplay m_fileDisplay;
    LogMode m_mode;
    LogLevel m_level;
    int m_maxFileSize = 1048576;
    qint64 m_maxRotatedSize;
    LogMessageDisplays m_messageDisplay;
    bool m_paused = false;
};

} // namespace QLogger

#pragma once

#include <QByteArray>
#include <QString>

// The settings file on disk, opened only when it is a regular file (or a link to one): a named
// pipe would block the reader, and a link to a device would have the device replaced by the
// rename that ends a save.
class QuilSettingsFile
{
public:
    enum class Kind {
        Missing,
        // A regular file, or a link that ends in one.
        Regular,
        // Anything else: a folder, a pipe, a device, a socket, a dangling link.
        Other,
    };

    explicit QuilSettingsFile(const QString& path);

    QString path() const { return m_path; }
    // Looked up afresh at each call.
    Kind kind() const;

    enum class ReadResult {
        Read,
        Missing,
        NotRegular,
        TooLarge,
        Failed,
    };

    // The whole file, when it is regular and at most maxBytes long; otherwise the reason in
    // *error. Never blocks: the file is opened non-blocking and checked again once open.
    ReadResult read(qint64 maxBytes, QByteArray* text, QString* error) const;
    // Replaces the file (through a link, its target) by a complete new one, or leaves it as it
    // was; its folder is made when missing. False, with the reason, when the file is not regular
    // or missing, or cannot be written.
    bool write(const QByteArray& text, QString* error) const;
    // Whether this process has the rights a write() needs: on the file (through a link, its
    // target), when it is there, and on the folder in which the new one is made beside it.
    bool isWritable() const;

private:
    QString m_path;
};

#pragma once

#include <QObject>
#include <QString>

// The desktop's handlers for the views: a local document opened with the viewer the desktop
// chooses, with an answer the views can show.
class QuilDesktopServices : public QObject
{
    Q_OBJECT

public:
    explicit QuilDesktopServices(QObject* parent = nullptr);

    // False when the path is not a file, or the desktop cannot open it; the viewer's own later
    // failures are the viewer's to show.
    Q_INVOKABLE bool openLocalFile(const QString& path) const;
};

/*
 * Opens a local file with the desktop's handler, refusing empty paths and folders before the
 * desktop is asked.
 */
#include "QuilDesktopServices.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

QuilDesktopServices::QuilDesktopServices(QObject* parent) : QObject(parent) { }

bool QuilDesktopServices::openLocalFile(const QString& path) const
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

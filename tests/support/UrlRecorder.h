#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// A URL handler for QDesktopServices::setUrlHandler that opens nothing: it records what the
// program hands to the desktop.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

#pragma once

#include "ZrqFirmwareWorker.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QQuickView;
class QWindow;
class ZrqFirmwareUpdateController;

// Holds a close request of the window back while a firmware upload runs, for a device left in
// its boot loader is of no use: the views say why, and the window closes by itself once the
// upload has succeeded. An upload that fails cancels the held close: its failure stays on screen
// for the user to read, and the user closes again. Any other close goes through unchanged. GUI
// thread.
class QuilCloseGuard : public QObject
{
    Q_OBJECT

public:
    // The notice of a held close during a firmware update (main firmware, or everything).
    static const QString kNotice;
    // The notice during an upload of that type, which it names.
    static QString noticeFor(ZrqFirmwareWorker::enFwUploadType type);

    QuilCloseGuard(
        QQuickView* view, ZrqFirmwareUpdateController* updater, QObject* parent = nullptr);

    bool isCloseHeld() const { return m_closeHeld; }

signals:
    // A close request was held back.
    void closeHeld();
    // The upload failed while a close was held: the window stays.
    void closeCancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onUploadSucceeded();
    void onUploadFailed();
    // Calls a function of the views' root, when there is one.
    void callRoot(const char* function, const QVariant& argument = QVariant());

    // The base type: events still reach the filter while the view is being destroyed.
    QPointer<QWindow> m_window;
    QPointer<ZrqFirmwareUpdateController> m_updater;
    bool m_closeHeld = false;
};

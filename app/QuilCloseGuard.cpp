#include "QuilCloseGuard.h"

#include "ModuleLog.h"
#include "ZrqFirmwareUpdateController.h"

#include <QEvent>
#include <QQuickItem>
#include <QQuickView>

namespace {

const ModuleLog kLog(QStringLiteral("QuilCloseGuard"));

} // namespace

const QString QuilCloseGuard::kNotice
    = QStringLiteral("Firmware update in progress, please wait until it ends");

QuilCloseGuard::QuilCloseGuard(
    QQuickView* view, ZrqFirmwareUpdateController* updater, QObject* parent)
    : QObject(parent), m_window(view), m_updater(updater)
{
    kLog.addDestination();
    if (view)
        view->installEventFilter(this);
    if (m_updater) {
        connect(m_updater, &ZrqFirmwareUpdateController::stateChanged, this,
            &QuilCloseGuard::onUpdaterStateChanged);
    }
}

bool QuilCloseGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || event->type() != QEvent::Close || !m_updater
        || !m_updater->isUploading())
        return QObject::eventFilter(watched, event);

    event->ignore();
    if (!m_closeHeld)
        MODULE_LOG(kLog, Info, QStringLiteral("Close held back until the upload has ended"));
    m_closeHeld = true;
    // The views' self-hiding notice, over every page.
    const auto* view = qobject_cast<QQuickView*>(m_window.data());
    if (QQuickItem* root = view ? view->rootObject() : nullptr)
        QMetaObject::invokeMethod(root, "showNotice", Q_ARG(QVariant, QVariant(kNotice)));
    emit closeHeld();
    return true;
}

void QuilCloseGuard::onUpdaterStateChanged()
{
    if (!m_closeHeld || !m_updater || m_updater->isUploading() || !m_window)
        return;
    m_closeHeld = false;
    MODULE_LOG(kLog, Info, QStringLiteral("Upload ended, closing"));
    m_window->close();
}

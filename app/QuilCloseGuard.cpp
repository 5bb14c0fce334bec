/*
 * Filters the events of one window and swallows its close request while the updater reports a
 * running upload, keeping in m_closeHeld that a close was asked for. The updater's two end signals
 * settle that request: success closes the window, failure drops the request and takes the notice
 * down. With no request held, either signal passes without effect. Texts reach the views by
 * function name through callRoot, which does nothing when the window or the function is absent.
 */
#include "QuilCloseGuard.h"

#include "ModuleLog.h"
#include "ZrqFirmwareUpdateController.h"

#include <QEvent>
#include <QQuickItem>
#include <QQuickView>

namespace {

const ModuleLog kLog(QStringLiteral("QuilCloseGuard"));

} // namespace

const QString QuilCloseGuard::kNotice = QStringLiteral(
    "Firmware update in progress: the program will close by itself when the update has ended");

QString QuilCloseGuard::noticeFor(ZrqFirmwareWorker::enFwUploadType type)
{
    // Each no longer than the firmware update's, whose place on every page the layout tests.
    switch (type) {
    case ZrqFirmwareWorker::enFwUploadType_Dsp:
        return QStringLiteral(
            "DSP firmware update in progress: the program will close by itself when it has ended");
    case ZrqFirmwareWorker::enFwUploadType_Presets:
        return QStringLiteral("Speaker preset upload in progress: the program will close by "
                              "itself when it has ended");
    default:
        return kNotice;
    }
}

QuilCloseGuard::QuilCloseGuard(
    QQuickView* view, ZrqFirmwareUpdateController* updater, QObject* parent)
    : QObject(parent), m_window(view), m_updater(updater)
{
    kLog.addDestination();
    if (view)
        view->installEventFilter(this);
    // Without an updater there is nothing to wait for: eventFilter tests the same pointer and lets
    // closes through.
    if (m_updater) {
        connect(m_updater, &ZrqFirmwareUpdateController::uploadSucceeded, this,
            &QuilCloseGuard::onUploadSucceeded);
        connect(m_updater, &ZrqFirmwareUpdateController::failed, this,
            &QuilCloseGuard::onUploadFailed);
    }
}

bool QuilCloseGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || event->type() != QEvent::Close || !m_updater
        || !m_updater->isUploading())
        return QObject::eventFilter(watched, event);

    // A close event starts out accepted, and its sender reads that flag as consent to close, so
    // returning true would not be enough.
    event->ignore();
    // Further requests during the same upload are not logged again, but each shows the notice
    // anew, since it hides itself.
    if (!m_closeHeld)
        MODULE_LOG(kLog, Info, QStringLiteral("Close held back until the upload has ended"));
    m_closeHeld = true;
    // The views' self-hiding notice, over every page.
    callRoot("showNotice", noticeFor(m_updater->uploadType()));
    emit closeHeld();
    return true;
}

void QuilCloseGuard::onUploadSucceeded()
{
    if (!m_closeHeld || !m_window)
        return;
    // Cleared before close(), whose own close event comes back through eventFilter.
    m_closeHeld = false;
    MODULE_LOG(kLog, Info, QStringLiteral("Upload ended, closing"));
    m_window->close();
}

void QuilCloseGuard::onUploadFailed()
{
    if (!m_closeHeld)
        return;
    // The next close request starts afresh, held only if another upload runs by then.
    m_closeHeld = false;
    MODULE_LOG(kLog, Info, QStringLiteral("Upload failed, the window stays open"));
    // The notice promised a close that will not come; the failure's own notice says the rest.
    callRoot("hideNotice");
    emit closeCancelled();
}

void QuilCloseGuard::callRoot(const char* function, const QVariant& argument)
{
    // Null as well once destruction has got past the QQuickView part of the window.
    const auto* view = qobject_cast<QQuickView*>(m_window.data());
    if (!view)
        return;
    // The views' root: the view's own, or the first item of its content that has the function.
    QList<QQuickItem*> candidates = view->contentItem()->childItems();
    if (QQuickItem* root = view->rootObject())
        candidates.prepend(root);
    // Untyped parameters of a QML function appear as QVariant in its meta-object, so showNotice is
    // looked up as "showNotice(QVariant)" and hideNotice as "hideNotice()".
    const QByteArray signature = QByteArray(function)
        + (argument.isValid() ? QByteArrayLiteral("(QVariant)") : QByteArrayLiteral("()"));
    for (QQuickItem* candidate : qAsConst(candidates)) {
        if (candidate->metaObject()->indexOfMethod(signature.constData()) < 0)
            continue;
        if (argument.isValid())
            QMetaObject::invokeMethod(candidate, function, Q_ARG(QVariant, argument));
        else
            QMetaObject::invokeMethod(candidate, function);
        return;
    }
}

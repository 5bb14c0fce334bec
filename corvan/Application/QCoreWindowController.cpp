/*
 * Implements the base window controller, which holds a shared document and a closed flag and gives
 * neutral answers to window requests, so that a subclass overrides only what its real window
 * needs. Controllers can be made through a factory: windowControllerInitFuncForType looks a type
 * name up in the static table and falls back to a function that creates this base class. Document
 * access goes through virtual accessors, and in this class only setDocument emits documentChanged.
 */
#include "QCoreWindowController.h"

#include "QLoggerManager.h"

QHash<QString, QCoreWindowController::WindowControllerInitFunc>
    QCoreWindowController::g_windowControllerPrototypes;

QCoreWindowController::QCoreWindowController(QObject* parent) : QObject(parent)
{
    QLogger::QLoggerManager::getInstance()->addDestination(QString(),
        QStringLiteral("QCoreWindowController"), QLogger::DefaultLevel, QString(),
        QLogger::DefaultMode, QLogger::DefaultFileDisplay, QLogger::LogMessageDisplays());
}

// A QObject cannot be copied, so the base receives only a parent: children and signal connections
// stay with other. The document and the close flag come through other's virtual getters, so a
// subclass that overrides them decides what is copied.
QCoreWindowController::QCoreWindowController(const QCoreWindowController& other, QObject* parent)
    : QObject(parent ? parent : other.parent()),
      m_shouldCloseDocument(other.shouldCloseDocument()),
      m_windowClosed(other.m_windowClosed),
      m_document(other.sharedDocument())
{
}

// Emits no documentChanged even when the document differs, and leaves the parent as it is.
QCoreWindowController& QCoreWindowController::operator=(const QCoreWindowController& other)
{
    if (&other != this) {
        m_document = other.sharedDocument();
        m_windowClosed = other.m_windowClosed;
        m_shouldCloseDocument = other.shouldCloseDocument();
    }
    return *this;
}

QCoreWindowController::~QCoreWindowController() = default;

QCoreWindowController::WindowControllerInitFunc
QCoreWindowController::windowControllerInitFuncForType(const QString& typeName)
{
    return g_windowControllerPrototypes.value(
        typeName, &QCoreWindowController::initRVWindowController);
}

QCoreWindowController* QCoreWindowController::initRVWindowController(QObject* parent)
{
    return new QCoreWindowController(parent);
}

void QCoreWindowController::setShouldCloseDocument(bool shouldClose)
{
    m_shouldCloseDocument = shouldClose;
}

void QCoreWindowController::reservedHook() { }

bool QCoreWindowController::shouldCloseDocument() const
{
    return m_shouldCloseDocument;
}

void* QCoreWindowController::reservedQuery1() const
{
    return nullptr;
}

void* QCoreWindowController::reservedQuery2() const
{
    return nullptr;
}

QJSEngine* QCoreWindowController::qmlEngine() const
{
    return nullptr;
}

QDocument* QCoreWindowController::document() const
{
    return m_document.data();
}

QSharedPointer<QDocument> QCoreWindowController::sharedDocument() const
{
    return m_document;
}

void QCoreWindowController::setDocument(QSharedPointer<QDocument> document)
{
    // Two handles are equal when they point to the same document, so setting it again emits
    // nothing.
    if (document == m_document)
        return;
    m_document = std::move(document);
    emit documentChanged();
}

void QCoreWindowController::showWindow() { }

void QCoreWindowController::close() { }

bool QCoreWindowController::windowShouldClose()
{
    return true;
}

void QCoreWindowController::giveFocusBack(QQuickWindow* p_window)
{
    Q_UNUSED(p_window)
}

void QCoreWindowController::onNewApplicationMessage(QApplicationMessage* p_message)
{
    Q_UNUSED(p_message)
}

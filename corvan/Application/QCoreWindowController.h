#pragma once

#include "corvan_global.h"

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <new>

class QApplicationMessage;
class QDocument;
class QJSEngine;
class QQuickWindow;

// One window of a document. A host subclasses it (in code or QML) to own a real window; the base
// has no window and answers as a window that is closed.
class CORVAN_EXPORT QCoreWindowController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDocument* document READ document NOTIFY documentChanged)

public:
    using WindowControllerInitFunc = QCoreWindowController* (*)(QObject* parent);

    // Controller types by name, filled by the host; the library never inserts.
    static QHash<QString, WindowControllerInitFunc> g_windowControllerPrototypes;

    explicit QCoreWindowController(QObject* parent = nullptr);
    // Shares other's document; the parent defaults to other's. Adds no logger destination.
    QCoreWindowController(const QCoreWindowController& other, QObject* parent = nullptr);
    QCoreWindowController& operator=(const QCoreWindowController& other);
    ~QCoreWindowController() override;

    // The registered function for the type, else initRVWindowController.
    static WindowControllerInitFunc windowControllerInitFuncForType(const QString& typeName);
    static QCoreWindowController* initRVWindowController(QObject* parent);

    void setShouldCloseDocument(bool shouldClose);
    // Open while false; only the subclass changes it.
    bool isWindowClosed() const { return m_windowClosed; }

    virtual void reservedHook();
    Q_INVOKABLE virtual bool shouldCloseDocument() const;
    virtual void* reservedQuery1() const;
    virtual void* reservedQuery2() const;
    // The engine of the controller's QML window; script-facing presenters ask the first
    // controller for it.
    virtual QJSEngine* qmlEngine() const;
    virtual QDocument* document() const;
    virtual QSharedPointer<QDocument> sharedDocument() const;
    virtual void setDocument(QSharedPointer<QDocument> document);
    Q_INVOKABLE virtual void showWindow();
    Q_INVOKABLE virtual void close();
    Q_INVOKABLE virtual bool windowShouldClose();
    // Called by the message actions once the user has answered.
    Q_INVOKABLE virtual void giveFocusBack(QQuickWindow* p_window);

public slots:
    // Every message posted to this controller arrives here, queued.
    virtual void onNewApplicationMessage(QApplicationMessage* p_message);

signals:
    void documentChanged();
    void aboutToClose();
    void closed();

protected:
    void setWindowClosed(bool closed) { m_windowClosed = closed; }

private:
    bool m_shouldCloseDocument = false;
    bool m_windowClosed = true;
    QSharedPointer<QDocument> m_document;
};

// By value through the copy constructor, the parent being null (see QApplicationMessage).
namespace QtMetaTypePrivate {
template<>
struct QMetaTypeFunctionHelper<QCoreWindowController, true>
{
    static void Destruct(void* object)
    {
        static_cast<QCoreWindowController*>(object)->~QCoreWindowController();
    }
    static void* Construct(void* where, const void* source)
    {
        if (!source)
            return new (where) QCoreWindowController;
        auto* copy = new (where)
            QCoreWindowController(*static_cast<const QCoreWindowController*>(source));
        copy->setParent(nullptr);
        return copy;
    }
};
} // namespace QtMetaTypePrivate

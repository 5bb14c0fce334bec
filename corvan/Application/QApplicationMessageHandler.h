#pragma once

#include "QApplicationMessage.h"
#include "corvan_global.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// The process-wide store of long-lived application messages, grouped by module and identified
// by tag inside a module. The first set or post of a (module, tag) pair makes the message and
// later ones refill that same message. Messages are children of the handler and live until it
// is destroyed.
//
// Any thread may call the operations that lock. Setting, posting and announcing run on the
// handler's thread, since they create children of the handler, change actions and start release
// timers: called from another thread they are forwarded to it, queued, in call order.
class CORVAN_EXPORT QApplicationMessageHandler : public QObject
{
    Q_OBJECT

public:
    static QApplicationMessageHandler* instance();
    ~QApplicationMessageHandler() override;

    // Unguarded: the locking operations call them with the lock held.
    QApplicationMessage* getOrCreateMessageInModuleWithTag(const QString& module, int tag);
    QString getModuleWithMessage(QApplicationMessage* message);
    // Makes a child message that relays newMessage and aliveChanged to the handler, queued.
    void addMessage(QHash<int, QApplicationMessage*>& tagHash, int tag);

    // None of these creates a module. The tag compared is the message's tag property.
    QApplicationMessage* getMessageInModuleWithTag(const QString& module, int tag);
    QList<QApplicationMessage*> getAliveMessagesForModule(const QString& module);
    // A QApplicationMessage::AppMessageLevel; Level_Note without alive messages.
    int getMaxAliveMessagesLevelForModule(const QString& module);

signals:
    void newMessage(QApplicationMessage* p_message);
    // Whether the message became alive or stopped being alive.
    void messageAliveChanged(const QString& p_module, QApplicationMessage* p_message = nullptr);

public slots:
    // The buttons become the message's user components.
    void setApplicationMessage(const QString& p_module, int p_tag, const QString& p_title,
        const QString& p_text,
        QApplicationMessage::AppMessageLevel p_level = QApplicationMessage::Level_Note,
        QApplicationMessage::AppMessageOptions p_options = QApplicationMessage::Option_Default,
        QApplicationMessage::AppMessageReleaseMode p_releaseMode
        = QApplicationMessage::Release_Auto,
        const QStringList& p_buttons = QStringList(), const QVariant& p_infos = QVariant());
    // Each post replaces the message's buttons, completion and context. An earlier question
    // still unanswered is answered once through its cancel button (the last of two or more),
    // after the lock is released; one without a cancel button is only logged as replaced. A
    // question whose completion posts again (to ask again) has been answered: its completion
    // runs once, and the new question waits with its own buttons.
    void postApplicationMessage(const QString& p_module, int p_tag, const QString& p_title,
        const QString& p_message,
        QApplicationMessage::AppMessageLevel p_level = QApplicationMessage::Level_Note,
        QApplicationMessage::AppMessageOptions p_options = QApplicationMessage::Option_Default,
        QApplicationMessage::AppMessageReleaseMode p_releaseMode
        = QApplicationMessage::Release_Auto,
        const QStringList& p_actionTitles = QStringList(),
        QApplicationMessage::CustomCompletion p_completion
        = QApplicationMessage::CustomCompletion(),
        const QVariant& p_context = QVariant());
    // Emits newMessage again for each alive message of the module, with the lock held.
    void showAliveMessagesForModule(const QString& p_moduleName);

private slots:
    void updateAliveMessage();

protected:
    explicit QApplicationMessageHandler(QObject* parent = nullptr);

    bool onHandlerThread() const;

    // Module -> tag -> message; entries are never removed.
    QHash<QString, QHash<int, QApplicationMessage*>> m_store;
    // Guards m_store and the stored messages' fields that the getters read.
    QMutex m_mutex;
};

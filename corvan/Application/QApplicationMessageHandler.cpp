/*
 * Keeps one message per module and tag and refills it on later posts instead of adding a second
 * one. Setting, posting and re-showing run in the handler's thread: a call from another thread
 * queues itself there and returns. Lookups run in the caller's thread, with the mutex guarding the
 * store. Messages report back through queued connections, and the handler passes their news on,
 * adding the module name to alive changes.
 */
#include "QApplicationMessageHandler.h"

#include <QMutexLocker>
#include <QThread>

#include <memory>

namespace {

constexpr int kReservedModules = 20;

using Action = QApplicationMessageAction;

// The answer a re-post gives the question it replaces, when that question is still open: a copy
// of its cancel button, to be triggered once the lock is released (its completion may call the
// handler). Null when the question was answered (or is being answered), had no buttons of its
// own, or has no cancel button: a completion whose buttons cannot say cancel is told nothing, and
// the replacement is logged instead.
std::unique_ptr<Action> takeReplacedAnswer(
    const QApplicationMessage* message, const QString& module, int tag)
{
    // A question whose answer is running (its completion posts again) has been answered.
    if (message->userSelectedAction() || message->isBeingAnswered())
        return nullptr;
    // The last cancel button wins. createActions marks the last of two or more titles, so "Save",
    // "Drop", "Back" yields "Back", while a single title yields none and only sets waits.
    Action* cancel = nullptr;
    bool waits = false;
    for (QObject* object : message->actions()) {
        auto* action = qobject_cast<Action*>(object);
        if (!action || !action->getHandler())
            continue;
        waits = true;
        if (action->isCancel())
            cancel = action;
    }
    if (cancel) {
        // Made without a parent, so that the unique_ptr is its only owner.
        return std::make_unique<Action>(
            cancel->title(), cancel->style(), cancel->getHandler(), cancel->autoTriggerInterval());
    }
    if (waits) {
        qInfo("QApplicationMessageHandler: the unanswered question of message %d in module "
              "\"%s\" was replaced by a new post.",
            tag, qUtf8Printable(module));
    }
    return nullptr;
}

} // namespace

QApplicationMessageHandler::QApplicationMessageHandler(QObject* parent) : QObject(parent)
{
    m_store.reserve(kReservedModules);
}

QApplicationMessageHandler::~QApplicationMessageHandler() = default;

QApplicationMessageHandler* QApplicationMessageHandler::instance()
{
    // Built by the first call, whose thread becomes the one onHandlerThread checks for.
    static QApplicationMessageHandler handler;
    return &handler;
}

bool QApplicationMessageHandler::onHandlerThread() const
{
    return QThread::currentThread() == thread();
}

// Needs the mutex held and the handler's thread, as the message becomes a child of the handler.
// Its own tag stays 0 until setMessage.
void QApplicationMessageHandler::addMessage(QHash<int, QApplicationMessage*>& tagHash, int tag)
{
    auto* message = new QApplicationMessage(this);
    // Queued, so that a signal raised while a post holds the mutex reaches its slot later, from
    // the event loop.
    connect(message, &QApplicationMessage::newMessage, this,
        &QApplicationMessageHandler::newMessage, Qt::QueuedConnection);
    connect(message, &QApplicationMessage::aliveChanged, this,
        &QApplicationMessageHandler::updateAliveMessage, Qt::QueuedConnection);
    tagHash.insert(tag, message);
}

QApplicationMessage* QApplicationMessageHandler::getOrCreateMessageInModuleWithTag(
    const QString& module, int tag)
{
    // operator[] adds an empty entry for an unknown module; the read-only lookups use constFind to
    // avoid that.
    QHash<int, QApplicationMessage*>& tagHash = m_store[module];
    if (!tagHash.contains(tag))
        addMessage(tagHash, tag);
    return tagHash.value(tag);
}

// Uses the message's current tag as the key, so it finds only a message still stored under that
// tag; otherwise the result is empty. Expects the mutex to be held.
QString QApplicationMessageHandler::getModuleWithMessage(QApplicationMessage* message)
{
    if (!message)
        return QString();
    const int tag = message->tag();
    for (auto it = m_store.cbegin(); it != m_store.cend(); ++it) {
        if (!it.value().isEmpty() && it.value().value(tag) == message)
            return it.key();
    }
    return QString();
}

QApplicationMessage* QApplicationMessageHandler::getMessageInModuleWithTag(
    const QString& module, int tag)
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_store.constFind(module);
    if (found == m_store.cend())
        return nullptr;
    for (QApplicationMessage* message : found.value()) {
        if (message && message->tag() == tag)
            return message;
    }
    return nullptr;
}

QList<QApplicationMessage*> QApplicationMessageHandler::getAliveMessagesForModule(
    const QString& module)
{
    QMutexLocker lock(&m_mutex);
    QList<QApplicationMessage*> alive;
    const auto found = m_store.constFind(module);
    if (found == m_store.cend())
        return alive;
    for (QApplicationMessage* message : found.value()) {
        if (message && message->isAlive())
            alive.append(message);
    }
    return alive;
}

int QApplicationMessageHandler::getMaxAliveMessagesLevelForModule(const QString& module)
{
    QMutexLocker lock(&m_mutex);
    // The floor is also the answer for an unknown module or one with nothing alive. Alive levels 1
    // and 2 beside a 3 that is not alive give 2.
    int level = QApplicationMessage::Level_Note;
    const auto found = m_store.constFind(module);
    if (found == m_store.cend())
        return level;
    for (QApplicationMessage* message : found.value()) {
        if (message && message->isAlive())
            level = qMax(level, int(message->level()));
    }
    return level;
}

void QApplicationMessageHandler::setApplicationMessage(const QString& p_module, int p_tag,
    const QString& p_title, const QString& p_text, QApplicationMessage::AppMessageLevel p_level,
    QApplicationMessage::AppMessageOptions p_options,
    QApplicationMessage::AppMessageReleaseMode p_releaseMode, const QStringList& p_buttons,
    const QVariant& p_infos)
{
    if (!onHandlerThread()) {
        // Captured by value, because the referenced arguments may be gone when the event loop runs
        // this. The caller continues before the message is stored, so a lookup right afterwards
        // may miss it.
        QMetaObject::invokeMethod(
            this,
            [=] {
                setApplicationMessage(p_module, p_tag, p_title, p_text, p_level, p_options,
                    p_releaseMode, p_buttons, p_infos);
            },
            Qt::QueuedConnection);
        return;
    }

    QMutexLocker lock(&m_mutex);
    QApplicationMessage* message = getOrCreateMessageInModuleWithTag(p_module, p_tag);
    message->setSpecificInfos(p_infos);
    message->setMessageReleaseMode(p_releaseMode);
    message->setMessage(p_tag, p_title, p_text, p_level, p_options, p_buttons);
}

void QApplicationMessageHandler::postApplicationMessage(const QString& p_module, int p_tag,
    const QString& p_title, const QString& p_message, QApplicationMessage::AppMessageLevel p_level,
    QApplicationMessage::AppMessageOptions p_options,
    QApplicationMessage::AppMessageReleaseMode p_releaseMode, const QStringList& p_actionTitles,
    QApplicationMessage::CustomCompletion p_completion, const QVariant& p_context)
{
    if (!onHandlerThread()) {
        QMetaObject::invokeMethod(
            this,
            [=] {
                postApplicationMessage(p_module, p_tag, p_title, p_message, p_level, p_options,
                    p_releaseMode, p_actionTitles, p_completion, p_context);
            },
            Qt::QueuedConnection);
        return;
    }

    // Outlives the locked block. If "Yes", "No" is still open when a second post arrives, the
    // first completion gets index 1 and its own context, with the second question already in
    // place.
    std::unique_ptr<Action> replacedAnswer;
    {
        QMutexLocker lock(&m_mutex);
        QApplicationMessage* message = getOrCreateMessageInModuleWithTag(p_module, p_tag);
        message->setMessageReleaseMode(p_releaseMode);
        // Every post asks its own question: the buttons, completion and context are new.
        replacedAnswer = takeReplacedAnswer(message, p_module, p_tag);
        // Must follow takeReplacedAnswer, which reads the old buttons, and precede createActions,
        // which appends to the list.
        message->clearActions();
        message->createActions(p_actionTitles, {}, std::move(p_completion), p_context);
        message->setMessage(p_tag, p_title, p_message, p_level, p_options, QStringList());
    }
    // The earlier poster's question is answered once, as a cancel.
    if (replacedAnswer)
        replacedAnswer->trigger();
}

void QApplicationMessageHandler::showAliveMessagesForModule(const QString& p_moduleName)
{
    if (!onHandlerThread()) {
        QMetaObject::invokeMethod(
            this, [=] { showAliveMessagesForModule(p_moduleName); }, Qt::QueuedConnection);
        return;
    }

    QMutexLocker lock(&m_mutex);
    const auto found = m_store.constFind(p_moduleName);
    if (found == m_store.cend())
        return;
    for (QApplicationMessage* message : found.value()) {
        if (!message || !message->isAlive())
            continue;
        // The new option stays on the message for later showings too.
        if (message->options() == QApplicationMessage::Option_None)
            message->setOptions(QApplicationMessage::Option_NoTrayIconMessage);
        emit newMessage(message);
    }
}

void QApplicationMessageHandler::updateAliveMessage()
{
    auto* message = qobject_cast<QApplicationMessage*>(sender());
    if (!message)
        return;
    QString module;
    {
        // Covers only the lookup, so that receivers of messageAliveChanged run without this lock
        // and may call the locking methods.
        QMutexLocker lock(&m_mutex);
        module = getModuleWithMessage(message);
    }
    emit messageAliveChanged(module, message);
}

#pragma once

#include "CorvanConstants.h"
#include "QApplicationMessageAction.h"
#include "corvan_global.h"

#include <QDate>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <new>

class QCoreWindowController;
class QJSEngine;
class QTimer;

// A user-facing message: title, text, level, presentation type and options, the actions the user
// can choose from, an optional checkbox, plain button titles (user components), a life-cycle
// state and an alive flag. It lives and is used in its creator's thread and has no lock.
class CORVAN_EXPORT QApplicationMessage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag NOTIFY dataChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY dataChanged)
    Q_PROPERTY(QString string READ string WRITE setString NOTIFY dataChanged)
    Q_PROPERTY(AppMessageLevel level READ level WRITE setLevel NOTIFY dataChanged)
    Q_PROPERTY(AppMessageState state READ state WRITE setState NOTIFY dataChanged)
    Q_PROPERTY(AppMessageType type READ type WRITE setType NOTIFY dataChanged)
    Q_PROPERTY(AppMessageOptions options READ options WRITE setOptions NOTIFY dataChanged)
    Q_PROPERTY(QVariant actions READ actionsVariant NOTIFY dataChanged)
    Q_PROPERTY(bool hasAction READ hasAction NOTIFY dataChanged)
    Q_PROPERTY(bool isNew READ isNew WRITE setNewFlag NOTIFY dataChanged)
    Q_PROPERTY(bool isAlive READ isAlive WRITE setAlive NOTIFY aliveChanged)
    Q_PROPERTY(bool hasCheckbox READ hasCheckbox WRITE setHasCheckbox NOTIFY dataChanged)
    Q_PROPERTY(QString checkboxText READ checkboxText WRITE setCheckboxText NOTIFY dataChanged)
    Q_PROPERTY(bool isChecked READ isChecked WRITE setChecked NOTIFY checkedChanged)

public:
    // Fixed int underlying types: the enumerations are 4-byte meta types, and levels and types
    // arrive as plain numbers (-1, an error record's sub-code).
    enum AppMessageState : int {
        State_Idle = 0,
        State_Queued = 1,
        State_Merged = 2,
        State_Posted = 3,
        State_Display = 4,
        State_Ok = 5,
        State_Error = 6
    };
    Q_ENUM(AppMessageState)

    enum AppMessageLevel : int { Level_Note = 0, Level_Info = 1, Level_Warn = 2, Level_Error = 3 };
    Q_ENUM(AppMessageLevel)

    enum AppMessageType : int {
        Type_None = 0,
        Type_Tray = 1,
        Type_Drawer = 2,
        Type_Popup = 3,
        Type_ActionSheet = 4,
        Type_Window = 5,
        Type_Hint = 6,
        Type_Auto = 7
    };
    Q_ENUM(AppMessageType)

    enum AppMessageOption : int {
        Option_None = 0,
        Option_Default = 1,
        Option_TrayIconMessageOnActiveWindow = 2,
        Option_NoTrayIconMessage = 4,
        Option_DisableCloseOnReleaseInside = 8
    };
    Q_ENUM(AppMessageOption)
    Q_DECLARE_FLAGS(AppMessageOptions, AppMessageOption)
    Q_FLAG(AppMessageOptions)

    // How a cleared alive flag takes effect. Release_Manual behaves as Release_Auto.
    enum AppMessageReleaseMode : int {
        Release_Auto = 0,
        Release_DelayedCompleted = 1,
        Release_DelayedTimeoutAlive = 2,
        Release_Manual = 3
    };
    Q_ENUM(AppMessageReleaseMode)

    // The completion of custom messages: index of the chosen action, context, parent.
    using CustomCompletion = std::function<void(unsigned int, const QVariant&, QObject*)>;
    // Completions of the other presented messages.
    using BasicCompletion = std::function<void(const QVariant&, QObject*)>;
    using ConfirmCompletion
        = std::function<void(CorvanConstants::RVBOOL, const QVariant&, QObject*)>;
    using ErrorCompletion = std::function<void()>;

    explicit QApplicationMessage(QObject* parent = nullptr);
    // apparitionDate stays invalid.
    QApplicationMessage(int tag, const QString& title, const QString& string, AppMessageLevel level,
        AppMessageType type, AppMessageOptions options, const QStringList& userComponents,
        QObject* parent = nullptr);
    // Copies the actions as new children; leaves out the checkbox, the user components and the
    // specific infos. The parent defaults to other's.
    QApplicationMessage(const QApplicationMessage& other, QObject* parent = nullptr);
    // Through the setters, so that each change is signalled; keeps this message's tag and
    // release mode. The earlier actions go as clearActions takes them.
    QApplicationMessage& operator=(const QApplicationMessage& other);
    QApplicationMessage& operator=(const QApplicationMessage* other);
    // Tag, title, text, level, user components and the very same action objects.
    bool operator==(const QApplicationMessage& other) const;
    bool operator!=(const QApplicationMessage& other) const { return !(*this == other); }
    ~QApplicationMessage() override;

    int tag() const { return m_tag; }
    QString title() const { return m_title; }
    QString string() const { return m_string; }
    AppMessageLevel level() const { return m_level; }
    AppMessageState state() const { return m_state; }
    AppMessageType type() const { return m_type; }
    AppMessageOptions options() const { return m_options; }
    QList<QObject*> actions() const { return m_actions; }
    QVariant actionsVariant() const { return QVariant::fromValue(m_actions); }
    bool hasAction() const { return !m_actions.isEmpty(); }
    QApplicationMessageAction* preferredAction() const { return m_preferredAction; }
    bool hasCheckbox() const { return m_hasCheckbox; }
    QString checkboxText() const { return m_checkboxText; }
    bool isChecked() const { return m_isChecked; }
    QStringList userComponents() const { return m_userComponents; }
    int userSelectedIndex() const { return m_userSelectedIndex; }
    QApplicationMessageAction* userSelectedAction() const { return m_userSelectedAction; }
    bool isNew() const { return m_isNew; }
    bool isAlive() const { return m_isAlive; }
    AppMessageReleaseMode releaseMode() const { return m_releaseMode; }
    QDate apparitionDate() const { return m_apparitionDate; }
    QDate completionDate() const { return m_completionDate; }
    QVariant specificInfos() const { return m_specificInfos; }
    int releaseAliveFlagTimeout() const { return m_releaseAliveFlagTimeout; }

    // Store and emit dataChanged when the value changes.
    void setTag(const int& tag);
    void setTitle(const QString& title);
    void setString(const QString& string);
    void setLevel(AppMessageLevel level);
    void setType(AppMessageType type);
    void setOptions(AppMessageOptions options);
    void setNewFlag(bool isNew);
    void setHasCheckbox(bool hasCheckbox);
    void setCheckboxText(const QString& text);
    void setMessageReleaseMode(AppMessageReleaseMode mode);
    void setApparitionDate(const QDate& date);
    // A running release timer keeps its time-out.
    void setReleaseAliveFlagTimeout(int milliseconds);
    void setSpecificInfos(const QVariant& infos);
    // Emits checkedChanged on change.
    void setChecked(bool checked);
    // Emits dataChanged always.
    void setUserComponents(const QStringList& components);
    void addUserComponent(const QString& component);
    // Also sets userSelectedIndex to 0; no signal.
    void clearUserComponents();

    // Entering State_Merged or State_Ok emits completed, State_Error emits error; both stamp
    // completionDate.
    void setState(AppMessageState state);
    // Clearing follows the release mode: the delayed modes clear the flag when the release
    // timer fires, and a pending release is never cancelled.
    void setAlive(bool alive);
    // Refills the message under a tag and announces it again when it counts as new.
    void setMessage(int tag, const QString& title, const QString& text, AppMessageLevel level,
        AppMessageOptions options, const QStringList& userComponents);

    // Actions, in button order. The message owns them as children.
    void addAction(QApplicationMessageAction* action);
    QApplicationMessageAction* addAction(const QString& title,
        QApplicationMessageAction::QAlertActionStyles style,
        QApplicationMessageAction::QApplicationMessageFunc handler, int autoTriggerInterval);
    void addCancelAction();
    // Neither adopts nor deletes; preferredAction is unchanged.
    void setActions(const QList<QObject*>& actions);
    // Deletes every action; no signal. An action whose handler is running goes once the handler
    // has returned.
    void clearActions();
    // True while the handler of one of its current actions runs: its question is being answered.
    bool isBeingAnswered() const;
    // Emits dataChanged always, listed or not.
    void setPreferredAction(QApplicationMessageAction* action);
    void clearUserSelection();

    // -1 runs the preferred action; an index outside the list runs nothing and logs a warning.
    Q_INVOKABLE void executeAction(int p_indexPath);
    Q_INVOKABLE void executeAction(QApplicationMessageAction* p_action);
    Q_INVOKABLE void setUserSelectedIndex(int p_index);
    // userReplied only for the first choice until the selection is cleared.
    Q_INVOKABLE void setUserSelectedAction(QApplicationMessageAction* p_action);

    static QString titleForLevel(AppMessageLevel level);
    // Wired to the controllers through queued connections and deleted after completion. The
    // caller adds the actions and then emits newMessage with the message.
    static QApplicationMessage* createApplicationMessage(const QString& title, const QString& text,
        int tag, AppMessageLevel level, AppMessageType type, AppMessageOptions options,
        const QVector<QCoreWindowController*>& windowControllers, QObject* parent);
    // Null for a record without code and sub-code.
    static QApplicationMessage* createApplicationMessageForError(
        const CorvanConstants::QError& error, const QString& title, const QString& text,
        const QVector<QCoreWindowController*>& windowControllers, QObject* parent);

    // Presenters: each makes a message with createApplicationMessage, adds its buttons and
    // emits newMessage once. A picked button calls the completion (when set) with the context
    // and the parent, then gives the focus back to the parent window. The window controllers
    // are held as guarded pointers: one deleted meanwhile is skipped.

    // One preferred button ("OK" by default); the title defaults to "Alert".
    static QApplicationMessage* presentBasicMessage(const QString& title, const QString& text,
        int tag, AppMessageLevel level, AppMessageType type, const QString& buttonTitle,
        const QVector<QCoreWindowController*>& windowControllers, QObject* parent,
        BasicCompletion completion, const QVariant& context);
    // Two buttons answering RVYES ("CONTINUE" by default) and RVNO ("CANCEL" by default).
    static QApplicationMessage* presentConfirmMessage(const QString& title, const QString& text,
        int tag, AppMessageLevel level, AppMessageType type,
        const QPair<QString, QString>& buttonTitles,
        const QVector<QCoreWindowController*>& windowControllers, QObject* parent,
        ConfirmCompletion completion, const QVariant& context);
    // Security type 0: no message, the completion runs at once. 1: a confirmation whose first
    // button runs the completion. Any other type: nothing. Null unless a message was made.
    static QApplicationMessage* presentConfirmMessageIfNeededForSecurityType(int securityType,
        const QString& title, const QString& text, int tag, AppMessageLevel level,
        AppMessageType type, const QPair<QString, QString>& buttonTitles,
        const QVector<QCoreWindowController*>& windowControllers, QObject* parent,
        BasicCompletion completion, const QVariant& context);
    // One button per title (createActions).
    static QApplicationMessage* presentCustomMessage(const QString& title, const QString& text,
        int tag, AppMessageLevel level, AppMessageType type, const QStringList& buttonTitles,
        const QVector<QCoreWindowController*>& windowControllers, QObject* parent,
        CustomCompletion completion, const QVariant& context);
    // One "OK" button; null, and the completion never runs, for a record without code and
    // sub-code.
    static QApplicationMessage* presentErrorMessage(const CorvanConstants::QError& error,
        const QString& title, const QString& text,
        const QVector<QCoreWindowController*>& windowControllers, QObject* parent,
        ErrorCompletion completion);
    // A null record shows nothing. With deleteError a given record is deleted, also when no
    // message was made.
    static QApplicationMessage* presentErrorMessage(CorvanConstants::QError* error,
        const QString& title, const QString& text,
        const QVector<QCoreWindowController*>& windowControllers, QObject* parent,
        ErrorCompletion completion, bool deleteError);
    static QApplicationMessage* presentErrorMessage(
        const QSharedPointer<CorvanConstants::QError>& error, const QString& title,
        const QString& text, const QVector<QCoreWindowController*>& windowControllers,
        QObject* parent, ErrorCompletion completion);

    // Script-facing twins. The controllers arrive as variants (entries that are no controller
    // become null entries); the script engine is the first controller's. A callback that is
    // not callable is skipped; it gets its leading argument (the index, or the answer as 1 or
    // 0) and, only when there is an engine, the context and the parent.
    static QApplicationMessage* presentBasicMessageQml(const QString& title, const QString& text,
        int tag, AppMessageLevel level, AppMessageType type, const QString& buttonTitle,
        const QList<QVariant>& windowControllers, QObject* parent, QJSValue callback,
        const QVariant& context);
    // The first two titles name the buttons; further ones are ignored.
    static QApplicationMessage* presentConfirmMessageQml(const QString& title, const QString& text,
        int tag, AppMessageLevel level, AppMessageType type, const QStringList& buttonTitles,
        const QList<QVariant>& windowControllers, QObject* parent, QJSValue callback,
        const QVariant& context);
    static QApplicationMessage* presentConfirmMessageIfNeededForSecurityTypeQml(int securityType,
        const QString& title, const QString& text, int tag, AppMessageLevel level,
        AppMessageType type, const QStringList& buttonTitles,
        const QList<QVariant>& windowControllers, QObject* parent, QJSValue callback,
        const QVariant& context);
    // The engine is the one the first controller gives at creation.
    static QApplicationMessage* presentCustomMessageQml(const QString& title, const QString& text,
        int tag, AppMessageLevel level, AppMessageType type, const QStringList& buttonTitles,
        const QList<QVariant>& windowControllers, QObject* parent, QJSValue callback,
        const QVariant& context);

    // Appends one button per title: the first preferred, the last (of two or more) a cancel
    // button, the others default ones. Each calls the completion with its index, the context
    // and this message's parent as it is now, then gives the focus back.
    void createActions(const QStringList& buttonTitles,
        const QVector<QCoreWindowController*>& windowControllers, CustomCompletion completion,
        const QVariant& context);
    void createActionsQml(const QStringList& buttonTitles,
        const QVector<QCoreWindowController*>& windowControllers, QJSEngine* engine,
        QJSValue callback, const QVariant& context);

signals:
    void newMessage(QApplicationMessage* p_message);
    void aliveChanged();
    void dataChanged();
    void userReplied(int p_index);
    void checkedChanged();
    void completed();
    void error();

private slots:
    void onTimeoutReleaseAliveFlagTimer();

private:
    // Triggers the action, then records the choice unless the handler deleted the message or
    // replaced the actions with those of another question.
    void runAction(QApplicationMessageAction* action);

    int m_tag = 0;
    QString m_title;
    QString m_string;
    AppMessageLevel m_level = Level_Note;
    AppMessageState m_state = State_Idle;
    AppMessageType m_type = Type_None;
    AppMessageOptions m_options = Option_Default;
    QList<QObject*> m_actions;
    QApplicationMessageAction* m_preferredAction = nullptr;
    bool m_hasCheckbox = false;
    QString m_checkboxText;
    bool m_isChecked = false;
    QStringList m_userComponents;
    int m_userSelectedIndex = 0;
    QApplicationMessageAction* m_userSelectedAction = nullptr;
    bool m_isNew = true;
    bool m_isAlive = false;
    AppMessageReleaseMode m_releaseMode = Release_Auto;
    QDate m_apparitionDate;
    QDate m_completionDate;
    QVariant m_specificInfos;
    QTimer* m_releaseAliveFlagTimer = nullptr;
    int m_releaseAliveFlagTimeout = 25000;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(QApplicationMessage::AppMessageOptions)

// By value through the copy constructor, the parent being null: the copy constructor takes the
// source's parent when given none, and a variant's copy owned by that parent as well would be
// deleted twice. Seen by every registration of the type, whichever comes first.
namespace QtMetaTypePrivate {
template<>
struct QMetaTypeFunctionHelper<QApplicationMessage, true>
{
    static void Destruct(void* object)
    {
        static_cast<QApplicationMessage*>(object)->~QApplicationMessage();
    }
    static void* Construct(void* where, const void* source)
    {
        if (!source)
            return new (where) QApplicationMessage;
        auto* copy
            = new (where) QApplicationMessage(*static_cast<const QApplicationMessage*>(source));
        copy->setParent(nullptr);
        return copy;
    }
};
} // namespace QtMetaTypePrivate

Q_DECLARE_METATYPE(QApplicationMessage)
// For the message handler's slots invoked through the meta-object.
Q_DECLARE_METATYPE(QApplicationMessage::CustomCompletion)

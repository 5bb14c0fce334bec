#pragma once

#include "CorvanConstants.h"
#include "corvan_global.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class QCoreWindowController;

// One button of an application message. It belongs to its message as a QObject child; the views
// read its values and the message runs it through executeAction.
class CORVAN_EXPORT QApplicationMessageAction : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY dataChanged)
    Q_PROPERTY(QAlertActionStyles style READ style NOTIFY dataChanged)
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY dataChanged)
    Q_PROPERTY(CorvanConstants::RVBOOL state READ state NOTIFY dataChanged)
    Q_PROPERTY(int autoTriggerInterval READ autoTriggerInterval CONSTANT)

public:
    enum QAlertActionStyle : int {
        QAlertActionStyleDefault = 0,
        QAlertActionStyleCancel = 1,
        QAlertActionStyleDestructive = 2,
        QAlertActionStylePreferred = 4
    };
    Q_DECLARE_FLAGS(QAlertActionStyles, QAlertActionStyle)
    Q_FLAG(QAlertActionStyles)

    // Run by trigger with the triggered action; may be empty.
    using QApplicationMessageFunc = std::function<void(QApplicationMessageAction*)>;

    // Enabled, state RVNO. An interval of -1 means no auto-trigger.
    QApplicationMessageAction(const QString& title, QAlertActionStyles style,
        QApplicationMessageFunc handler, int autoTriggerInterval, QObject* parent = nullptr);
    // All six values, the handler included; the parent defaults to other's.
    QApplicationMessageAction(const QApplicationMessageAction& other, QObject* parent = nullptr);
    QApplicationMessageAction& operator=(const QApplicationMessageAction&) = delete;

    QString title() const { return m_title; }
    QAlertActionStyles style() const { return m_style; }
    bool isEnabled() const { return m_isEnabled; }
    CorvanConstants::RVBOOL state() const { return m_state; }
    int autoTriggerInterval() const { return m_autoTriggerInterval; }

    // Emits dataChanged even when the styles are unchanged.
    void setStyle(QAlertActionStyles style);

    // Emits triggered, then runs the handler. A handler may trigger it again from inside.
    void trigger();
    // Whether a run of it (trigger) has not returned yet: its question is being answered.
    bool isRunning() const { return m_runDepth > 0; }
    // Takes the action out of use, as its message does when it replaces its buttons: deleted at
    // once, or, while it runs (its handler asked another question), when its outermost run has
    // returned. A detached action records no answer.
    void detach();
    bool isDetached() const { return m_detached; }

    Q_INVOKABLE bool isPreferred() const;
    Q_INVOKABLE bool isCancel() const;
    Q_INVOKABLE QApplicationMessageFunc getHandler() const { return m_handler; }
    // The title as a view shows it; with the state, a check mark or blanks in front of it.
    Q_INVOKABLE QString getTitleIncludingState(bool p_includeState) const;

    // Calls giveFocusBack(parent) on the only controller when the parent is a Qt Quick window
    // and the vector holds exactly one entry, that entry not being null.
    void giveFocusBackToParentWindow(
        QObject* parent, const QVector<QCoreWindowController*>& windowControllers) const;

signals:
    void dataChanged();
    void triggered();

protected:
    // Set only at construction here; a subclass may drive them for its views.
    bool m_isEnabled = true;
    CorvanConstants::RVBOOL m_state = CorvanConstants::RVNO;

private:
    QString m_title;
    QAlertActionStyles m_style;
    QApplicationMessageFunc m_handler;
    int m_autoTriggerInterval = -1;
    // Runs of trigger that have not returned, and whether it goes when the last one returns.
    int m_runDepth = 0;
    bool m_detached = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(QApplicationMessageAction::QAlertActionStyles)

#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml>

class QuilWheelGesture;

// What a list view declares of itself to the wheel (attached as "WheelArea").
//
// A list that turns whole screens (turnsScreens) takes the wheel that reaches it itself: while
// the user may flick it (interactive), one gesture (QuilWheelGesture) turns it by one screen,
// reported once as turned, the same way in both directions, and the rest of that gesture reaches
// nothing, whatever comes under the pointer as the screens move; it never scrolls by the wheel's
// pixels. A wheel over a screen's own list scrolls that list and reaches it only when the list
// lets it through: a gesture begun on a list is never taken. GUI thread.
class QuilWheelAreaAttached : public QObject
{
    Q_OBJECT
    // The view turns whole screens, each with lists of its own: a control on one of its screens
    // is in a list only when one of the screen's own lists holds it.
    Q_PROPERTY(bool turnsScreens MEMBER m_turnsScreens NOTIFY turnsScreensChanged)

public:
    explicit QuilWheelAreaAttached(QObject* parent);

    bool turnsScreens() const { return m_turnsScreens; }

signals:
    void turnsScreensChanged();
    // One gesture turned the screens; the vertical angle delta of its first event, never 0.
    void turned(int angleDelta);

protected:
    // Wheel events delivered to the list view itself.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_turnsScreens = false;
};

// The wheel of a control in QML ("WheelArea"). The rule of the wheel over a control:
// - in a list that scrolls (any Flickable around it but one that turns screens), the control
//   takes the wheel only once the user has chosen it; until then every notch scrolls the list,
//   whatever the pauses and wherever the pointer rests;
// - anywhere, it takes only a gesture that began on it (QuilWheelGesture), so a list scrolled
//   under a resting pointer goes on scrolling.
// Each wheel event it takes is reported as turned; every other one goes on to the items below.
// Disabled, it lets every wheel event through.
//
// The user chooses a control by touching it (choose, from QML); the choice is one per window.
// It ends once, reported by choiceEnded with what ended it: confirmed when the user pressed
// anywhere outside the area, not confirmed when the control ends it (endChoice: Escape, the list
// dragged, typing left) or when the area is disabled, hidden or leaves the window. Takes no mouse
// buttons. GUI thread.
class QuilWheelArea : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool isChosen READ isChosen NOTIFY isChosenChanged)

public:
    explicit QuilWheelArea(QQuickItem* parent = nullptr);

    static QuilWheelAreaAttached* qmlAttachedProperties(QObject* object)
    {
        return new QuilWheelAreaAttached(object);
    }

    bool isChosen() const { return m_isChosen; }
    Q_INVOKABLE void choose();
    // Ends the choice, not confirmed, when this area holds it.
    Q_INVOKABLE void endChoice();

    // Whether a Flickable that scrolls lies around the area.
    bool isInList() const;

signals:
    // The vertical angle delta of one wheel event, never 0.
    void turned(int angleDelta);
    void isChosenChanged();
    // The choice has ended (after isChosenChanged); isConfirmed: by the user's press outside the
    // area.
    void choiceEnded(bool isConfirmed);

protected:
    void wheelEvent(QWheelEvent* event) override;
    // Watches the window from the time the area is in it, before any wheel event reaches it.
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    friend class QuilWheelGesture;
    void setChosen(bool isChosen, bool isEndConfirmed);

    QPointer<QuilWheelGesture> m_gesture;
    bool m_isChosen = false;
};

QML_DECLARE_TYPEINFO(QuilWheelArea, QML_HAS_ATTACHED_PROPERTIES)

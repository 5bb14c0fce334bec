#include "../application/ApplicationTestSupport.h"
#include "screentestsupport.h"

#include "ZrqOutputItem.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

using ScreenTest::child;
using ScreenTest::textItem;
using ScreenTest::WriteSpies;

namespace {

const QSize kWindow(640, 480);

// How a value field's frame looks each time the sign of a refused key comes up.
class SignRecorder : public QObject
{
    Q_OBJECT

public:
    struct Look
    {
        bool isVisible;
        QColor border;
        QColor fill;
    };

    SignRecorder(QObject* field, QQuickItem* frame) : m_field(field), m_frame(frame)
    {
        connect(field, SIGNAL(isShowingRefusalChanged()), this, SLOT(record()));
    }

    QList<Look> looks;

private slots:
    void record()
    {
        if (!m_field->property("isShowingRefusal").toBool())
            return;
        const QObject* border = m_frame->property("border").value<QObject*>();
        looks << Look {m_frame->isVisible(), border->property("color").value<QColor>(),
            m_frame->property("color").value<QColor>()};
    }

private:
    QObject* m_field;
    QQuickItem* m_frame;
};

} // namespace

// A value typed into a field of the outputs, in the program's window, is written when the user
// leaves the field (Enter, Tab, a click anywhere outside it), at once; Escape puts back the shown
// value; whatever else takes the field away (the focus taken elsewhere, the window closing)
// writes nothing, then or later. The first way out decides: what follows it changes nothing. A
// key the number cannot take is refused, and the field shows it.
class tst_ScreenTyping : public ViewTestBase
{
    Q_OBJECT

private slots:
    void typedValueIsWrittenOnlyWhenConfirmed();
    void firstWayOutDecides_data();
    void firstWayOutDecides();
    void refusedKeyIsShown_data();
    void refusedKeyIsShown();

private:
    // The outputs in the program's window, the delay of output 0 at 0 ms and in sight.
    bool showDelays();

    ZrqOutputItem* m_output = nullptr;
    QQuickItem* m_list = nullptr;
    QQuickItem* m_field = nullptr;
    QQuickItem* m_text = nullptr;
};

bool tst_ScreenTyping::showDelays()
{
    if (!ScreenTest::startWithoutDevice(*m_fx))
        return false;
    m_output = m_fx->model()->getOutput(0);
    m_output->updateDelay(0);
    if (!showWorkingScreen(*m_fx, 2, kWindow))
        return false;
    m_list = m_fx->item(QStringLiteral("outputFlickable"));
    m_field = m_fx->item(QStringLiteral("delayField0"));
    if (!m_list || !m_field
        || !QTest::qWaitFor([this] { return m_field->property("isLoaded").toBool(); },
            ScreenTest::kListLoadTimeoutMs))
        return false;
    m_text = child(m_field, QStringLiteral("slideFieldText"));
    m_fx->view()->grabWindow();
    ScreenTest::bringIntoView(m_list, m_field);
    return m_text != nullptr;
}

void tst_ScreenTyping::typedValueIsWrittenOnlyWhenConfirmed()
{
    QVERIFY(ScreenTest::startWithoutDevice(*m_fx));
    ZrqOutputItem* output = m_fx->model()->getOutput(0);
    output->updateDelay(0);
    QVERIFY(showWorkingScreen(*m_fx, 2, kWindow));
    QQuickItem* list = m_fx->item(QStringLiteral("outputFlickable"));
    QQuickItem* field = m_fx->item(QStringLiteral("delayField0"));
    QQuickItem* other = m_fx->item(QStringLiteral("delayField1"));
    QVERIFY(list && field && other);
    QTRY_VERIFY_WITH_TIMEOUT(field->property("isLoaded").toBool(), ScreenTest::kListLoadTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(other->property("isLoaded").toBool(), ScreenTest::kListLoadTimeoutMs);
    QQuickItem* text = child(field, QStringLiteral("slideFieldText"));

    const struct
    {
        const char* name;
        bool isWritten;
    } endings[] = {
        {"Enter", true},
        {"Tab", true},
        {"a click on a label, which takes no focus", true},
        {"a click on another field", true},
        {"Escape", false},
        {"the focus taken by another control", false},
        {"the device going away", false},
        {"a click on the back button", true},
        {"the window closing", false},
    };
    // A value of its own for each: one the field does not show yet.
    int typed = 2;
    for (const auto& ending : endings) {
        const QByteArray name(ending.name);
        QVERIFY2(turnScreens(*m_fx, 2), name);
        m_fx->view()->grabWindow();
        // The delay row in sight.
        ScreenTest::bringIntoView(list, field);
        const QString shown = text->property("text").toString();
        const ushort delay = output->delay();
        auto showsTyped = [text, typed] {
            // The row nearest to the typed milliseconds.
            return qAbs(text->property("text").toDouble() - typed) < 0.05;
        };

        WriteSpies writes(m_fx->model());
        m_fx->click(child(field, QStringLiteral("slideFieldTextArea")));
        QVERIFY2(field->property("isChosen").toBool(), name);
        for (const QChar digit : QString::number(typed))
            QTest::keyClick(m_fx->view(), digit.toLatin1());
        QVERIFY2(text->property("text").toString() == QString::number(typed), name);
        QVERIFY2(field->property("isTyping").toBool(), name);
        QVERIFY2(writes.total() == 0, name);

        if (name == "Enter") {
            m_fx->key(Qt::Key_Return);
        } else if (name == "Tab") {
            m_fx->key(Qt::Key_Tab);
        } else if (name.startsWith("a click on a label")) {
            QQuickItem* label = textItem(list, QStringLiteral("Delay"));
            QVERIFY2(label, name);
            m_fx->click(label);
        } else if (name == "a click on another field") {
            m_fx->click(child(other, QStringLiteral("slideFieldTextArea")));
            QVERIFY2(other->property("isChosen").toBool(), name);
        } else if (name == "a click on the back button") {
            m_fx->click(m_fx->item(QStringLiteral("outputBackButton")));
        } else if (name == "Escape") {
            m_fx->key(Qt::Key_Escape);
        } else if (name == "the focus taken by another control") {
            m_fx->item(QStringLiteral("outputBackButton"))->forceActiveFocus();
        } else if (name == "the device going away") {
            // The field refuses edits while the device is away.
            m_fx->setModelConnected(false);
            QVERIFY2(field->property("isReadOnly").toBool(), name);
        } else {
            m_fx->view()->close();
            // The window's items go as the program's do at its end.
            m_fx->view()->setSource(QUrl());
            QCoreApplication::processEvents();
            QVERIFY2(writes.total() == 0, name);
            QVERIFY2(output->delay() == delay, name);
            break;
        }

        // At once: written or put back, and the typing over.
        QVERIFY2(writes.total() == (ending.isWritten ? 1 : 0), name);
        QVERIFY2((output->delay() != delay) == ending.isWritten, name);
        QVERIFY2(!field->property("isTyping").toBool(), name);
        if (ending.isWritten)
            QVERIFY2(showsTyped(), name + ": " + text->property("text").toByteArray());
        else
            QVERIFY2(text->property("text").toString() == shown, name);
        QVERIFY2(!text->hasActiveFocus(), name);

        // Never later: the device back, the screens change (the focus moves with them).
        if (name == "the device going away")
            m_fx->setModelConnected(true);
        QVERIFY2(turnScreens(*m_fx, 1), name);
        QVERIFY2(turnScreens(*m_fx, 2), name);
        QVERIFY2(writes.total() == (ending.isWritten ? 1 : 0), name);
        QVERIFY2(showsTyped() == ending.isWritten, name);
        ++typed;
    }
}

void tst_ScreenTyping::firstWayOutDecides_data()
{
    QTest::addColumn<QStringList>("ways");
    QTest::addColumn<bool>("isWritten");

    // Each row: the ways out in the order they reach the field; the first decides.
    const QString press = QStringLiteral("press elsewhere");
    const QString focus = QStringLiteral("focus taken");
    const QString end = QStringLiteral("choice ended");
    QTest::newRow("press, end, focus") << QStringList {press, end, focus} << true;
    QTest::newRow("press, focus, end") << QStringList {press, focus, end} << true;
    QTest::newRow("focus, press, end") << QStringList {focus, press, end} << false;
    QTest::newRow("end, press, focus") << QStringList {end, press, focus} << false;
    QTest::newRow("Enter, Escape, focus") << QStringList {"Enter", "Escape", focus} << true;
    QTest::newRow("Escape, Enter, press") << QStringList {"Escape", "Enter", press} << false;
}

// Whatever follows the first way out of an edit, in any order, neither writes again nor takes
// back what it decided, and the edit's flag on the output is down once.
void tst_ScreenTyping::firstWayOutDecides()
{
    QFETCH(QStringList, ways);
    QFETCH(bool, isWritten);

    QVERIFY(showDelays());
    const QString shown = m_text->property("text").toString();
    QQuickItem* label = textItem(m_list, QStringLiteral("Delay"));
    QQuickItem* back = m_fx->item(QStringLiteral("outputBackButton"));
    QQuickItem* wheelArea = child(m_field, QStringLiteral("slideFieldWheelArea"));
    QVERIFY(label && back && wheelArea);
    WriteSpies writes(m_fx->model());
    QSignalSpy ended(m_field, SIGNAL(notifyEditingEnded()));

    m_fx->click(child(m_field, QStringLiteral("slideFieldTextArea")));
    QTest::keyClick(m_fx->view(), '7');
    QVERIFY(m_field->property("isTyping").toBool());
    QVERIFY(m_output->isEditingDelay());
    for (const QString& way : qAsConst(ways)) {
        if (way == QLatin1String("press elsewhere"))
            m_fx->click(label);
        else if (way == QLatin1String("focus taken"))
            back->forceActiveFocus();
        else if (way == QLatin1String("choice ended"))
            QVERIFY(QMetaObject::invokeMethod(wheelArea, "endChoice"));
        else
            m_fx->key(way == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Escape);
    }

    QCOMPARE(writes.total(), isWritten ? 1 : 0);
    QCOMPARE(m_output->delay() != 0, isWritten);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!m_output->isEditingDelay());
    QVERIFY(!m_field->property("isTyping").toBool());
    QVERIFY(!m_field->property("isChosen").toBool());
    if (isWritten)
        QVERIFY(qAbs(m_text->property("text").toDouble() - 7) < 0.05);
    else
        QCOMPARE(m_text->property("text").toString(), shown);
}

void tst_ScreenTyping::refusedKeyIsShown_data()
{
    QTest::addColumn<QString>("keys");
    // What the field shows once they are typed; empty: the shown value.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("refused");

    QTest::newRow("an exponent") << "1e3" << "13" << 1;
    QTest::newRow("letters alone") << "abc" << "" << 3;
    QTest::newRow("a second point") << "1.2.5" << "1.25" << 1;
    QTest::newRow("a blank") << "2 5" << "25" << 1;
}

// A key the number cannot take types nothing, and the field says so at once: its frame and a
// veil turn to the colour of a value out of range. What the user confirms is then what the field
// shows.
void tst_ScreenTyping::refusedKeyIsShown()
{
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QFETCH(int, refused);

    QVERIFY(showDelays());
    const QString shown = m_text->property("text").toString();
    QQuickItem* frame = child(m_field, QStringLiteral("slideFieldChosenFrame"));
    QVERIFY(frame);
    SignRecorder signs(m_field, frame);
    QSignalSpy refusals(m_field, SIGNAL(keyRefused()));
    WriteSpies writes(m_fx->model());

    m_fx->click(child(m_field, QStringLiteral("slideFieldTextArea")));
    for (const QChar key : keys)
        QTest::keyClick(m_fx->view(), key.toLatin1());
    QCOMPARE(refusals.count(), refused);
    QCOMPARE(m_text->property("text").toString(), typed.isEmpty() ? shown : typed);
    // The sign came up for the first refused key, in the refusal's colour, whether or not it has
    // gone again since.
    QVERIFY(!signs.looks.isEmpty());
    const QColor refusal = m_field->property("outOfRangeColor").value<QColor>();
    for (const auto& look : qAsConst(signs.looks)) {
        QVERIFY(look.isVisible);
        QCOMPARE(look.border, refusal);
        QCOMPARE(QColor(look.fill.red(), look.fill.green(), look.fill.blue()), refusal);
        QVERIFY(look.fill.alpha() > 0);
    }
    if (m_field->property("isShowingRefusal").toBool())
        QVERIFY(ViewFixture::showsColour(m_fx->grab(frame->parentItem()), refusal));
    QVERIFY(m_fx->saveScreenshot(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));

    m_fx->key(Qt::Key_Escape);
    QCOMPARE(writes.total(), 0);
    QTRY_VERIFY(!m_field->property("isShowingRefusal").toBool());
}

QTEST_MAIN(tst_ScreenTyping)
#include "tst_screentyping.moc"

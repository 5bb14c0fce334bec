#include "../application/ApplicationTestSupport.h"
#include "screentestsupport.h"

#include "ZrqOutputItem.h"

#include <QQuickItem>
#include <QtTest>

using ScreenTest::child;
using ScreenTest::textItem;
using ScreenTest::WriteSpies;

namespace {

const QSize kWindow(640, 480);
constexpr int kListsTimeoutMs = 240000;

} // namespace

// A value typed into a field of the outputs, in the program's window, is written when the user
// leaves the field (Enter, Tab, a click anywhere outside it), at once; Escape puts back the shown
// value; whatever else takes the field away (the focus taken elsewhere, the window closing)
// writes nothing, then or later.
class tst_ScreenTyping : public ViewTestBase
{
    Q_OBJECT

private slots:
    void typedValueIsWrittenOnlyWhenConfirmed();
};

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
    QTRY_VERIFY_WITH_TIMEOUT(field->property("isLoaded").toBool(), kListsTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(other->property("isLoaded").toBool(), kListsTimeoutMs);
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

QTEST_MAIN(tst_ScreenTyping)
#include "tst_screentyping.moc"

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
    void typedValueIsWrittenOnlyWhenConfirmed_data();
    void typedValueIsWrittenOnlyWhenConfirmed();
};

void tst_ScreenTyping::typedValueIsWrittenOnlyWhenConfirmed_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("isWritten");

    QTest::newRow("Enter") << "enter" << true;
    QTest::newRow("Tab") << "tab" << true;
    QTest::newRow("a click on a label, which takes no focus") << "label" << true;
    QTest::newRow("a click on another field") << "other field" << true;
    QTest::newRow("a click on the back button") << "back" << true;
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("the focus taken by another control") << "focus" << false;
    QTest::newRow("the device going away") << "unplug" << false;
    QTest::newRow("the window closing") << "close" << false;
}

void tst_ScreenTyping::typedValueIsWrittenOnlyWhenConfirmed()
{
    QFETCH(QString, ending);
    QFETCH(bool, isWritten);

    QVERIFY(ScreenTest::startWithoutDevice(*m_fx));
    ZrqOutputItem* output = m_fx->model()->getOutput(0);
    output->updateDelay(0);
    QQuickItem* screen = showWorkingScreen(*m_fx, 2, kWindow);
    QVERIFY(screen);
    QQuickItem* list = m_fx->item(QStringLiteral("outputFlickable"));
    QQuickItem* field = m_fx->item(QStringLiteral("delayField0"));
    QQuickItem* other = m_fx->item(QStringLiteral("delayField1"));
    QVERIFY(list && field && other);
    QTRY_VERIFY_WITH_TIMEOUT(field->property("isLoaded").toBool(), kListsTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(other->property("isLoaded").toBool(), kListsTimeoutMs);
    m_fx->view()->grabWindow();
    // The delay row in sight.
    ScreenTest::bringIntoView(list, field);
    QQuickItem* text = child(field, QStringLiteral("slideFieldText"));
    const QString shown = text->property("text").toString();

    WriteSpies writes(m_fx->model());
    m_fx->click(child(field, QStringLiteral("slideFieldTextArea")));
    QVERIFY(field->property("isChosen").toBool());
    QTest::keyClick(m_fx->view(), '7');
    QCOMPARE(text->property("text").toString(), QStringLiteral("7"));
    QVERIFY(field->property("isTyping").toBool());
    QCOMPARE(writes.total(), 0);

    if (ending == QLatin1String("enter")) {
        m_fx->key(Qt::Key_Return);
    } else if (ending == QLatin1String("tab")) {
        m_fx->key(Qt::Key_Tab);
    } else if (ending == QLatin1String("label")) {
        QQuickItem* label = textItem(list, QStringLiteral("Delay"));
        QVERIFY(label);
        m_fx->click(label);
    } else if (ending == QLatin1String("other field")) {
        m_fx->click(child(other, QStringLiteral("slideFieldTextArea")));
        QVERIFY(other->property("isChosen").toBool());
    } else if (ending == QLatin1String("back")) {
        m_fx->click(m_fx->item(QStringLiteral("outputBackButton")));
    } else if (ending == QLatin1String("escape")) {
        m_fx->key(Qt::Key_Escape);
    } else if (ending == QLatin1String("focus")) {
        m_fx->item(QStringLiteral("outputBackButton"))->forceActiveFocus();
    } else if (ending == QLatin1String("unplug")) {
        // The field refuses edits while the device is away.
        m_fx->setModelConnected(false);
        QVERIFY(field->property("isReadOnly").toBool());
    } else {
        m_fx->view()->close();
        // The window's items go as the program's do at its end.
        m_fx->view()->setSource(QUrl());
        QCoreApplication::processEvents();
        QCOMPARE(writes.total(), 0);
        QCOMPARE(output->delay(), ushort(0));
        return;
    }

    // At once: written or put back, and the typing over.
    QCOMPARE(writes.total(), isWritten ? 1 : 0);
    QCOMPARE(output->delay() != 0, isWritten);
    QVERIFY(!field->property("isTyping").toBool());
    // The row nearest to 7 ms.
    auto showsTyped = [text] { return qAbs(text->property("text").toDouble() - 7.0) < 0.05; };
    if (isWritten)
        QVERIFY2(showsTyped(), qPrintable(text->property("text").toString()));
    else
        QCOMPARE(text->property("text").toString(), shown);
    QVERIFY(!text->hasActiveFocus());

    // Never later: the device (back), the screens change (the focus moves with them), and back.
    if (ending == QLatin1String("unplug"))
        m_fx->setModelConnected(true);
    QQuickItem* screens = m_fx->item(QStringLiteral("screenList"));
    m_fx->eval(QStringLiteral("currentIndex = 1"), screens);
    QTRY_VERIFY(!screens->property("moving").toBool());
    m_fx->eval(QStringLiteral("leaveMainFor(2)"), screens);
    QTRY_VERIFY(!screens->property("moving").toBool());
    QCOMPARE(writes.total(), isWritten ? 1 : 0);
    QCOMPARE(showsTyped(), isWritten);
}

QTEST_MAIN(tst_ScreenTyping)
#include "tst_screentyping.moc"

/*
 * Tests two JavaScript helpers through a small QML scene whose functions wrap them, so that C++
 * can call them as expressions. The scene is loaded anew before each test. The data-driven tests
 * paste a row's text into a call as JavaScript source and compare the result as a string.
 */
#include "ViewFixture.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QByteArray kScriptScene = R"(
import QtQuick 2.10
import "javascript/LogHelper.js" as LogHelper
import "javascript/StringUtils.js" as StringUtils
Item {
    function timestamp(date) { return LogHelper.timestamp(date) }
    function log(control, event, message) { LogHelper.log(control, event, message) }
    function formatNumber(text) { return StringUtils.formatNumber(text) }
}
)";

// Unanchored so that it can sit inside a longer expression. It checks only digit counts, so
// 2026.99.99 would pass the date part.
const char* const kTimestampPattern = R"(\d{4}\.\d{2}\.\d{2} \d{2}:\d{2}:\d{2}\.\d{3})";

} // namespace

class tst_BasicScripts : public ViewTestBase
{
    Q_OBJECT

private slots:
    void init();
    void timestampOfADate_data();
    void timestampOfADate();
    void timestampIsTheLocalTimeNow();
    void logLine();
    void formatNumber_data();
    void formatNumber();
};

void tst_BasicScripts::init()
{
    ViewTestBase::init();
    // A failure here makes Qt Test skip the test function, so no test runs against a scene that
    // did not load.
    QVERIFY2(m_fx->loadSource(kScriptScene, QSize(10, 10)), qPrintable(m_fx->errors().join('\n')));
}

void tst_BasicScripts::timestampOfADate_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("timestamp");

    // JavaScript counts months from 0 but days from 1: month 0 gives "01", and 6 milliseconds give
    // "006".
    QTest::newRow("every field padded") << "new Date(2026, 0, 2, 3, 4, 5, 6)"
                                        << "2026.01.02 03:04:05.006";
    QTest::newRow("widest fields") << "new Date(2026, 11, 31, 23, 59, 59, 999)"
                                   << "2026.12.31 23:59:59.999";
    QTest::newRow("midnight, tens of milliseconds") << "new Date(2027, 9, 10, 0, 0, 0, 40)"
                                                    << "2027.10.10 00:00:00.040";
}

void tst_BasicScripts::timestampOfADate()
{
    QFETCH(QString, date);
    QFETCH(QString, timestamp);
    QCOMPARE(m_fx->eval(QStringLiteral("timestamp(%1)").arg(date)).toString(), timestamp);
}

void tst_BasicScripts::timestampIsTheLocalTimeNow()
{
    // The two clock readings bracket the call, so the stamp has to fall between them however slow
    // the run is.
    const QDateTime before = QDateTime::currentDateTime();
    const QString text = m_fx->eval("timestamp()").toString();
    const QDateTime after = QDateTime::currentDateTime();

    QVERIFY2(
        QRegularExpression(QStringLiteral("^%1$").arg(kTimestampPattern)).match(text).hasMatch(),
        qPrintable(text));
    const QDateTime stamped
        = QDateTime::fromString(text, QStringLiteral("yyyy.MM.dd hh:mm:ss.zzz"));
    // One millisecond of slack on each side, since the stamp comes from another clock reading cut
    // to milliseconds.
    QVERIFY(stamped >= before.addMSecs(-1) && stamped <= after.addMSecs(1));
}

void tst_BasicScripts::logLine()
{
    // Has to be registered before the call that logs. Qt Test fails the test if no matching debug
    // message arrives.
    QTest::ignoreMessage(QtDebugMsg,
        QRegularExpression(QStringLiteral(R"(^\[%1\]\[PinPad\]\[onClicked\] key 5 \[x\]$)")
                               .arg(kTimestampPattern)));
    m_fx->eval("log('PinPad', 'onClicked', 'key 5 [x]')");
}

void tst_BasicScripts::formatNumber_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("text");

    // The inner quotes make the argument a JavaScript string; the last row has none and passes a
    // number.
    QTest::newRow("decimal comma") << "'1,5'"
                                   << "1.5";
    QTest::newRow("every comma") << "'1,234,5'"
                                 << "1.234.5";
    QTest::newRow("negative") << "'-0,25'"
                              << "-0.25";
    QTest::newRow("decimal point kept") << "'12.75'"
                                        << "12.75";
    QTest::newRow("empty") << "''"
                           << "";
    QTest::newRow("a number") << "3"
                              << "3";
}

void tst_BasicScripts::formatNumber()
{
    QFETCH(QString, argument);
    QFETCH(QString, text);
    QCOMPARE(m_fx->eval(QStringLiteral("formatNumber(%1)").arg(argument)).toString(), text);
}

QTEST_MAIN(tst_BasicScripts)
#include "tst_basicscripts.moc"

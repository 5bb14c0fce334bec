#include "ApplicationTestSupport.h"
#include "UrlRecorder.h"
#include "ViewFixture.h"

#include "RVAppVersion.h"
#include "ZrqModel.h"

#include <QDesktopServices>
#include <QQuickItem>
#include <QScopeGuard>
#include <QtTest>

class tst_ApplicationNotices : public ApplicationViewTestBase
{
    Q_OBJECT

private slots:
    void refusedEditShowsTheMatchingNotice_data();
    void refusedEditShowsTheMatchingNotice();
    void newVersionNoticeNamesTheVersion_data();
    void newVersionNoticeNamesTheVersion();
    void newVersionNoticeButtons_data();
    void newVersionNoticeButtons();

private:
    void publishNewVersion(QChar isBeta, const QString& url = QString());
};

void tst_ApplicationNotices::publishNewVersion(QChar isBeta, const QString& url)
{
    RVAppVersion version;
    version.setVersionString(QStringLiteral("2.12"));
    version.setIsBeta(isBeta);
    version.setUrlWin(url);
    m_fx->model()->setLatestAppDistantVersion(version);
    m_fx->model()->setHasNewAppDistantVersion(true);
}

void tst_ApplicationNotices::refusedEditShowsTheMatchingNotice_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("hwMode");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("text");

    const QString lockedText = QStringLiteral("Device is locked. Unlock to edit settings");
    const QString hwModeText = QStringLiteral(
        "Device in hardware mode. Please put mode switch in USER position to edit");
    QTest::newRow("locked, outputs")
        << "outputScreen" << true << false << "lockedPopup" << lockedText;
    QTest::newRow("locked in hardware mode, inputs")
        << "inputPatchScreen" << true << true << "lockedPopup" << lockedText;
    QTest::newRow("hardware mode, inputs")
        << "inputPatchScreen" << false << true << "hwModePopup" << hwModeText;
    QTest::newRow("hardware mode, outputs")
        << "outputScreen" << false << true << "hwModePopup" << hwModeText;
    QTest::newRow("neither") << "outputScreen" << false << false << QString() << QString();
}

void tst_ApplicationNotices::refusedEditShowsTheMatchingNotice()
{
    QFETCH(QString, screen);
    QFETCH(bool, locked);
    QFETCH(bool, hwMode);
    QFETCH(QString, notice);
    QFETCH(QString, text);

    loadWithoutDevice();
    m_fx->model()->updateSecurityStatus(
        locked ? QStringLiteral("locked") : QStringLiteral("unlocked"));
    m_fx->model()->updateIsHwMode(hwMode);
    QVERIFY(QMetaObject::invokeMethod(item(screen), "readOnlyInteraction"));

    for (const QString& each : {QStringLiteral("lockedPopup"), QStringLiteral("hwModePopup")}) {
        if (each == notice)
            QTRY_VERIFY(item(each)->opacity() > 0.5);
        else
            QCOMPARE(item(each)->isVisible(), false);
    }
    if (!notice.isEmpty()) {
        QCOMPARE(item(notice)->property("popupText").toString(), text);
        QVERIFY(m_fx->saveScreenshot(notice));
    }
}

void tst_ApplicationNotices::newVersionNoticeNamesTheVersion_data()
{
    QTest::addColumn<QChar>("isBeta");
    QTest::addColumn<QString>("text");

    QTest::newRow("release") << QChar('~') << "ORVI Quil 2.12 available";
    QTest::newRow("alpha") << QChar('a') << "ORVI Quil 2.12 (alpha) available";
    QTest::newRow("beta") << QChar('b') << "ORVI Quil 2.12 (beta) available";
    QTest::newRow("other letter") << QChar('r') << "ORVI Quil 2.12 (beta) available";
}

void tst_ApplicationNotices::newVersionNoticeNamesTheVersion()
{
    QFETCH(QChar, isBeta);
    QFETCH(QString, text);

    loadWithoutDevice();
    QQuickItem* notice = item("newAppVersionPopup");
    QVERIFY(!notice->isVisible());
    publishNewVersion(isBeta);

    QTRY_VERIFY(notice->opacity() > 0.5);
    QCOMPARE(notice->property("popupText").toString(), text);
    if (isBeta == QLatin1Char('~'))
        QVERIFY(m_fx->saveScreenshot(QStringLiteral("newAppVersionPopup")));
}

void tst_ApplicationNotices::newVersionNoticeButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("opened");

    QTest::newRow("download") << "downloadButton" << 1;
    QTest::newRow("discard") << "discardButton" << 0;
}

void tst_ApplicationNotices::newVersionNoticeButtons()
{
    QFETCH(QString, button);
    QFETCH(int, opened);

    const QString url = QStringLiteral("https://downloads.example.invalid/quil-2.12.exe");
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    const auto unsetHandler
        = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });
    loadWithoutDevice();
    publishNewVersion(QChar('~'), url);
    QQuickItem* notice = item("newAppVersionPopup");
    QTRY_COMPARE(notice->opacity(), 0.8);

    m_fx->click(item(button));
    QTRY_VERIFY(!notice->isVisible());
    QCOMPARE(recorder.opened.count(), opened);
    if (opened)
        QCOMPARE(recorder.opened.first(), QUrl(url));
}

QTEST_MAIN(tst_ApplicationNotices)
#include "tst_applicationnotices.moc"

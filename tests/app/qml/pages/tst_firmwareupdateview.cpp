/*
 * Runs the firmware update page on a page stack and plays both of its partners: a stub object in
 * place of the uploader, and drag-and-drop events sent straight to the window. Each test starts
 * with openPage(), which resets the stub's state and its list of loads, publishes it to QML and
 * loads the page. From there data runs two ways: dropped URLs come back as the file names the page
 * passes to reload(), and properties set on the stub show in the page's items.
 */
#include "PageHost.h"
#include "ViewFixture.h"

#include <QMimeData>
#include <QQuickItem>
#include <QtTest>

namespace {

// The uploader as the page sees it: its state, progress and log, and the files it was asked to
// load.
class UploaderStub : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString state MEMBER state NOTIFY stateChanged)
    Q_PROPERTY(double progress MEMBER progress NOTIFY progressChanged)
    Q_PROPERTY(QString debugMessage MEMBER debugMessage NOTIFY debugMessageChanged)
    Q_PROPERTY(QString fileMessage MEMBER fileMessage NOTIFY fileMessageChanged)

public:
    // The tests change these through setProperty(), which emits the NOTIFY signal when the value
    // changes; a plain assignment would leave QML bindings stale.
    QString state = QStringLiteral("Idle");
    double progress = 0;
    QString debugMessage;
    QString fileMessage;
    QStringList reloaded;

public slots:
    // Records every call, repeats included, so a test sees both the order and the number of loads.
    void reload(const QString& fileName) { reloaded << fileName; }

signals:
    void stateChanged();
    void progressChanged();
    void debugMessageChanged();
    void fileMessageChanged();
};

// Written as #AARRGGBB: alpha 7F is 127 of 255, so both colours are about half transparent.
const QColor kAreaColor(QStringLiteral("#7FFFFFFF"));
const QColor kDragColor(QStringLiteral("#7FFFFF00"));

} // namespace

class tst_FirmwareUpdateView : public ViewTestBase
{
    Q_OBJECT

private slots:
    void droppedUrlsReloadLocalImagesOnly_data();
    void droppedUrlsReloadLocalImagesOnly();
    void dragColoursTheAreaUntilItLeavesOrDrops();
    void uploaderStateDrivesThePage_data();
    void uploaderStateDrivesThePage();
    void fileWaitingOrRefusedIsSaid();

private:
    void openPage();
    // Looked up afresh on each call, so no pointer to an item of an earlier page is kept.
    QQuickItem* area() const { return m_fx->item("firmwareMessageArea"); }
    QColor areaColor() const { return area()->property("color").value<QColor>(); }
    void send(QEvent::Type type, const QList<QUrl>& urls);
    void drop(const QList<QUrl>& urls);

    UploaderStub m_uploader;
};

void tst_FirmwareUpdateView::openPage()
{
    // The list is no property and is cleared directly; the state goes through setProperty() so
    // that bindings hear of it.
    m_uploader.reloaded.clear();
    m_uploader.setProperty("state", QStringLiteral("Idle"));
    // Published before the page loads, so the page's bindings find the uploader when they are
    // first evaluated.
    m_fx->publish(QStringLiteral("firmwareUpdater"), QVariant::fromValue<QObject*>(&m_uploader));
    QVERIFY2(m_fx->loadSource(pageHostSource("qrc:/FirmwareUpdate/FirmwareUpdate.qml")),
        qPrintable(m_fx->errors().join('\n')));
    QVERIFY(area());
    QVERIFY(waitForFrame(m_fx->view()));
}

// A drag-and-drop event over the middle of the message area, as the window system sends it.
void tst_FirmwareUpdateView::send(QEvent::Type type, const QList<QUrl>& urls)
{
    const QPoint point = m_fx->scenePoint(area());
    // It can live on the stack because sendEvent() returns only after the event was handled.
    QMimeData data;
    data.setUrls(urls);
    // A leave event carries neither position nor data, so the URLs are ignored here.
    if (type == QEvent::DragLeave) {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(m_fx->view(), &event);
    } else if (type == QEvent::Drop) {
        QDropEvent event(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_fx->view(), &event);
    } else {
        // The type argument lets this one class serve both DragEnter and DragMove.
        QDragMoveEvent event(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier, type);
        QCoreApplication::sendEvent(m_fx->view(), &event);
    }
}

void tst_FirmwareUpdateView::drop(const QList<QUrl>& urls)
{
    // Qt Quick hands a drop to the items that accepted the drag on its way in, so the enter has to
    // come first.
    send(QEvent::DragEnter, urls);
    send(QEvent::DragMove, urls);
    send(QEvent::Drop, urls);
}

void tst_FirmwareUpdateView::droppedUrlsReloadLocalImagesOnly_data()
{
    QTest::addColumn<QStringList>("drops");
    QTest::addColumn<QStringList>("reloaded");

    // One entry per drop: its URLs separated by blanks.
    QTest::newRow("local image") << QStringList {"file:///tmp/images/new.rvf"}
                                 << QStringList {"/tmp/images/new.rvf"};
    // The name holds a literal "%20", which the URL carries as "%2520": decoding once gives the
    // path back, decoding twice would turn it into a blank. The real blank is encoded too, so the
    // test's split at blanks keeps the URL whole.
    const QString escaped = QString::fromUtf8("/tmp/my images/fw #2?%20\u00e9.rvf");
    QTest::newRow("escaped characters")
        << QStringList {QString::fromLatin1(QUrl::fromLocalFile(escaped).toEncoded())}
        << QStringList {escaped};
    // One drop loads one file: a.txt is passed over, b.rvf matches, and c.rvf comes too late.
    QTest::newRow("first image of several")
        << QStringList {"file:///tmp/a.txt file:///tmp/b.rvf file:///tmp/c.rvf"}
        << QStringList {"/tmp/b.rvf"};
    // Three separate drops: another extension, a name without the dot, and ".rvf" in the middle of
    // the name.
    QTest::newRow("other extension") << QStringList {"file:///tmp/a.bin", "file:///tmp/rvf",
        "file:///tmp/a.rvf.txt"} << QStringList();
    // The last URL has the file scheme but names a host, so the scheme alone does not make a file
    // local.
    QTest::newRow("not a local file") << QStringList {"http://example.com/a.rvf",
        "qrc:/FirmwareUpdate/ZRQ_firmware.rvf", "file://server/share/a.rvf"}
                                      << QStringList();
    // The uploader decides: it reads the same file again when its image came from another one.
    QTest::newRow("same file twice") << QStringList {"file:///tmp/a.rvf", "file:///tmp/a.rvf"}
                                     << QStringList {"/tmp/a.rvf", "/tmp/a.rvf"};
    QTest::newRow("back to the first file")
        << QStringList {"file:///tmp/a.rvf", "file:///tmp/b.rvf", "file:///tmp/a.rvf"}
        << QStringList {"/tmp/a.rvf", "/tmp/b.rvf", "/tmp/a.rvf"};
}

void tst_FirmwareUpdateView::droppedUrlsReloadLocalImagesOnly()
{
    QFETCH(QStringList, drops);
    QFETCH(QStringList, reloaded);

    openPage();
    for (const QString& urls : qAsConst(drops)) {
        QList<QUrl> list;
        for (const QString& url : urls.split(' '))
            list << QUrl(url);
        drop(list);
    }
    // Compares the whole list in order, so an extra load fails as well as a missing one.
    QCOMPARE(m_uploader.reloaded, reloaded);
}

void tst_FirmwareUpdateView::dragColoursTheAreaUntilItLeavesOrDrops()
{
    openPage();
    const QList<QUrl> image {QUrl(QStringLiteral("file:///tmp/a.rvf"))};
    QCOMPARE(areaColor(), kAreaColor);

    send(QEvent::DragEnter, image);
    QCOMPARE(areaColor(), kDragColor);
    // Entering loads nothing: the image is loaded when dropped.
    QVERIFY(m_uploader.reloaded.isEmpty());
    send(QEvent::DragLeave, image);
    QCOMPARE(areaColor(), kAreaColor);

    send(QEvent::DragEnter, image);
    // No leave event follows a drop, so the drop itself has to restore the colour.
    send(QEvent::Drop, image);
    QCOMPARE(areaColor(), kAreaColor);
    // Exactly one entry: the first drag, which left again, loaded nothing.
    QCOMPARE(m_uploader.reloaded, QStringList {"/tmp/a.rvf"});
}

void tst_FirmwareUpdateView::uploaderStateDrivesThePage_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("progressShown");
    QTest::addColumn<bool>("backLeaves");

    QTest::newRow("Idle") << "Idle" << false << false << true;
    QTest::newRow("UploadingMain") << "UploadingMain" << true << true << false;
    QTest::newRow("UploadingDsp") << "UploadingDsp" << true << false << false;
    QTest::newRow("UploadingPreset") << "UploadingPreset" << true << false << false;
    // Not busy and without a progress bar, yet Back stays on the page: only Idle lets the user
    // leave.
    QTest::newRow("WaitReconnection") << "WaitReconnection" << false << false << false;
}

void tst_FirmwareUpdateView::uploaderStateDrivesThePage()
{
    QFETCH(QString, state);
    QFETCH(bool, busy);
    QFETCH(bool, progressShown);
    QFETCH(bool, backLeaves);

    openPage();
    m_uploader.setProperty("debugMessage", QStringLiteral("Uploading Main\nBlock 12 of 30"));
    m_uploader.setProperty("progress", 0.4);
    m_uploader.setProperty("state", state);

    QCOMPARE(m_fx->item("firmwareBusyIndicator")->property("running").toBool(), busy);
    QCOMPARE(m_fx->item("firmwareProgressBar")->isVisible(), progressShown);
    // Checked in every state, as the bar's value follows the progress even while the bar is
    // hidden.
    QCOMPARE(m_fx->item("firmwareProgressBar")->property("value").toDouble(), 0.4);
    QCOMPARE(m_fx->item("firmwareMessage")->property("text").toString(), m_uploader.debugMessage);
    if (state == "UploadingMain")
        QVERIFY(m_fx->saveScreenshot(QStringLiteral("uploading")));

    m_fx->click(m_fx->item("firmwareBackButton"));
    // The stack holds the first page and this one, depth 2; leaving pops this one and gives 1.
    QCOMPARE(m_fx->eval("stack.depth").toInt(), backLeaves ? 1 : 2);
}

void tst_FirmwareUpdateView::fileWaitingOrRefusedIsSaid()
{
    openPage();
    QQuickItem* line = m_fx->item("firmwareFileMessage");
    QVERIFY(line);
    QVERIFY(!line->isVisible());

    m_uploader.setProperty("state", QStringLiteral("UploadingMain"));
    m_uploader.setProperty(
        "fileMessage", QStringLiteral("/tmp/a.rvf will be loaded once the upload has ended"));
    QVERIFY(line->isVisible());
    QCOMPARE(line->property("text").toString(), m_uploader.fileMessage);
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("file-waiting")));

    // An empty message hides the line again, though the state is still UploadingMain: the text
    // decides, not the state.
    m_uploader.setProperty("fileMessage", QString());
    QVERIFY(!line->isVisible());
}

// The Q_OBJECT classes are defined in this .cpp, so their moc code is included after them.
QTEST_MAIN(tst_FirmwareUpdateView)
#include "tst_firmwareupdateview.moc"

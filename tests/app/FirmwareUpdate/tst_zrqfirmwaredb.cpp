/*
 * Tests the firmware catalogue, ZrqFirmwareDb, together with the update controller that feeds it.
 * A Rig joins the catalogue, the controller and its worker, which reads image files on another
 * thread; once started, it has the built-in image loaded. A case typically writes a small image
 * made with Builder, has it loaded through the controller, and compares the catalogue's lists,
 * versions and availability queries with what the image holds. Results reach the test through the
 * event loop, so cases wait on signals or on the Idle state before they check or ask for the next
 * file.
 */
#include "FirmwareLinkTestBase.h"
#include "FirmwareTestSupport.h"
#include "FirmwareUpdateRig.h"
#include "QLoggerManager.h"
#include "ZrqFirmwareConstants.h"
#include "ZrqFirmwareDb.h"
#include "ZrqFirmwareUpdateController.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace FirmwareTestSupport;
using Rig = FirmwareUpdateRig;

class tst_ZrqFirmwareDb : public FirmwareLinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();

    void emptyUntilAnImageIsLoaded();
    void builtInImage();
    void queriesOfASmallImage_data();
    void queriesOfASmallImage();
    void failedLoadKeepsTheCatalogue_data();
    void failedLoadKeepsTheCatalogue();
    void invokablesFromQml();
    void reloadsInALoopWhileTheGuiReads();
    void fileAskedForAsTheWorkerComesBackIsReadOnce();
};

void tst_ZrqFirmwareDb::initTestCase()
{
    // This slot takes the place of the base class's slot of the same name, so the shared set-up
    // must be called by hand, and before the log level is changed.
    FirmwareLinkTestBase::initTestCase();
    // The built-in image logs every section; keep the records few.
    QLogger::QLoggerManager::getInstance()->overwriteLogLevel(QLogger::Warning);
}

void tst_ZrqFirmwareDb::emptyUntilAnImageIsLoaded()
{
    ZrqFirmwareDb db;
    QSignalSpy changed(&db, &ZrqFirmwareDb::dataChanged);
    // Called directly, with neither a controller nor an image behind the catalogue: it must leave
    // everything empty and announce no change.
    db.updateDb();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(db.mainFwVersion(), QString());
    QCOMPARE(db.dspFwVersion(), QString());
    QCOMPARE(db.presetFwVersion(), QString());
    QVERIFY(db.mains().isEmpty());
    QVERIFY(db.subs().isEmpty());
    // A preset id, the cabinet id that is its first two characters, and a null string: no query
    // may match on an empty catalogue.
    for (const QString& id : {QStringLiteral("XX0"), QStringLiteral("XX"), QString()}) {
        QVERIFY(!db.isCabinetAvailable(id));
        QVERIFY(!db.isSubAvailable(id));
        QVERIFY(!db.isMainSpeakerAvailable(id));
        QVERIFY(!db.isPresetAvailable(id));
    }
}

void tst_ZrqFirmwareDb::builtInImage()
{
    Rig rig;
    QVERIFY(rig.start());
    ZrqFirmwareDb& db = rig.db;
    // A reference to the rig's own pointer, so the reset at the end of the case destroys the
    // controller while the catalogue and the rest of the rig still exist.
    std::unique_ptr<ZrqFirmwareUpdateController>& controller = rig.controller;

    QCOMPARE(db.mainFwVersion(), QStringLiteral("2.11"));
    QCOMPARE(db.dspFwVersion(), QStringLiteral("2.11"));
    // The version of a main preset and that of a sub preset, joined by a slash.
    QCOMPARE(db.presetFwVersion(), QStringLiteral("2.11/2.11"));
    QCOMPARE(db.mains(), controller->mainPresetIds());
    QCOMPARE(db.subs(), controller->subPresetIds());
    QVERIFY(!db.mains().isEmpty());
    QVERIFY(!db.subs().isEmpty());
    // One cabinet entry for each preset, without merging: two presets of the same cabinet give two
    // entries.
    QCOMPARE(db.m_cabinets.size(), db.mains().size() + db.subs().size());
    QVERIFY(db.isMainSpeakerAvailable(QStringLiteral("XX0")));

    // A direct call, with no sender, changes nothing.
    QSignalSpy changed(&db, &ZrqFirmwareDb::dataChanged);
    // Copied before the call, so that the comparison below is with the earlier content.
    const QStringList mains = db.mains();
    db.updateDb();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(db.mains(), mains);
    QCOMPARE(db.mainFwVersion(), QStringLiteral("2.11"));

    controller.reset();
}

void tst_ZrqFirmwareDb::queriesOfASmallImage_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("available");

    // Mains AB1 and KC0, subs AB7 and ZZ3: cabinet AB comes from a main and a sub.
    QTest::newRow("cabinet of a main and a sub") << "cabinet"
                                                 << "AB" << true;
    QTest::newRow("cabinet of a main") << "cabinet"
                                       << "KC" << true;
    QTest::newRow("cabinet of a sub") << "cabinet"
                                      << "ZZ" << true;
    // Ids are compared with case, here and in the other lower-case rows.
    QTest::newRow("cabinet in lower case") << "cabinet"
                                           << "ab" << false;
    // A cabinet id is the two characters before the preset's digit; the longer preset id must not
    // match by its beginning.
    QTest::newRow("cabinet as a preset id") << "cabinet"
                                            << "AB1" << false;
    QTest::newRow("main preset") << "preset"
                                 << "KC0" << true;
    QTest::newRow("sub preset") << "preset"
                                << "ZZ3" << true;
    QTest::newRow("preset in lower case") << "preset"
                                          << "kc0" << false;
    // Cabinet AB exists, but no preset AB2 does: sharing a cabinet with AB1 and AB7 is not enough.
    QTest::newRow("unknown preset") << "preset"
                                    << "AB2" << false;
    QTest::newRow("main speaker") << "main"
                                  << "AB1" << true;
    // Mains and subs are separate lists: ZZ3 is a known preset but not a main speaker, just as AB1
    // below is not a sub.
    QTest::newRow("sub as main speaker") << "main"
                                         << "ZZ3" << false;
    QTest::newRow("sub") << "sub"
                         << "AB7" << true;
    QTest::newRow("main as sub") << "sub"
                                 << "AB1" << false;
    QTest::newRow("sub in lower case") << "sub"
                                       << "zz3" << false;
}

void tst_ZrqFirmwareDb::queriesOfASmallImage()
{
    QFETCH(QString, query);
    QFETCH(QString, id);
    QFETCH(bool, available);

    Builder builder;
    // The presets are deliberately out of id order, KC0 before AB1 and ZZ3 before AB7, and each
    // has its own version. The checks below can thus tell sorting by id from file order: in file
    // order the preset version would be 2a11/2c11. "PASS" makes a preset a main, "SUB " a sub.
    const QByteArray image = Builder::frame(builder.section("OZRQ", 2, 16, "2.11"))
        + Builder::frame(builder.section("ODSP", 1, 16, "2.12"))
        + Builder::frame(builder.preset("KC0", "PASS", 1, 140, "2a11"))
        + Builder::frame(builder.preset("AB1", "PASS", 1, 140, "2b11"))
        + Builder::frame(builder.preset("ZZ3", "SUB ", 1, 140, "2c11"))
        + Builder::frame(builder.preset("AB7", "SUB ", 1, 140, "2d11"));

    Rig rig;
    QVERIFY(rig.start());
    ZrqFirmwareDb& db = rig.db;
    std::unique_ptr<ZrqFirmwareUpdateController>& controller = rig.controller;
    QVERIFY(rig.reload(write(image)));

    QCOMPARE(db.mainFwVersion(), QStringLiteral("2.11"));
    QCOMPARE(db.dspFwVersion(), QStringLiteral("2.12"));
    // The first main and the first sub in id order.
    QCOMPARE(db.presetFwVersion(), QStringLiteral("2b11/2d11"));
    QCOMPARE(db.mains(), QStringList({"AB1", "KC0"}));
    QCOMPARE(db.subs(), QStringList({"AB7", "ZZ3"}));
    // The mains' cabinets come first, then the subs', each group in id order; AB stays twice, once
    // for AB1 and once for AB7.
    QCOMPARE(db.m_cabinets, QStringList({"AB", "KC", "AB", "ZZ"}));

    bool result = false;
    // The query column picks the method. Any word but the first three ends in the sub query, so a
    // new kind of query needs its own branch here.
    if (query == QLatin1String("cabinet"))
        result = db.isCabinetAvailable(id);
    else if (query == QLatin1String("preset"))
        result = db.isPresetAvailable(id);
    else if (query == QLatin1String("main"))
        result = db.isMainSpeakerAvailable(id);
    else
        result = db.isSubAvailable(id);
    QCOMPARE(result, available);

    controller.reset();
}

void tst_ZrqFirmwareDb::failedLoadKeepsTheCatalogue_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<bool>("missing");

    Builder builder(5);
    // A complete image with version 2.70 and preset RR1, neither of which is in the image loaded
    // first: a trace of it in the catalogue would show at once.
    const QByteArray whole = Builder::frame(builder.section("OZRQ", 2, 16, "2.70"))
        + Builder::frame(builder.section("ODSP", 1, 16))
        + Builder::frame(builder.preset("RR1", "PASS", 1, 140));
    // The flag makes the test use a path that was never written; the image column is not used
    // then.
    QTest::newRow("missing file") << QByteArray() << true;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("file of zeros") << QByteArray(whole.size(), '\0') << false;
    // The last byte belongs to the preset's frame, so the two firmware frames before it are still
    // whole; the load must fail as a whole all the same.
    QTest::newRow("truncated file") << whole.chopped(1) << false;
    // The ODSP frame starts 4 bytes ahead of its tag, so this cut falls exactly between two
    // frames. What is left is a sound OZRQ frame with no DSP firmware or preset after it.
    QTest::newRow("main firmware only") << whole.left(whole.indexOf("ODSP") - 4) << false;
}

void tst_ZrqFirmwareDb::failedLoadKeepsTheCatalogue()
{
    QFETCH(QByteArray, image);
    QFETCH(bool, missing);

    Builder builder;
    // Mains only: the preset version has no sub part.
    const QString small = write(Builder::frame(builder.section("OZRQ", 2, 16, "2.50"))
        + Builder::frame(builder.section("ODSP", 1, 16))
        + Builder::frame(builder.preset("QQ1", "PASS", 1, 140)));

    Rig rig;
    QVERIFY(rig.start());
    ZrqFirmwareDb& db = rig.db;
    std::unique_ptr<ZrqFirmwareUpdateController>& controller = rig.controller;
    QVERIFY(rig.reload(small));
    // The slash stays when there is no sub, with nothing behind it.
    QCOMPARE(db.presetFwVersion(), QStringLiteral("2.11/"));
    QCOMPARE(db.mains(), QStringList({"QQ1"}));
    QVERIFY(db.subs().isEmpty());

    // The spies are made only after the first load has fully ended, so that its signals are not
    // counted as those of the failing one.
    QTRY_COMPARE(controller->state(), QStringLiteral("Idle"));
    QSignalSpy changed(&db, &ZrqFirmwareDb::dataChanged);
    QSignalSpy failed(controller.get(), &ZrqFirmwareUpdateController::failed);
    QSignalSpy loadFailed(controller.get(), &ZrqFirmwareUpdateController::loadFailed);
    // Returns before the file is read; the outcome comes as a signal, which the next line waits
    // for up to 10 seconds.
    controller->reload(missing ? m_dir.filePath(QStringLiteral("missing.rvf")) : write(image));
    QVERIFY(loadFailed.wait(10000));
    QTRY_COMPARE(controller->state(), QStringLiteral("Idle"));
    // A load failure is no upload failure.
    QCOMPARE(failed.count(), 0);
    QCOMPARE(changed.count(), 0);
    // The worker still holds what the catalogue lists.
    QCOMPARE(controller->mainFwVersion(), QStringLiteral("2.50"));
    QCOMPARE(controller->mainPresetIds(), QStringList({"QQ1"}));
    QCOMPARE(db.mainFwVersion(), QStringLiteral("2.50"));
    QCOMPARE(db.presetFwVersion(), QStringLiteral("2.11/"));
    QCOMPARE(db.mains(), QStringList({"QQ1"}));
    // The message names the firmware still in use, 2.50, not the 2.70 of the refused file.
    QVERIFY(controller->fileMessage().contains(QStringLiteral("firmware 2.50 kept")));

    controller.reset();
}

void tst_ZrqFirmwareDb::invokablesFromQml()
{
    Rig rig;
    QVERIFY(rig.start());
    ZrqFirmwareDb& db = rig.db;
    std::unique_ptr<ZrqFirmwareUpdateController>& controller = rig.controller;

    // Declared after the rig and so destroyed before it: the engine never outlives the catalogue
    // it refers to.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("firmwareDb"), &db);
    const auto evaluate = [&engine](const QString& text) {
        QQmlExpression expression(engine.rootContext(), nullptr, text);
        const QVariant value = expression.evaluate();
        // A method that QML can't call makes the expression fail. The error is printed, and the
        // value returned is then no boolean, so the comparison fails with its cause in the output.
        if (expression.hasError())
            qWarning() << expression.error().toString();
        return value;
    };
    QCOMPARE(evaluate(QStringLiteral("firmwareDb.isCabinetAvailable('XX')")), QVariant(true));
    QCOMPARE(evaluate(QStringLiteral("firmwareDb.isCabinetAvailable('xx')")), QVariant(false));
    QCOMPARE(evaluate(QStringLiteral("firmwareDb.isPresetAvailable('XX0')")), QVariant(true));
    QCOMPARE(evaluate(QStringLiteral("firmwareDb.isMainSpeakerAvailable('XX0')")), QVariant(true));
    QCOMPARE(evaluate(QStringLiteral("firmwareDb.isSubAvailable('XX0')")), QVariant(false));

    controller.reset();
}

void tst_ZrqFirmwareDb::reloadsInALoopWhileTheGuiReads()
{
    Builder builder;
    const QString first = write(Builder::frame(builder.section("OZRQ", 2, 16, "2.11"))
        + Builder::frame(builder.section("ODSP", 1, 16))
        + Builder::frame(builder.preset("AA1", "PASS", 1, 140))
        + Builder::frame(builder.preset("AA2", "SUB ", 1, 140)));
    const QString second = write(Builder::frame(builder.section("OZRQ", 2, 16, "2.22"))
        + Builder::frame(builder.section("ODSP", 1, 16))
        + Builder::frame(builder.preset("BB1", "PASS", 1, 140))
        + Builder::frame(builder.preset("BB2", "SUB ", 1, 140)));
    const QString builtIn = QString::fromLatin1(kFwBuiltInImagePath);

    Rig rig;
    QVERIFY(rig.start());
    ZrqFirmwareDb& db = rig.db;
    std::unique_ptr<ZrqFirmwareUpdateController>& controller = rig.controller;

    // The worker reads the next image while this thread reads the catalogue and the controller.
    QSignalSpy loaded(controller.get(), &ZrqFirmwareUpdateController::fwLoaded);
    const QStringList paths {first, second, builtIn};
    // The paths repeat every three reloads, and the last index, 12, gives 12 % 3 = 0, the first
    // image. The checks after the loop depend on it: another count must also be a multiple of
    // three plus one.
    constexpr int kReloads = 13;
    for (int i = 0; i < kReloads; ++i) {
        QTRY_COMPARE(controller->state(), QStringLiteral("Idle"));
        controller->reload(paths.at(i % paths.size()));
        // The spy was made after the start, so reload i has ended when it holds i + 1 signals.
        while (loaded.count() <= i) {
            // One preset of each image. Whichever load is under way, the catalogue must show the
            // old image or the new one, never an empty state between them.
            QVERIFY(db.isPresetAvailable(QStringLiteral("AA1"))
                || db.isPresetAvailable(QStringLiteral("BB1"))
                || db.isPresetAvailable(QStringLiteral("XX0")));
            QVERIFY(!controller->mainFwVersion().isEmpty());
            QVERIFY(!controller->mainPresetId(0).isEmpty());
            // Runs the event loop for up to 1 ms. Without it the worker's results would never be
            // delivered to this thread, and the loop would not end.
            loaded.wait(1);
        }
    }
    QTRY_COMPARE(controller->state(), QStringLiteral("Idle"));
    // Delivers what is still queued for this thread before the final content is read.
    QCoreApplication::processEvents();
    // The last reload was the first image.
    QCOMPARE(db.mains(), QStringList({"AA1"}));
    QCOMPARE(db.subs(), QStringList({"AA2"}));
    QCOMPARE(db.presetFwVersion(), QStringLiteral("2.11/2.11"));

    controller.reset();
}

// The worker's own request and the caller's signal both announce a file asked for just as the
// worker enters Idle: the caller's arrives after the worker has read it.
void tst_ZrqFirmwareDb::fileAskedForAsTheWorkerComesBackIsReadOnce()
{
    Builder builder;
    const QString first = write(Builder::frame(builder.section("OZRQ", 2, 16, "2.11"))
        + Builder::frame(builder.section("ODSP", 1, 16))
        + Builder::frame(builder.preset("AA1", "PASS", 1, 140)));
    const QString second = write(Builder::frame(builder.section("OZRQ", 2, 16, "2.22"))
        + Builder::frame(builder.section("ODSP", 1, 16))
        + Builder::frame(builder.preset("BB1", "PASS", 1, 140)));

    Rig rig;
    QVERIFY(rig.start());
    // Once the first file is in, the second is asked for from this thread in the instant
    // between the worker's Idle and its look for a file waiting.
    std::atomic<bool> armed {true};
    QObject::connect(
        rig.worker(), &ZrqFirmwareWorker::stateChanged, rig.worker(),
        [&](ZrqFirmwareWorker::enState state) {
            // The state is tested first, so other states leave the flag alone. The exchange then
            // lets only one Idle through; the later ones, after the second file and the built-in
            // one, do nothing.
            if (state != ZrqFirmwareWorker::enState_Idle || !armed.exchange(false))
                return;
            // Runs reload on the catalogue's thread and holds the worker until it returns. This
            // works only because that is another thread and its event loop is running, inside the
            // rig.reload below; on the worker's own thread it would wait for itself forever.
            QMetaObject::invokeMethod(
                &rig.db, [&] { rig.controller->reload(second); }, Qt::BlockingQueuedConnection);
        },
        Qt::DirectConnection);
    // Loads made by the start are left out of the count.
    const int loadsBefore = rig.log.entries.count(QStringLiteral("fwLoaded"));
    QVERIFY(rig.reload(first));
    QTRY_VERIFY(rig.db.isPresetAvailable(QStringLiteral("BB1")));
    // Shows that the request was really made from inside the state change, and not that the case
    // passed without it.
    QVERIFY(!armed);
    // A file asked for later is read after any load still on its way.
    QVERIFY(rig.reload(QString::fromLatin1(kFwBuiltInImagePath)));
    QVERIFY(rig.db.isPresetAvailable(QStringLiteral("XX0")));
    // One each for the first, the second and the built-in image; a second reading of the same file
    // would make it 4.
    QCOMPARE(rig.log.entries.count(QStringLiteral("fwLoaded")) - loadsBefore, 3);
}

// Creates the application object before the cases run; the queued calls and the waits above need
// its event loop.
QTEST_MAIN(tst_ZrqFirmwareDb)
#include "tst_zrqfirmwaredb.moc"

/*
 * Runs a whole ZrqManager against a loopback HTTP server and a simulated HID library, and checks
 * how its look-up of the published version ends. init() points the update address at the server
 * before a test builds its manager, because the constructor already creates the notifier that uses
 * it. A test then waits in the event loop for the manager's or the state machine's signal and
 * reads the outcome from the model and from the server's list of requests. cleanup() destroys the
 * manager while the server still exists.
 */
#include "HidSimulator.h"
#include "HidSimulatorDeviceResponder.h"
#include "LinkTestBase.h"
#include "LoopbackHttpServer.h"
#include "LoopbackTestFixture.h"
#include "QuilTypes.h"
#include "RVDistantVersionNotifier.h"
#include "ZrqManager.h"
#include "ZrqModel.h"
#include "ZrqStateMachine.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// An upper limit only: QSignalSpy::wait() returns as soon as the signal arrives.
constexpr int kLongWaitMs = 20000;
// The closing slash is needed, as the file name is appended directly, giving
// "/software-update/quil/last_version.xml".
const QString kFolder = QStringLiteral("/software-update/quil/");

// One arg() call replaces every %1, so "2.12" ends up in the version element and in both download
// addresses.
QByteArray descriptionXml(const QString& version)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LastVersion>\n"
                          "\t<Date>2020-01-31</Date>\n\t<Time>12:00:00.000</Time>\n"
                          "\t<Version>%1</Version>\n\t<DownloadUrl>\n"
                          "\t\t<mac>https://mac.example/%1</mac>\n"
                          "\t\t<win>https://win.example/%1</win>\n\t</DownloadUrl>\n"
                          "</LastVersion>\n")
        .arg(version)
        .toUtf8();
}

} // namespace

class tst_ZrqManagerVersionCheck : public LinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void checkEndsWithNotifierGone_data();
    void checkEndsWithNotifierGone();
    void switchedOffMakesNoNotifier();

private:
    // The manager with the simulated device library in place, no device plugged in.
    std::unique_ptr<ZrqManager> makeManager(bool autoUpdateEnabled);

    LoopbackHttpServer* m_server = nullptr;
    std::shared_ptr<HidSimulatorDeviceResponder> m_device;
    // Held as a member so that cleanup() also destroys it when a failed check leaves the test
    // early.
    std::unique_ptr<ZrqManager> m_manager;
};

void tst_ZrqManagerVersionCheck::initTestCase()
{
    // Moves the standard paths to test locations, so it has to come before the first manager is
    // built.
    QStandardPaths::setTestModeEnabled(true);
    QuilTypes::registerTypes();
    LoopbackTestFixture::initTestCase();
}

void tst_ZrqManagerVersionCheck::cleanupTestCase()
{
    LoopbackTestFixture::cleanupTestCase();
}

void tst_ZrqManagerVersionCheck::init()
{
    LinkTestBase::init();
    m_server = LoopbackTestFixture::startCase(this);
    QVERIFY(m_server->isListening());
    ZrqManager::setUpdateBaseAddressForTests(m_server->url(kFolder).toString());
    m_device = std::make_shared<HidSimulatorDeviceResponder>();
    HidSimulator::setResponder(m_device);
    HidSimulator::setReadTimeoutCap(20);
}

void tst_ZrqManagerVersionCheck::cleanup()
{
    m_manager.reset();
    // Objects handed to deleteLater() normally wait for an event loop. This deletes them now,
    // before the server they may still refer to is ended.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The setting is static and outlives the manager, so this test's server address must not stay
    // in it.
    ZrqManager::setUpdateBaseAddressForTests(QString());
    LoopbackTestFixture::endCase(m_server);
    LinkTestBase::cleanup();
}

std::unique_ptr<ZrqManager> tst_ZrqManagerVersionCheck::makeManager(bool autoUpdateEnabled)
{
    return std::make_unique<ZrqManager>(autoUpdateEnabled);
}

// An empty "published" sets no route on the server. An empty "expectedLatest" means that the model
// reports nothing new: 2.11 is found but counts as the same version, while 2.12 is reported.
void tst_ZrqManagerVersionCheck::checkEndsWithNotifierGone_data()
{
    QTest::addColumn<QString>("published");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("expectedLatest");

    QTest::newRow("newer version") << "2.12" << false << "2.12";
    QTest::newRow("same version") << "2.11" << false << "";
    QTest::newRow("no description (404)") << "" << false << "";
    QTest::newRow("server unreachable") << "" << true << "";
}

// The notifier is deleted from inside its own distantVersionFinished: ASan shows a regression.
void tst_ZrqManagerVersionCheck::checkEndsWithNotifierGone()
{
    QFETCH(QString, published);
    QFETCH(bool, refused);
    QFETCH(QString, expectedLatest);
    if (!published.isEmpty()) {
        m_server->setRoute("GET", kFolder + QStringLiteral("last_version.xml"),
            LoopbackHttpServer::answer(200, descriptionXml(published)));
    }
    // Replaces the address set by init(); it must happen before the manager is made.
    if (refused) {
        ZrqManager::setUpdateBaseAddressForTests(
            LoopbackHttpServer::refusedUrl(kFolder).toString());
    }

    m_manager = makeManager(true);
    ZrqModel* model = m_manager->model();
    // The notifier is a child of the manager, so findChild() tells whether it exists. Finding it
    // here gives the later null result its meaning.
    QVERIFY(m_manager->findChild<RVDistantVersionNotifier*>() != nullptr);
    QSignalSpy checked(m_manager.get(), &ZrqManager::distantVersionChecked);
    QSignalSpy latestChanged(model, &ZrqModel::latestDistantVersionChanged);
    QSignalSpy hasNewChanged(model, &ZrqModel::hasNewAppDistantVersionChanged);
    // Nothing is asked before the firmware image is loaded.
    QVERIFY(m_server->requests().isEmpty());

    QVERIFY(checked.wait(kLongWaitMs));
    QCOMPARE(checked.count(), 1);
    QVERIFY(m_manager->findChild<RVDistantVersionNotifier*>() == nullptr);
    // A refused connection never reaches this server, so requests are counted in the other rows
    // only. Exactly one means that even a 404 is not asked for again.
    if (!refused) {
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(
            m_server->requests().at(0).path, QByteArray("/software-update/quil/last_version.xml"));
    }
    QCOMPARE(model->latestAppDistantVersion().versionString(), expectedLatest);
    QCOMPARE(model->hasNewAppDistantVersion(), !expectedLatest.isEmpty());
    // Without a newer version the model's values stay as they were, and it must not signal a
    // change either.
    if (expectedLatest.isEmpty()) {
        QCOMPARE(latestChanged.count(), 0);
        QCOMPARE(hasNewChanged.count(), 0);
    }

    // The program goes on: the state machine left Loading and waits for a device.
    ZrqStateMachine* machine = m_manager->findChild<ZrqStateMachine*>();
    QVERIFY(machine->isRunning());
    QCOMPARE(model->state(), QStringLiteral("WaitingZrq"));
}

void tst_ZrqManagerVersionCheck::switchedOffMakesNoNotifier()
{
    // A newer version is on offer, so an unwanted check would get an answer and show up in the
    // model as well as in the requests.
    m_server->setRoute("GET", kFolder + QStringLiteral("last_version.xml"),
        LoopbackHttpServer::answer(200, descriptionXml(QStringLiteral("2.12"))));
    m_manager = makeManager(false);
    ZrqModel* model = m_manager->model();
    QVERIFY(m_manager->findChild<RVDistantVersionNotifier*>() == nullptr);
    QVERIFY(!model->autoUpdateEnabled());

    // The constructor's set-up ends at once when checking is off; a repeat shows it.
    QSignalSpy checked(m_manager.get(), &ZrqManager::distantVersionChecked);
    m_manager->initializeDistantVersionNotifier();
    // The signal is counted without running the event loop: with checking off it is emitted inside
    // the call itself.
    QCOMPARE(checked.count(), 1);
    QVERIFY(m_manager->findChild<RVDistantVersionNotifier*>() == nullptr);

    ZrqStateMachine* machine = m_manager->findChild<ZrqStateMachine*>();
    QSignalSpy loaded(machine, &ZrqStateMachine::applicationLoaded);
    // Running the event loop until the application is loaded gives a stray request the time to
    // appear before the list is checked.
    QVERIFY(loaded.wait(kLongWaitMs));
    QCOMPARE(checked.count(), 1);
    QVERIFY(m_server->requests().isEmpty());
    QVERIFY(model->latestAppDistantVersion().versionString().isEmpty());
    QVERIFY(!model->hasNewAppDistantVersion());
}

QTEST_MAIN(tst_ZrqManagerVersionCheck)
#include "tst_zrqmanagerversioncheck.moc"

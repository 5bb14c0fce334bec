/*
 * Exercises the device model as a whole: how it builds its lists, turns item edits into write
 * requests, passes device replies to the items, derives values from the device name and goes back
 * to its initial state. Before each test function and each data row, init() makes a fresh model
 * under a manual time, and cleanup() takes both down again. The log mode and the captured messages
 * belong to the whole process, so they are saved, emptied or restored around each test. Most
 * checks compare recorded signals with an expected list, which fixes their order and shows that
 * unchanged values stay silent.
 */
#include "LogCapture.h"
#include "ModelSignalLog.h"
#include "ModelTestSupport.h"
#include "OutputsReadSupport.h"
#include "QuilTypes.h"
#include "RVEQBand.h"
#include "RVEq.h"
#include "ZrqInputItem.h"
#include "ZrqInputListModel.h"
#include "ZrqInputPatchListModel.h"
#include "ZrqModel.h"
#include "ZrqOutputItem.h"
#include "ZrqOutputListModel.h"
#include "ZrqPreProcItem.h"
#include "ZrqPreProcListModel.h"
#include "ZrqWallClock.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// deleteLater() waits for an event loop, which the tests do not return to by themselves in time.
// Sending these events by hand deletes the waiting objects at once; the null receiver means
// objects of any kind and owner.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Reads the kinds in row order. Each row of the model's input list has to be a ZrqInputItem.
QList<int> inputKinds(const ZrqModel& model)
{
    QList<int> kinds;
    for (ListItem* item : collectListItems(qobject_cast<ListModel*>(model.inputList())))
        kinds << qobject_cast<ZrqInputItem*>(item)->type();
    return kinds;
}

// The model's own edits and the settings they go through.
enum class Setter {
    IsAbsoluteLink,
    ActiveScreen,
    DigitalMux,
    // Goes through the property system, which accepts numbers too wide for the uchar of the direct
    // setter.
    DigitalMuxProperty,
    DevModeEnabled,
    AutoUpdateEnabled,
    State,
    LastConnectionTime,
};

// Lets one table drive setters with different parameter types: the value travels as a variant and
// is converted here to the type that the chosen setter takes. A new Setter entry needs its own
// case, otherwise the call does nothing.
void apply(ZrqModel& model, Setter setter, const QVariant& value)
{
    switch (setter) {
    case Setter::IsAbsoluteLink:
        model.setIsAbsoluteLink(value.toBool());
        break;
    case Setter::ActiveScreen:
        model.setActiveScreen(value.toString());
        break;
    case Setter::DigitalMux:
        model.setDigitalMux(uchar(value.toInt()));
        break;
    case Setter::DigitalMuxProperty:
        // The value is passed on without a cast, so cutting it to 8 bits is left to the model.
        model.setProperty("digitalMux", value);
        break;
    case Setter::DevModeEnabled:
        model.setDevModeEnabled(value.toBool());
        break;
    case Setter::AutoUpdateEnabled:
        model.setAutoUpdateEnabled(value.toBool());
        break;
    case Setter::State:
        model.setState(value.toString());
        break;
    case Setter::LastConnectionTime:
        model.setLastConnectionTime(value.toDateTime());
        break;
    }
}

} // namespace

// Allows the enum to be stored in a variant, which the Setter column and QFETCH need. The macro
// has to stand outside any namespace and before its first use.
Q_DECLARE_METATYPE(Setter)

class tst_ZrqModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void constructionBuildsTheListsAndInitialValues();
    void constructionWiresItemEditsToWriteSignals();
    void constructionWiresDeviceRepliesToItems();
    void rowOutsideTheListsGivesNull();

    void nameGivesTypeTextSerialTypeAndInputKinds_data();
    void nameGivesTypeTextSerialTypeAndInputKinds();
    void everyNameChangeAnnouncesTheDerivedValues();

    void lastConnectionTimeString_data();
    void lastConnectionTimeString();

    void settersAnnounceOnlyChanges_data();
    void settersAnnounceOnlyChanges();
    void activeScreenChangeIsLoggedAtTrace();
    void logSwitchFollowsTheLoggersMode();
    void fixedAnswers();

    void clearAnnouncesOnlyWhatChanges_data();
    void clearAnnouncesOnlyWhatChanges();

private:
    QTemporaryDir m_dir;
    // Holds the mode found by init() so that cleanup() can put it back; the value given here is
    // replaced before the first test.
    QLogger::LogMode m_savedLogMode = QLogger::ConsoleOnly;
    // Declared before the model, so that the manual time would also outlive it in plain member
    // destruction.
    std::unique_ptr<ZrqElapsedClock::ManualTime> m_time;
    std::unique_ptr<ZrqModel> m_model;
};

void tst_ZrqModel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QStandardPaths::setTestModeEnabled(true);
    // The logs are directed to the temporary directory before the types are registered and the
    // capture is installed.
    routeLogsTo(m_dir);
    QuilTypes::registerTypes();
    LogCapture::install();
}

void tst_ZrqModel::init()
{
    // The mode is kept by a logger shared by the whole process, and
    // logSwitchFollowsTheLoggersMode() changes it.
    m_savedLogMode = QLogger::QLoggerManager::getInstance()->defaultMode();
    // Syncing comes before clearing, so that messages of an earlier test that are still on their
    // way are not counted in this one.
    QVERIFY(LogCapture::sync());
    LogCapture::clear();
    // Must exist before the model, because the clocks of the items start during construction and
    // should start on manual time.
    m_time = std::make_unique<ZrqElapsedClock::ManualTime>();
    m_model = std::make_unique<ZrqModel>();
}

void tst_ZrqModel::cleanup()
{
    // The reverse of the order in init(): the model goes while its time source is still there, and
    // the objects it left to deleteLater() follow after that.
    m_model.reset();
    m_time.reset();
    runDeferredDeletes();
    // Runs after a failed test too, so a changed log mode cannot reach the next one.
    QLogger::QLoggerManager::getInstance()->overwriteLogMode(m_savedLogMode);
}

void tst_ZrqModel::cleanupTestCase()
{
    LogCapture::uninstall();
}

void tst_ZrqModel::constructionBuildsTheListsAndInitialValues()
{
    ZrqModel& model = *m_model;
    auto* inputs = qobject_cast<ZrqInputListModel*>(model.inputList());
    auto* preProcs = qobject_cast<ZrqPreProcListModel*>(model.preProcList());
    auto* outputs = qobject_cast<ZrqOutputListModel*>(model.outputList());
    // Stops here if a list is missing or has another type, since everything below uses these
    // pointers.
    QVERIFY(inputs && preProcs && outputs);
    // The testers check the finished lists right away for consistent indexes, counts and parents.
    QAbstractItemModelTester inputTester(
        inputs, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester preProcTester(
        preProcs, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester outputTester(
        outputs, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(inputs->count(), 6);
    QCOMPARE(preProcs->count(), 2);
    QCOMPARE(outputs->count(), 3);
    // Inputs 4 and 5 start as the plain digital pair and get a more exact kind once a device name
    // is known.
    QCOMPARE(inputKinds(model), (QList<int> {0, 1, 2, 3, 4, 5}));
    // Being children of the model, the lists are deleted with it.
    for (QObject* list : {model.inputList(), model.preProcList(), model.outputList()})
        QCOMPARE(list->parent(), &model);

    const QStringList preProcNames = {QStringLiteral("Left"), QStringLiteral("Right")};
    const QStringList preProcShortNames = {QStringLiteral("L"), QStringLiteral("R")};
    for (int channel = 0; channel < 2; ++channel) {
        ZrqPreProcItem* preProc = model.getPreProc(channel);
        QCOMPARE(preProc->channelIndex(), channel);
        QCOMPARE(preProc->name(), preProcNames.at(channel));
        QCOMPARE(preProc->shortName(), preProcShortNames.at(channel));
        QCOMPARE(preProc->parent(), &model);
        // Every channel patches from all six inputs.
        QCOMPARE(preProc->inputPatches()->rowCount(), 6);
    }

    // The order is left, sub, right, so index 1 is the sub and not the right output.
    const QStringList outputNames
        = {QStringLiteral("Main L"), QStringLiteral("Sub"), QStringLiteral("Main R")};
    for (int index = 0; index < 3; ++index) {
        ZrqOutputItem* output = model.getOutput(index);
        QCOMPARE(output->channelIndex(), index);
        QCOMPARE(output->name(), outputNames.at(index));
        // Three spaces, not an empty text, are the speaker id of an output before a preset is
        // known; clear() goes back to them too.
        QCOMPARE(output->speakerId(), QStringLiteral("   "));
        // The outputs do not start alike: custom compression is on for index 2 alone.
        QCOMPARE(output->isCustomCompressionEnabled(), index == 2);
        QCOMPARE(output->parent(), &model);
    }
    QCOMPARE(outputs->isAbsoluteLink(), false);

    // A fresh model holds 255 here, and clear() returns to the same value.
    QCOMPARE(model.deviceStatus(), 255);
    QCOMPARE(model.name(), QStringLiteral("ZRQ"));
    QCOMPARE(model.isConnected(), false);
    QCOMPARE(model.lastConnectionTime(), QDateTime());
    QCOMPARE(model.digitalMux(), 1);
    QCOMPARE(model.isEditingDigitalMux(), false);
    QCOMPARE(model.isAbsoluteLink(), false);
    QCOMPARE(model.securityStatus(), 255);
    QCOMPARE(model.isLocked(), false);
    QCOMPARE(model.mainFwVersion(), QString());
    QCOMPARE(model.dspFwVersion(), QString());
    QCOMPARE(model.presetFwVersion(), QString());
    QCOMPARE(model.activeScreen(), QStringLiteral("main"));
    // The view index follows from the active screen: "input" is 0, "output" is 2, and "main" or
    // another name is 1.
    QCOMPARE(model.activeViewIndex(), 1);
    QCOMPARE(model.isHwMode(), false);
    QCOMPARE(model.hasNewAppDistantVersion(), false);
    QCOMPARE(model.autoUpdateEnabled(), true);
    QCOMPARE(model.devModeEnabled(), false);
    QCOMPARE(model.state(), QStringLiteral("WaitingZrq"));

    const RVAppVersion latest = model.property("latestAppDistantVersion").value<RVAppVersion>();
    QVERIFY(!latest.date().isValid());
    QCOMPARE(latest.versionString(), QString());
    QCOMPARE(latest.isBeta(), RVAppVersion::g_isOfficial);
}

// Each edit is made on an item, and the request is expected from the model, which proves the
// connections made during construction. Counts of exactly 1 also show that nothing is connected
// twice.
void tst_ZrqModel::constructionWiresItemEditsToWriteSignals()
{
    ZrqModel& model = *m_model;
    QSignalSpy preProcPatch(&model, &ZrqModel::notifyRequestToWritePreProcessingPatch);
    QSignalSpy gains(&model, &ZrqModel::notifyRequestToWriteGains);
    QSignalSpy eq(&model, &ZrqModel::notifyRequestToWriteEq);
    QSignalSpy compressor(&model, &ZrqModel::notifyRequestToWriteCompressor);
    QSignalSpy outputPatch(&model, &ZrqModel::notifyRequestToWriteOutputPatch);
    QSignalSpy delays(&model, &ZrqModel::notifyRequestToWriteDelays);
    QSignalSpy variant(&model, &ZrqModel::notifyRequestToWriteSpeakerVariant);
    readOutputsAsTheyAre(model);
    readChannelsAsTheyAre(model);

    // Toggling input 2 on an empty patch sets bit 2, so the request carries channel 0 and the
    // whole new value 4, not the index.
    model.getPreProc(0)->toggleInputPatch(2);
    QCOMPARE(preProcPatch.count(), 1);
    QCOMPARE(preProcPatch.at(0), (QVariantList {0, QVariant::fromValue(uchar(4))}));

    model.getOutput(0)->setGain(30);
    QCOMPARE(gains.count(), 1);
    // Gains are written for the three outputs together, so one edit of output 0 sends {30, 0, 0}.
    // Delays work the same way further down.
    QCOMPARE(gains.at(0).at(0).value<QList<quint8>>(), (QList<quint8> {30, 0, 0}));

    // The request names the channel, whether the equaliser is on, and the full set of bands, even
    // though a single band was edited.
    model.getPreProc(1)->eq()->bandAt(0)->setGain(9);
    QCOMPARE(eq.count(), 1);
    QCOMPARE(eq.at(0).at(0).toInt(), 1);
    QCOMPARE(eq.at(0).at(1).toBool(), true);
    const auto bands = eq.at(0).at(2).value<QList<ZrqEqBand*>>();
    QCOMPARE(bands.size(), RVEq::kDefaultBandCount);
    QCOMPARE(int(bands.at(0)->gain()), 9);
    // Whoever receives the request has to dispose of the bands that come with it. The deletion is
    // carried out by runDeferredDeletes() in cleanup().
    for (ZrqEqBand* band : bands)
        band->deleteLater();

    model.getOutput(2)->setCompressionThreshold(40);
    QCOMPARE(compressor.count(), 1);
    QCOMPARE(compressor.at(0).at(0).toInt(), 2);
    // Argument 0 is the output index and argument 3 the new threshold.
    QCOMPARE(compressor.at(0).at(3).value<uchar>(), uchar(40));

    model.getOutput(1)->setPatch(3);
    QCOMPARE(outputPatch.count(), 1);
    // Unlike gains and delays, an output patch is sent for one output, so its index goes along.
    QCOMPARE(outputPatch.at(0), (QVariantList {1, QVariant::fromValue(uchar(3))}));

    model.getOutput(2)->setDelay(120);
    QCOMPARE(delays.count(), 1);
    QCOMPARE(delays.at(0).at(0).value<QList<quint16>>(), (QList<quint16> {0, 0, 120}));

    model.getOutput(1)->setSpeakerVariant(2);
    QCOMPARE(variant.count(), 1);
}

// The model's own signals are emitted here in place of a device reply. Each reply carries an
// index, and a second item is checked to see that it did not react.
void tst_ZrqModel::constructionWiresDeviceRepliesToItems()
{
    ZrqModel& model = *m_model;
    // Past the hold-off of the items' clocks, started at construction.
    m_time->advance(RVEq::kEditHoldOffMs);

    emit model.preProcessingPatchRead(1, 5);
    QCOMPARE(int(model.getPreProc(0)->inputPatchValue()), 0);
    // The reply gives the value for channel 1; 5 is 1 + 4, which patches inputs 0 and 2.
    QCOMPARE(int(model.getPreProc(1)->inputPatchValue()), 5);

    emit model.outputPatchRead(2, 6);
    QCOMPARE(model.getOutput(2)->patch(), uchar(6));
    QCOMPARE(model.getOutput(0)->patch(), uchar(0));

    // After the index come ratio, decay, threshold and the custom flag, in that order. Three
    // different numbers are used so that swapped arguments would show.
    emit model.compressorRead(0, 1, 2, 33, true);
    QCOMPARE(model.getOutput(0)->compressionRatio(), uchar(1));
    QCOMPARE(model.getOutput(0)->compressionDecay(), uchar(2));
    QCOMPARE(model.getOutput(0)->compressionThreshold(), uchar(33));
    QCOMPARE(model.getOutput(0)->isCustomCompressionEnabled(), true);
    // Output 1 still has the threshold it was built with.
    QCOMPARE(model.getOutput(1)->compressionThreshold(), uchar(18));

    auto* band = new ZrqEqBand;
    band->setIsUsed(true);
    band->setIsEnabled(true);
    band->setFrequency(40);
    // Turns the equaliser off on channel 0 along with the new band, while channel 1 has to stay
    // on.
    emit model.eqRead(0, false, QList<ZrqEqBand*> {band});
    QCOMPARE(model.getPreProc(0)->eq()->isEnabled(), false);
    QCOMPARE(int(model.getPreProc(0)->eq()->bandAt(0)->frequency()), 40);
    QCOMPARE(model.getPreProc(1)->eq()->isEnabled(), true);
}

void tst_ZrqModel::rowOutsideTheListsGivesNull()
{
    // The expected message has to be registered before the call. Row 3 is the first one past a
    // list of 3, and an invalid row gives null and an error in the log instead of a crash.
    QTest::ignoreMessage(QtCriticalMsg, "ListModel, at: Row, index out of bounds: row[3] count[3]");
    QCOMPARE(m_model->getOutput(3), nullptr);
    QTest::ignoreMessage(
        QtCriticalMsg, "ListModel, at: Row, index out of bounds: row[-1] count[2]");
    QCOMPARE(m_model->getPreProc(-1), nullptr);
}

// A name needs at least 14 characters to be taken apart: the first 7 are the type text and the
// last 6 the serial number. "ZRQ-I-N-XX-987654" gives "ZRQ-I-N" and "987654", and the part between
// them is ignored. The ending of the type text selects types 0 to 3, and the types ending in N set
// the last two inputs to Dante, those ending in U to USB.
void tst_ZrqModel::nameGivesTypeTextSerialTypeAndInputKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("lastKinds");

    const QList<int> digital = {4, 5};
    const QList<int> dante = {6, 7};
    const QList<int> usb = {8, 9};
    QTest::newRow("14 characters, -T-U") << "ZRQ-T-U-123456"
                                         << "ZRQ-T-U"
                                         << "123456" << 0 << usb;
    QTest::newRow("-T-N") << "ZRQ-T-N-000042"
                          << "ZRQ-T-N"
                          << "000042" << 1 << dante;
    QTest::newRow("-I-U") << "ZRQ-I-U-654321"
                          << "ZRQ-I-U"
                          << "654321" << 2 << usb;
    QTest::newRow("-I-N, longer name") << "ZRQ-I-N-XX-987654"
                                       << "ZRQ-I-N"
                                       << "987654" << 3 << dante;
    // One character short: type text and serial number stay empty, the type is 255 and the last
    // inputs are plain digital again.
    QTest::newRow("13 characters") << "ZRQ-T-U-12345"
                                   << ""
                                   << "" << 255 << digital;
    // The ending is compared with its case. The type text is still cut out as written, but no type
    // is found for it.
    QTest::newRow("lower-case ending") << "ZRQ-t-u-123456"
                                       << "ZRQ-t-u"
                                       << "123456" << 255 << digital;
    QTest::newRow("unknown ending") << "ZRQ-X-U-123456"
                                    << "ZRQ-X-U"
                                    << "123456" << 255 << digital;
    // The ending is looked for in the first 7 characters only.
    QTest::newRow("ending beyond the type text") << "ZRQ1-T-U123456"
                                                 << "ZRQ1-T-"
                                                 << "123456" << 255 << digital;
}

void tst_ZrqModel::nameGivesTypeTextSerialTypeAndInputKinds()
{
    QFETCH(QString, name);
    QFETCH(QString, typeText);
    QFETCH(QString, serial);
    QFETCH(int, type);
    QFETCH(QList<int>, lastKinds);

    // From a known type, so that the kinds of the last inputs move in every row.
    m_model->updateDeviceName(QStringLiteral("ZRQ-T-N-111111"));
    m_model->updateDeviceName(name);

    QCOMPARE(m_model->name(), name);
    QCOMPARE(m_model->deviceTypeString(), typeText);
    QCOMPARE(m_model->serialNumber(), serial);
    QCOMPARE(m_model->deviceType(), type);
    // The property has to agree with the getter, since QML reads the property.
    QCOMPARE(m_model->property("deviceType").toInt(), type);
    // Rows 4 and 5 follow the device type; the analog and AES/EBU rows before them must keep their
    // kinds.
    QCOMPARE(inputKinds(*m_model).mid(4), lastKinds);
    QCOMPARE(inputKinds(*m_model).mid(0, 4), (QList<int> {0, 1, 2, 3}));
}

void tst_ZrqModel::everyNameChangeAnnouncesTheDerivedValues()
{
    ModelSignalLog log(m_model.get());
    const QStringList derived
        = {QStringLiteral("nameChanged"), QStringLiteral("deviceTypeStringChanged"),
            QStringLiteral("deviceTypeChanged(0)"), QStringLiteral("serialNumberChanged")};

    // take() hands over what was recorded and starts again from empty, so each comparison covers
    // one rename.
    m_model->updateDeviceName(QStringLiteral("ZRQ-T-U-123456"));
    QCOMPARE(log.take(), derived);
    // Same type text and serial number, another name.
    m_model->updateDeviceName(QStringLiteral("ZRQ-T-UX123456"));
    QCOMPARE(log.take(), derived);
    m_model->updateDeviceName(QStringLiteral("ZRQ-T-UX123456"));
    // The same name again is no change and announces nothing.
    QCOMPARE(log.take(), QStringList());
    // Short names: nothing derived changes, and still all is announced.
    m_model->updateDeviceName(QStringLiteral("A"));
    m_model->updateDeviceName(QStringLiteral("B"));
    // Each of the two renames announces type 255, although the type was already 255 after the
    // first.
    QCOMPARE(log.take().count(QStringLiteral("deviceTypeChanged(255)")), 2);
}

// The wording depends on calendar days, not on hours passed: 23:59 seen from 00:01 is two minutes
// ago and still "yesterday". Two days back or a date ahead of now gives the full date.
void tst_ZrqModel::lastConnectionTimeString_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("last");
    QTest::addColumn<QString>("expected");

    const QDateTime morning(QDate(2024, 3, 10), QTime(9, 30));
    const QDateTime afterMidnight(QDate(2024, 3, 10), QTime(0, 1));
    // An invalid date stands for a device without an earlier connection.
    QTest::newRow("never") << morning << QDateTime() << "never viewed";
    QTest::newRow("today") << morning << QDateTime(QDate(2024, 3, 10), QTime(9, 5))
                           << "last viewed today, 09:05";
    QTest::newRow("today, just after midnight")
        << afterMidnight << QDateTime(QDate(2024, 3, 10), QTime(0, 0))
        << "last viewed today, 00:00";
    QTest::newRow("yesterday across midnight")
        << afterMidnight << QDateTime(QDate(2024, 3, 9), QTime(23, 59))
        << "last viewed yesterday, 23:59";
    QTest::newRow("two days ago") << afterMidnight << QDateTime(QDate(2024, 3, 8), QTime(23, 59))
                                  << "last viewed 8 Mar 2024, 23:59";
    QTest::newRow("last year") << morning << QDateTime(QDate(2023, 12, 31), QTime(7, 0))
                               << "last viewed 31 Dec 2023, 07:00";
    QTest::newRow("tomorrow") << morning << QDateTime(QDate(2024, 3, 11), QTime(10, 0))
                              << "last viewed 11 Mar 2024, 10:00";
}

void tst_ZrqModel::lastConnectionTimeString()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, last);
    QFETCH(QString, expected);

    // Month names stay English under another locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Fixes the present moment until the function ends, so the property read at the bottom sees
    // the same day as the getter.
    ZrqWallClock::ManualNow manualNow(now);
    m_model->setLastConnectionTime(last);
    const QString text = m_model->lastConnectionTimeString();
    // Put back before the comparisons, because a failing QCOMPARE leaves the function and would
    // carry the French default into later tests.
    QLocale::setDefault(saved);

    QCOMPARE(text, expected);
    QCOMPARE(m_model->property("lastConnectionTimeString").toString(), expected);
}

// Each value differs from the initial one, since an equal value would announce nothing. The
// property to check need not be the one that was set: the screen rows look at the view index that
// results from the name.
void tst_ZrqModel::settersAnnounceOnlyChanges_data()
{
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("signalsOnChange");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("stored");

    const QDateTime moment(QDate(2024, 1, 2), QTime(3, 4));
    QTest::newRow("isAbsoluteLink")
        << Setter::IsAbsoluteLink << QVariant(true) << QStringList {"isAbsoluteLinkChanged"}
        << QByteArray("isAbsoluteLink") << QVariant(true);
    QTest::newRow("activeScreen input")
        << Setter::ActiveScreen << QVariant("input")
        << QStringList {"activeScreenChanged", "currentViewIndexChanged"}
        << QByteArray("activeViewIndex") << QVariant(0);
    QTest::newRow("activeScreen output")
        << Setter::ActiveScreen << QVariant("output")
        << QStringList {"activeScreenChanged", "currentViewIndexChanged"}
        << QByteArray("activeViewIndex") << QVariant(2);
    // The index was already 1 for "main" and stays 1, yet the change of screen announces it again.
    QTest::newRow("activeScreen other")
        << Setter::ActiveScreen << QVariant("settings")
        << QStringList {"activeScreenChanged", "currentViewIndexChanged"}
        << QByteArray("activeViewIndex") << QVariant(1);
    // The model starts at 1, so 0 is a real change. The new value is announced first and the write
    // request to the device follows.
    QTest::newRow("digitalMux") << Setter::DigitalMux << QVariant(0)
                                << QStringList {"digitalMuxChanged",
                                       "notifyRequestToWriteDigitalMux(0)"}
                                << QByteArray("digitalMux") << QVariant(0);
    // 258 is 256 + 2, and the low 8 bits leave 2 both in the request and in the stored value.
    QTest::newRow("digitalMux property keeps 8 bits")
        << Setter::DigitalMuxProperty << QVariant(258)
        << QStringList {"digitalMuxChanged", "notifyRequestToWriteDigitalMux(2)"}
        << QByteArray("digitalMux") << QVariant(2);
    QTest::newRow("devModeEnabled")
        << Setter::DevModeEnabled << QVariant(true) << QStringList {"devModeEnabledChanged"}
        << QByteArray("devModeEnabled") << QVariant(true);
    QTest::newRow("autoUpdateEnabled")
        << Setter::AutoUpdateEnabled << QVariant(false) << QStringList {"autoUpdateEnabledChanged"}
        << QByteArray("autoUpdateEnabled") << QVariant(false);
    QTest::newRow("state") << Setter::State << QVariant("Polling") << QStringList {"stateChanged"}
                           << QByteArray("state") << QVariant("Polling");
    QTest::newRow("lastConnectionTime")
        << Setter::LastConnectionTime << QVariant(moment)
        << QStringList {"lastConnectionTimeStringChanged"} << QByteArray("lastConnectionTimeString")
        << QVariant("last viewed 2 Jan 2024, 03:04");
}

void tst_ZrqModel::settersAnnounceOnlyChanges()
{
    QFETCH(Setter, setter);
    QFETCH(QVariant, value);
    QFETCH(QStringList, signalsOnChange);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, stored);

    // A fixed day well after the stored moment, so that the text shows the full date whenever the
    // test is run.
    ZrqWallClock::ManualNow manualNow(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
    ModelSignalLog log(m_model.get());
    apply(*m_model, setter, value);
    QCOMPARE(log.take(), signalsOnChange);
    QCOMPARE(m_model->property(property.constData()), stored);

    // The same value a second time must neither announce anything nor send another write request.
    apply(*m_model, setter, value);
    QCOMPARE(log.take(), QStringList());

    // The link flag also has to reach the output list, which keeps its own copy.
    if (setter == Setter::IsAbsoluteLink)
        QCOMPARE(qobject_cast<ZrqOutputListModel*>(m_model->outputList())->isAbsoluteLink(), true);
}

void tst_ZrqModel::activeScreenChangeIsLoggedAtTrace()
{
    m_model->setActiveScreen(QStringLiteral("input"));
    // Repeats the current screen and must leave no entry, so three calls give two messages.
    m_model->setActiveScreen(QStringLiteral("input"));
    m_model->setActiveScreen(QStringLiteral("output"));
    // Messages may still be on their way to the capture, so counting has to wait for this.
    QVERIFY(LogCapture::sync());

    QCOMPARE(LogCapture::count(QStringLiteral("Active screen changed from main to input"),
                 QStringLiteral("[Trace]")),
        1);
    QCOMPARE(LogCapture::count(QStringLiteral("Active screen changed from input to output"),
                 QStringLiteral("ZrqModel")),
        1);
    QCOMPARE(LogCapture::count(QStringLiteral("Active screen changed")), 2);
}

void tst_ZrqModel::logSwitchFollowsTheLoggersMode()
{
    QLogger::QLoggerManager* logger = QLogger::QLoggerManager::getInstance();
    // Sets a known mode first. The model's switch is read from the logger, so FileOnly already
    // counts as enabled.
    logger->overwriteLogMode(QLogger::FileOnly);
    QSignalSpy changed(m_model.get(), &ZrqModel::logEnabledChanged);
    QCOMPARE(m_model->logEnabled(), true);

    m_model->setLogEnabled(true);
    QCOMPARE(changed.count(), 0);
    // Enabling what is already enabled keeps the present mode and does not widen it to the
    // console.
    QCOMPARE(logger->defaultMode(), QLogger::FileOnly);

    m_model->setLogEnabled(false);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(logger->defaultMode(), QLogger::Off);
    QCOMPARE(m_model->property("logEnabled").toBool(), false);

    m_model->setLogEnabled(false);
    QCOMPARE(changed.count(), 1);

    m_model->setProperty("logEnabled", true);
    QCOMPARE(changed.count(), 2);
    // After being off, the switch goes to ConsoleAndFile; the earlier FileOnly is not remembered.
    QCOMPARE(logger->defaultMode(), QLogger::ConsoleAndFile);
}

void tst_ZrqModel::fixedAnswers()
{
    QCOMPARE(m_model->property("isBetaVersion").toBool(), false);
    QCOMPARE(m_model->property("isDebugVersion").toBool(), false);
    // 6 is one past the last document code, so the text is empty, as it is from
    // RVQuilConstants::getString().
    QCOMPARE(m_model->getQuilConstantString(6), QString());
    QVERIFY(!m_model->getQuilConstantString(3).isEmpty());

    QSignalSpy reset(m_model.get(), &ZrqModel::notifyRequestToResetSettings);
    m_model->resetSettings();
    // The model just passes the wish on as a signal.
    QCOMPARE(reset.count(), 1);

    m_model->setIsEditingDigitalMux(true);
    QCOMPARE(m_model->isEditingDigitalMux(), true);
    // The flag holds nothing back.
    m_model->updateDigitalMux(0);
    QCOMPARE(m_model->digitalMux(), 0);
}

// The two firmware checks are announced even when nothing else changes. In the filled case each
// comes after the change of its own version, and the list holds no entry for what clear() leaves
// alone, such as the preset version or the multiplexer.
void tst_ZrqModel::clearAnnouncesOnlyWhatChanges_data()
{
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("fresh") << false << QStringList {"mainFwChecked", "dspFwChecked"};
    QTest::newRow("filled") << true
                            << QStringList {"deviceStatusChanged", "nameChanged",
                                   "deviceTypeStringChanged", "deviceTypeChanged(255)",
                                   "serialNumberChanged", "isHwModeChanged", "isLockedChanged",
                                   "mainFwVersionChanged", "mainFwChecked", "dspFwVersionChanged",
                                   "dspFwChecked"};
}

// Runs clear() on an untouched and on a filled model. The reset values must be the same in both,
// while the kept ones depend on the filling.
void tst_ZrqModel::clearAnnouncesOnlyWhatChanges()
{
    QFETCH(bool, filled);
    QFETCH(QStringList, expected);

    ZrqModel& model = *m_model;
    const QDateTime moment(QDate(2024, 1, 2), QTime(3, 4));
    // Moves past the hold-off of the output items, so that the values given below are taken over
    // and clear() has something to reset.
    m_time->advance(ZrqOutputItem::kEditHoldOffMs);
    if (filled) {
        model.updateDeviceStatus(QStringLiteral("main mode"));
        // Type 1 moves inputs 4 and 5 to the Dante kinds 6 and 7, so clear() must also bring the
        // digital pair back.
        model.updateDeviceName(QStringLiteral("ZRQ-T-N-123456"));
        model.updateSpeakerMode(0, 2, 3);
        model.updateSecurityStatus(QStringLiteral("locked"));
        model.updateMainFwVersion(QStringLiteral("1.2"));
        model.updateDspFwVersion(QStringLiteral("3.4"));
        model.updatePresetFwVersion(QStringLiteral("5.6"));
        model.updateDigitalMux(0);
        // One level for each of the six inputs, none of them 0, so that a skipped row would show.
        model.updateInputMeters({10, 20, 30, 40, 50, 60});
        emit model.preProcessingPatchRead(0, 3);
        model.updateOutputGains({5, 6, 7});
        model.updateSpeakerPreset(QStringLiteral("M1"), QStringLiteral("S1"));
        model.onZrqConnected();
        model.setLastConnectionTime(moment);
        model.setActiveScreen(QStringLiteral("output"));
        model.setIsAbsoluteLink(true);
        model.setState(QStringLiteral("Polling"));
    }

    // Attached after the filling, so the record holds just what clear() announces.
    ModelSignalLog log(&model);
    model.clear();
    QCOMPARE(log.entries(), expected);

    QCOMPARE(model.deviceStatus(), 255);
    QCOMPARE(model.name(), QStringLiteral("ZRQ"));
    QCOMPARE(model.isHwMode(), false);
    QCOMPARE(model.securityStatus(), 255);
    QCOMPARE(model.mainFwVersion(), QString());
    QCOMPARE(model.dspFwVersion(), QString());
    // With the name back to "ZRQ", which is too short for a type, the last two inputs are 4 and 5
    // again.
    QCOMPARE(inputKinds(model), (QList<int> {0, 1, 2, 3, 4, 5}));
    for (ListItem* item : collectListItems(qobject_cast<ListModel*>(model.inputList())))
        QCOMPARE(qobject_cast<ZrqInputItem*>(item)->level(), uchar(0));
    // The filling had set 3, inputs 0 and 1, through the reply signal.
    QCOMPARE(int(model.getPreProc(0)->inputPatchValue()), 0);
    for (int index = 0; index < 3; ++index) {
        QCOMPARE(model.getOutput(index)->gain(), uchar(0));
        QCOMPARE(model.getOutput(index)->speakerId(), QStringLiteral("   "));
        QCOMPARE(model.getOutput(index)->speakerVariant(), uchar(0));
    }
    // What clear keeps.
    QCOMPARE(model.presetFwVersion(), filled ? QStringLiteral("5.6") : QString());
    QCOMPARE(model.digitalMux(), filled ? 0 : 1);
    QCOMPARE(model.isConnected(), filled);
    QCOMPARE(model.lastConnectionTime(), filled ? moment : QDateTime());
    QCOMPARE(model.activeScreen(), filled ? QStringLiteral("output") : QStringLiteral("main"));
    QCOMPARE(model.isAbsoluteLink(), filled);
    QCOMPARE(model.state(), filled ? QStringLiteral("Polling") : QStringLiteral("WaitingZrq"));
}

QTEST_MAIN(tst_ZrqModel)
#include "tst_zrqmodel.moc"

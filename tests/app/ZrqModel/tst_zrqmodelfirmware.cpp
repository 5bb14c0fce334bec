/*
 * Tests how the model checks device firmware versions against a catalogue, which preset ids it
 * sends along with a firmware upload, and how a speaker preset choice spreads over the three
 * outputs. initTestCase() fills one catalogue, m_loaded, by running a worker and a controller and
 * then reloading a small image from disk; the catalogue cases share it. Each case builds its own
 * model and compares the signals it emits, as text and in order, with the expected list. Signals
 * caused by the setup are kept out by creating the log late or by emptying it with take().
 */
#include "FirmwareTestSupport.h"
#include "LinkFixture.h"
#include "LogCapture.h"
#include "ModelSignalLog.h"
#include "ModelTestSupport.h"
#include "QuilTypes.h"
#include "ZrqFirmwareDb.h"
#include "ZrqFirmwareUpdateController.h"
#include "ZrqModel.h"
#include "ZrqOutputItem.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace FirmwareTestSupport;

namespace {

// The small image's versions: main "2.11", DSP "2.12", presets "2.11/2x11".
const QString kImageMain = QStringLiteral("2.11");
// Differs from kImageMain, so a check that read the wrong field of the catalogue would show up.
const QString kImageDsp = QStringLiteral("2.12");
const QString kImagePreset = QStringLiteral("2.11/2x11");

// None leaves the model without a catalogue, Empty attaches one that was not filled, Loaded
// attaches m_loaded with the small image's versions.
enum class Catalogue { None, Empty, Loaded };
enum class Check { Main, Dsp, Preset };

// Keeps the results of the version checks, in order and with repeats, and drops other signals such
// as those for a changed version. Matching on the end of the entry works because these signals are
// logged without arguments.
QStringList checkSignals(const QStringList& entries)
{
    QStringList found;
    for (const QString& entry : entries) {
        if (entry.endsWith(QLatin1String("FwChecked"))
            || entry.endsWith(QLatin1String("FwMismatch")))
            found << entry;
    }
    return found;
}

} // namespace

// Needed for addColumn() and QFETCH to carry the enums. The macro has to stand at global scope, so
// it cannot move into the unnamed namespace above.
Q_DECLARE_METATYPE(Catalogue)
Q_DECLARE_METATYPE(Check)

class tst_ZrqModelFirmware : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void checksCompareWithTheCatalogue_data();
    void checksCompareWithTheCatalogue();
    void secondCatalogueCutsEveryConnectionOfThePrevious();

    void uploadFirmwareSendsTheIdsOfOutputsZeroAndOne_data();
    void uploadFirmwareSendsTheIdsOfOutputsZeroAndOne();
    void speakerPresetChoice_data();
    void speakerPresetChoice();

private:
    QTemporaryDir m_dir;
    // A catalogue filled from the small image, through a controller as the program wires it.
    std::unique_ptr<LinkFixture> m_link;
    // Built on the processor inside m_link, so it is declared after it: members are destroyed in
    // reverse order, and the controller goes first.
    std::unique_ptr<ZrqFirmwareUpdateController> m_controller;
    std::unique_ptr<ZrqFirmwareDb> m_loaded;
};

void tst_ZrqModelFirmware::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QStandardPaths::setTestModeEnabled(true);
    routeLogsTo(m_dir);
    QuilTypes::registerTypes();
    LogCapture::install();
    // The built-in image logs every section; keep the records few.
    QLogger::QLoggerManager::getInstance()->overwriteLogLevel(QLogger::Warning);

    // No device is needed: the worker loads images once the processor runs.
    m_link = std::make_unique<LinkFixture>();
    m_controller = std::make_unique<ZrqFirmwareUpdateController>(m_link->processor);
    m_loaded = std::make_unique<ZrqFirmwareDb>();
    connect(m_controller.get(), &ZrqFirmwareUpdateController::fwLoaded, m_loaded.get(),
        &ZrqFirmwareDb::updateDb);
    // Set up before the worker starts, so that the signal for the built-in image cannot slip by
    // unseen.
    QSignalSpy loaded(m_loaded.get(), &ZrqFirmwareDb::dataChanged);
    m_link->worker.start();
    QVERIFY(loaded.wait(10000));

    Builder builder;
    const QString path = m_dir.filePath(QStringLiteral("small.rvf"));
    QVERIFY(writeFile(path, smallImage(builder).bytes()));
    // Only an Idle worker reads a new file; fwLoaded comes just before Idle.
    QVERIFY(QTest::qWaitFor([this] { return m_controller->state() == QLatin1String("Idle"); }));
    // The wait below asks for a further dataChanged beyond those already recorded, so the signal
    // of the built-in image cannot satisfy it.
    m_controller->reload(path);
    QVERIFY(loaded.wait(10000));
    // The data rows spell these versions out as literals. Checking them here makes a wrong image
    // fail at once and not as a series of puzzling mismatches later.
    QCOMPARE(m_loaded->mainFwVersion(), kImageMain);
    QCOMPARE(m_loaded->dspFwVersion(), kImageDsp);
    QCOMPARE(m_loaded->presetFwVersion(), kImagePreset);
}

void tst_ZrqModelFirmware::cleanupTestCase()
{
    // The controller goes before the link whose processor it was given, and the catalogue, which
    // receives the controller's signal, goes last.
    m_controller.reset();
    m_link.reset();
    m_loaded.reset();
    LogCapture::uninstall();
}

void tst_ZrqModelFirmware::checksCompareWithTheCatalogue_data()
{
    QTest::addColumn<Check>("check");
    QTest::addColumn<Catalogue>("catalogue");
    QTest::addColumn<QString>("deviceVersion");
    QTest::addColumn<bool>("matches");

    // Without a catalogue, or with an unread one, the reference is an empty version. An empty
    // device version therefore matches, and "2.11" does not.
    QTest::newRow("main, no catalogue, empty") << Check::Main << Catalogue::None << "" << true;
    QTest::newRow("main, no catalogue, set") << Check::Main << Catalogue::None << "2.11" << false;
    QTest::newRow("main, image not read, empty") << Check::Main << Catalogue::Empty << "" << true;
    QTest::newRow("main, image not read, set")
        << Check::Main << Catalogue::Empty << "2.11" << false;
    QTest::newRow("main, equal") << Check::Main << Catalogue::Loaded << "2.11" << true;
    QTest::newRow("main, the DSP's version") << Check::Main << Catalogue::Loaded << "2.12" << false;
    // Versions are compared as text: "2.11.0" is not taken as equal to "2.11".
    QTest::newRow("main, not parsed") << Check::Main << Catalogue::Loaded << "2.11.0" << false;
    QTest::newRow("main, device empty") << Check::Main << Catalogue::Loaded << "" << false;
    QTest::newRow("dsp, no catalogue, empty") << Check::Dsp << Catalogue::None << "" << true;
    QTest::newRow("dsp, image not read, set") << Check::Dsp << Catalogue::Empty << "2.12" << false;
    QTest::newRow("dsp, equal") << Check::Dsp << Catalogue::Loaded << "2.12" << true;
    QTest::newRow("dsp, the main's version") << Check::Dsp << Catalogue::Loaded << "2.11" << false;
    QTest::newRow("preset, no catalogue, set")
        << Check::Preset << Catalogue::None << "2.11/2x11" << false;
    QTest::newRow("preset, image not read, empty")
        << Check::Preset << Catalogue::Empty << "" << true;
    QTest::newRow("preset, equal") << Check::Preset << Catalogue::Loaded << "2.11/2x11" << true;
    // The comparison is case-sensitive, so "2X11" differs from "2x11".
    QTest::newRow("preset, other case")
        << Check::Preset << Catalogue::Loaded << "2.11/2X11" << false;
    QTest::newRow("preset, main half only")
        << Check::Preset << Catalogue::Loaded << "2.11" << false;
}

void tst_ZrqModelFirmware::checksCompareWithTheCatalogue()
{
    QFETCH(Check, check);
    QFETCH(Catalogue, catalogue);
    QFETCH(QString, deviceVersion);
    QFETCH(bool, matches);

    ZrqModel model;
    ZrqFirmwareDb empty;
    if (catalogue == Catalogue::Empty)
        model.setFirmwareDb(&empty);
    else if (catalogue == Catalogue::Loaded)
        model.setFirmwareDb(m_loaded.get());

    // Every version update ends in exactly one result of its own check, changed or not.
    const QString name = check == Check::Main ? QStringLiteral("mainFw")
        : check == Check::Dsp                 ? QStringLiteral("dspFw")
                                              : QStringLiteral("presetFw");
    const QString expected = name + (matches ? "Checked" : "Mismatch");
    // The second round sends the same version again. Nothing changes in the model then, yet the
    // result must still be announced.
    for (int round = 0; round < 2; ++round) {
        ModelSignalLog log(&model);
        if (check == Check::Main)
            model.updateMainFwVersion(deviceVersion);
        else if (check == Check::Dsp)
            model.updateDspFwVersion(deviceVersion);
        else
            model.updatePresetFwVersion(deviceVersion);
        // Compares the whole list, so a doubled result or one from another check fails as well.
        QCOMPARE(checkSignals(log.entries()), QStringList {expected});
    }
}

void tst_ZrqModelFirmware::secondCatalogueCutsEveryConnectionOfThePrevious()
{
    ZrqModel model;
    ZrqFirmwareDb first;
    model.setFirmwareDb(&first);
    // Attaching the same catalogue again connects it once.
    model.setFirmwareDb(&first);
    ModelSignalLog log(&model);
    // A changed catalogue makes the model repeat the main and DSP checks, but not the preset one.
    // Both sides are empty here, hence two "Checked" entries; a doubled connection would give
    // four.
    emit first.dataChanged();
    QCOMPARE(log.take(), QStringList({"mainFwChecked", "dspFwChecked"}));

    // Another listener of the first catalogue loses its connection too.
    QSignalSpy otherListener(&first, &ZrqFirmwareDb::dataChanged);
    // Replacing a catalogue cuts listeners the model did not connect itself. Code that still wants
    // signals from the old catalogue has to connect again afterwards.
    model.setFirmwareDb(m_loaded.get());
    emit first.dataChanged();
    QCOMPARE(otherListener.count(), 0);
    // Also shows that attaching a catalogue announces no check result by itself; results come with
    // the next version update or dataChanged.
    QVERIFY(log.take().isEmpty());

    // The checks now read the second catalogue.
    model.updateMainFwVersion(kImageMain);
    // The main version is passed on purpose to the DSP check: "2.11" against the image's "2.12"
    // gives the mismatch.
    model.updateDspFwVersion(kImageMain);
    QCOMPARE(checkSignals(log.take()), QStringList({"mainFwChecked", "dspFwMismatch"}));
}

void tst_ZrqModelFirmware::uploadFirmwareSendsTheIdsOfOutputsZeroAndOne_data()
{
    QTest::addColumn<bool>("presetsRead");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<QString>("mainPresetId");
    QTest::addColumn<QString>("subPresetId");

    // An id never read (the outputs' three blanks) goes as no id: the update leaves that preset
    // alone.
    QTest::newRow("right after construction") << false << false << ""
                                              << "";
    QTest::newRow("presets read, output 2 apart") << true << false << "AB1"
                                                  << "YY0";
    QTest::newRow("presets read, then cleared") << true << true << ""
                                                << "";
}

void tst_ZrqModelFirmware::uploadFirmwareSendsTheIdsOfOutputsZeroAndOne()
{
    QFETCH(bool, presetsRead);
    QFETCH(bool, cleared);
    QFETCH(QString, mainPresetId);
    QFETCH(QString, subPresetId);

    ZrqModel model;
    if (presetsRead) {
        model.updateSpeakerPreset(QStringLiteral("AB1"), QStringLiteral("YY0"));
        // Outputs 0 and 2 normally share the main preset. Giving output 2 an id of its own proves
        // that the main id is taken from output 0: "AB1" is expected, not "KC0".
        model.getOutput(2)->updateSpeakerId(QStringLiteral("KC0"));
    }
    // Clearing puts the ids back to unread, so the request must carry none of those set above.
    if (cleared)
        model.clear();
    ModelSignalLog log(&model);
    model.uploadFirmware();
    // With the presets read, the entry is "notifyRequestToUploadFirmware(AB1,YY0)". With no ids it
    // is "notifyRequestToUploadFirmware(,)": the request still goes out, with two empty arguments.
    QCOMPARE(log.entries(),
        QStringList {
            QStringLiteral("notifyRequestToUploadFirmware(%1,%2)").arg(mainPresetId, subPresetId)});
}

void tst_ZrqModelFirmware::speakerPresetChoice_data()
{
    QTest::addColumn<bool>("withCatalogue");
    // Listed by output index: 0 and 2 are the main pair, 1 is the sub.
    QTest::addColumn<QStringList>("idsBefore");
    // 1 selects the sub. The other values used here, even 7, which has no output, select the main
    // pair.
    QTest::addColumn<int>("channelIndex");
    QTest::addColumn<QStringList>("idsAfter");
    // Outputs whose id was set as a user edit, so that their undo goes back.
    QTest::addColumn<QList<int>>("edited");
    // Requests the model itself emits. A missing catalogue suppresses them, but the outputs still
    // take the new id.
    QTest::addColumn<QStringList>("requests");

    const QStringList start {"AB1", "YY0", "AB1"};
    QTest::newRow("sub, new id") << true << start << 1 << QStringList {"AB1", "KC0", "AB1"}
                                 << QList<int> {1}
                                 << QStringList {"notifyRequestToChangeSubPreset(KC0)"};
    // An id already in place is neither edited nor requested again.
    QTest::newRow("sub, id already in place")
        << true << QStringList {"AB1", "KC0", "AB1"} << 1 << QStringList {"AB1", "KC0", "AB1"}
        << QList<int> {} << QStringList {};
    QTest::newRow("sub, no catalogue") << false << start << 1 << QStringList {"AB1", "KC0", "AB1"}
                                       << QList<int> {1} << QStringList {};
    // The sub is compared with its own id alone. That the main pair already uses "KC0" does not
    // stop the edit or the request.
    QTest::newRow("sub, the main pair's id")
        << true << QStringList {"KC0", "YY0", "KC0"} << 1 << QStringList {"KC0", "KC0", "KC0"}
        << QList<int> {1} << QStringList {"notifyRequestToChangeSubPreset(KC0)"};
    QTest::newRow("main 0, new id")
        << true << start << 0 << QStringList {"KC0", "YY0", "KC0"} << QList<int> {0, 2}
        << QStringList {"notifyRequestToChangeMainPreset(KC0)"};
    QTest::newRow("main 2 acts like 0")
        << true << start << 2 << QStringList {"KC0", "YY0", "KC0"} << QList<int> {0, 2}
        << QStringList {"notifyRequestToChangeMainPreset(KC0)"};
    QTest::newRow("other index acts like 0")
        << true << start << 7 << QStringList {"KC0", "YY0", "KC0"} << QList<int> {0, 2}
        << QStringList {"notifyRequestToChangeMainPreset(KC0)"};
    QTest::newRow("main, both already have it")
        << true << QStringList {"KC0", "YY0", "KC0"} << 0 << QStringList {"KC0", "YY0", "KC0"}
        << QList<int> {} << QStringList {};
    // The main pair counts as done when both outputs have the id. If one lacks it, both are
    // edited, including the one that already had "KC0", and a single request covers the pair.
    QTest::newRow("main, only output 0 has it")
        << true << QStringList {"KC0", "YY0", "AB1"} << 0 << QStringList {"KC0", "YY0", "KC0"}
        << QList<int> {0, 2} << QStringList {"notifyRequestToChangeMainPreset(KC0)"};
    QTest::newRow("main, only output 2 has it")
        << true << QStringList {"AB1", "YY0", "KC0"} << 2 << QStringList {"KC0", "YY0", "KC0"}
        << QList<int> {0, 2} << QStringList {"notifyRequestToChangeMainPreset(KC0)"};
    // The mirror of the sub case: the sub's "KC0" does not count for the main pair, and output 1
    // is left unedited.
    QTest::newRow("main, only the sub has it")
        << true << QStringList {"AB1", "KC0", "AB1"} << 0 << QStringList {"KC0", "KC0", "KC0"}
        << QList<int> {0, 2} << QStringList {"notifyRequestToChangeMainPreset(KC0)"};
    QTest::newRow("main, no catalogue") << false << start << 0 << QStringList {"KC0", "YY0", "KC0"}
                                        << QList<int> {0, 2} << QStringList {};
}

void tst_ZrqModelFirmware::speakerPresetChoice()
{
    QFETCH(bool, withCatalogue);
    QFETCH(QStringList, idsBefore);
    QFETCH(int, channelIndex);
    QFETCH(QStringList, idsAfter);
    QFETCH(QList<int>, edited);
    QFETCH(QStringList, requests);

    ZrqModel model;
    ZrqFirmwareDb db;
    // Stays unfilled: for a preset request it is enough that a catalogue is attached, whatever it
    // holds.
    if (withCatalogue)
        model.setFirmwareDb(&db);
    // Held by pointer because a QSignalSpy cannot be copied, which storing it in the list by value
    // would need.
    QList<std::shared_ptr<QSignalSpy>> presetWrites;
    for (int index = 0; index < 3; ++index) {
        // Sets the starting id as an update and not as a user edit. The spy is created after it,
        // so it counts just the writes caused by the choice below.
        model.getOutput(index)->updateSpeakerId(idsBefore.at(index));
        presetWrites << std::make_shared<QSignalSpy>(
            model.getOutput(index), &ZrqOutputItem::notifyRequestToWriteSpeakerPreset);
    }

    ModelSignalLog log(&model);
    model.uploadSpeakerPreset(channelIndex, QStringLiteral("KC0"));

    // The model asks for the preset upload only; the items' own write requests stay unrelayed.
    QCOMPARE(log.entries(), requests);
    for (int index = 0; index < 3; ++index) {
        ZrqOutputItem* output = model.getOutput(index);
        QCOMPARE(output->speakerId(), idsAfter.at(index));
        // An edited output asks for one write, even if it already held the id; the others must
        // stay silent.
        QCOMPARE(presetWrites.at(index)->count(), edited.contains(index) ? 1 : 0);
        if (edited.contains(index)) {
            // Undo must lead back to the id from before the choice. In the row "main, only output
            // 0 has it", output 0 goes back to "KC0" and output 2 to "AB1".
            output->undoSetSpeakerId();
            QCOMPARE(output->speakerId(), idsBefore.at(index));
        }
    }
}

QTEST_MAIN(tst_ZrqModelFirmware)
#include "tst_zrqmodelfirmware.moc"

#include "../pages/PageHost.h"
#include "HidSimulator.h"
#include "HidSimulatorProfiles.h"
#include "RVSpeakerDB.h"
#include "screentestsupport.h"

#include "RVEq.h"
#include "ZrqPreProcItem.h"
#include "ZrqPreProcListModel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using ScreenTest::child;

namespace {

const QSize kTallView(480, 1200);
const QSize kDesignView(480, 320);
// The start-up reads up to polling, under the sanitizers on a busy machine.
constexpr int kConnectTimeoutMs = 60000;
// Generous: the value lists load slowly under the sanitizers on a busy machine.
constexpr int kValuesTimeoutMs = 30000;
// A panel made by its asynchronous loader, a frame drawn, a fade run to its end: each comes
// unless the program hangs, but under the sanitizers on a busy machine it may take seconds.
constexpr int kEventTimeoutMs = 60000;

// What the device holds: the first time it is connected, and when it comes back. Both differ
// from the model's defaults (gain 0, no patch, threshold 18, no speaker, EQ on).
struct DeviceValues
{
    QByteArray gains;
    QByteArray frontPanelGains;
    quint8 outputPatch2;
    quint8 threshold0;
    bool compressorOn0;
    QByteArray mainPreset;
    quint8 inputPatch0;
    quint8 digitalMux;
    bool eqOn0;
};

const DeviceValues kFirst {QByteArray::fromHex("242824"), QByteArray::fromHex("262424"), 3, 40,
    true, "AA0", 0x02, 0, false};
const DeviceValues kBack {QByteArray::fromHex("242c24"), QByteArray::fromHex("222424"), 1, 50,
    false, "LB1", 0x00, 1, true};

// One value a screen shows: a property of an item (or of a descendant of it) found below the
// screen's root, with what it reads for each set of device values.
struct Probe
{
    QString item;
    QString part;
    const char* property;
    QVariant first;
    QVariant back;
};

} // namespace

// Every working screen as a technician meets a pulled cable: the device goes, then comes back
// with other values. Gone, the screen says so in its title and keeps the values it read, faded,
// in their places; back, it shows the device's values again.
class tst_ScreensOffline : public ViewTestBase
{
    Q_OBJECT

private slots:
    void lostDeviceIsSaidAndItsValuesKept_data();
    void lostDeviceIsSaidAndItsValuesKept();
    void panelKeepsWhatWasReadForItsOwnOutput();
    void eqEditorOpenedWhileAwayShowsTheCrossover();
    void screenFirstShownWhileAwayShowsItsRowsAndWhy_data();
    void screenFirstShownWhileAwayShowsItsRowsAndWhy();
    void eqNeverReadIsNeverCopied();

private:
    // The outputs screen's panel opened for an output (made anew when it was closed), and the
    // text its probe shows once the panel's lists are read; null when it did not open. Its lists
    // are read after the delay list the shown screen asked for.
    QQuickItem* openOutputPanel(const QString& call, const QString& loaderName);
    // Closed as its back button does, and released.
    bool closeOutputPanel(const QString& loaderName);
    // The inputs screen's EQ editor opened for a channel once its value lists are read, and
    // closed as its back button does; null or false when it did not come or go.
    QQuickItem* openEqEditor(int channel);
    bool closeEqEditor(QQuickItem* editor);
    void configureDevice(const DeviceValues& values);
    // A device of type 1 (front-panel gains and a Dante input, so every row shows) with the
    // first values.
    bool configureFirstDevice();
    // The screen loaded (and its panel opened), its probes and the item its title ends in.
    bool openScreen(const QString& screen, QList<Probe>* probes, QQuickItem** title);
    QQuickItem* probeItem(const Probe& probe) const;
    // The item that shows the value: the probe's part, or the item itself.
    QQuickItem* shownItem(const Probe& probe) const;
    QVariant read(const Probe& probe) const;
    // What the probes show that they should not, one text; empty when all is as expected.
    QString mismatches(const QList<Probe>& probes, bool back) const;
    QString cabinetName(const QByteArray& presetId) const
    {
        return m_fx->manager()->speakerDb()->getCabinetName(QString::fromLatin1(presetId));
    }

    QQuickItem* m_screenRoot = nullptr;
};

bool tst_ScreensOffline::configureFirstDevice()
{
    HidSimulatorProfiles::Profile profile;
    if (!HidSimulatorProfiles::profileFor(
            QStringLiteral("unlocked"), QStringLiteral("ZRQ-T-N-104233"), QString(), &profile))
        return false;
    HidSimulatorProfiles::configureDevice(m_fx->device, profile);
    configureDevice(kFirst);
    return true;
}

void tst_ScreensOffline::configureDevice(const DeviceValues& values)
{
    const auto& device = m_fx->device;
    device->setOutputGains(values.gains);
    device->setFrontPanelGains(values.frontPanelGains);
    device->setOutputPatch(2, values.outputPatch2);
    device->setCompressor(0, 2, 0, values.threshold0, values.compressorOn0 ? 1 : 0);
    device->setSpeakerPresets(values.mainPreset, "YY0");
    device->setPreProcessingPatch(0, values.inputPatch0);
    device->setDigitalMux(values.digitalMux);
    // Eight unused bands: a reply without a band is no EQ.
    device->setEq(0, values.eqOn0, QByteArray(8 * 4, '\0'));
}

bool tst_ScreensOffline::openScreen(const QString& screen, QList<Probe>* probes, QQuickItem** title)
{
    const QString outputs = QStringLiteral("qrc:/Views/ApplicationView/OutputScreen.qml");
    const QString inputs = QStringLiteral("qrc:/Views/ApplicationView/InputPatchScreen.qml");
    const bool isOutputs = screen == QLatin1String("outputs")
        || screen == QLatin1String("compressor") || screen == QLatin1String("speaker");
    const bool isInputs = screen == QLatin1String("inputs") || screen == QLatin1String("eq");
    bool loaded = false;
    if (isOutputs)
        loaded = m_fx->load(outputs, kTallView);
    else if (isInputs)
        loaded = m_fx->load(inputs, kTallView);
    else
        loaded = m_fx->loadSource(pageHostSource(QStringLiteral("qrc:/Views/SettingsView.qml")));
    if (!loaded || !m_fx->waitForState(QStringLiteral("Polling"), kConnectTimeoutMs))
        return false;
    m_screenRoot = m_fx->root();

    const auto openPanel = [this](const QString& call, const QString& loaderName) {
        m_fx->eval(call);
        QObject* loader = m_fx->object(loaderName);
        if (!loader
            || !QTest::qWaitFor(
                [loader] { return loader->property("item").value<QObject*>() != nullptr; },
                kEventTimeoutMs))
            return false;
        m_screenRoot = qobject_cast<QQuickItem*>(loader->property("item").value<QObject*>());
        return m_screenRoot != nullptr;
    };

    if (screen == QLatin1String("outputs")) {
        m_fx->model()->setActiveScreen(QStringLiteral("output"));
        *probes = {{"gainField1", "slideFieldText", "text", "2.0", "4.0"},
            {"frontGainField0", "slideFieldText", "text", "1.0", "-1.0"},
            {"patchAttenuation2", QString(), "visible", true, false},
            {"compressorThumbnail0", QString(), "thresholdDeviceValue", 40, 50},
            {"outputHeader0", "cabinetName", "text", cabinetName(kFirst.mainPreset),
                cabinetName(kBack.mainPreset)}};
        *title = m_fx->item(QStringLiteral("outputTitleSuffix"));
    } else if (screen == QLatin1String("compressor")) {
        if (!openPanel(
                QStringLiteral("editCompressor(0)"), QStringLiteral("compressorPanelLoader")))
            return false;
        *probes = {{"thresholdField", "slideFieldText", "text", "-40.0", "-35.0"},
            {"onOffButton", "buttonText", "text", "On", "Off"}};
        *title = child(m_screenRoot, QStringLiteral("titleSuffix"));
    } else if (screen == QLatin1String("speaker")) {
        if (!openPanel(QStringLiteral("editSpeaker(0)"), QStringLiteral("speakerPanelLoader")))
            return false;
        *probes = {{"cabinetName", QString(), "text", cabinetName(kFirst.mainPreset),
            cabinetName(kBack.mainPreset)}};
        *title = child(m_screenRoot, QStringLiteral("titleSuffix"));
    } else if (screen == QLatin1String("inputs")) {
        m_fx->model()->setActiveScreen(QStringLiteral("input"));
        *probes = {{"patchBullet0_1", QString(), "color", QColor("#A8A8A8"), QColor("#223e4c")},
            {"digitalSourceSwitch", QString(), "currentIndex", 0, 1}};
        *title = m_fx->item(QStringLiteral("inputTitleSuffix"));
    } else if (screen == QLatin1String("eq")) {
        if (!openPanel(QStringLiteral("openEq(0)"), QStringLiteral("eqPanelLoader")))
            return false;
        *probes = {{"eqOnOffButton", "buttonText", "text", "Off", "On"}};
        *title = child(m_screenRoot, QStringLiteral("eqTitleSuffix"));
    } else {
        m_fx->model()->setActiveScreen(QStringLiteral("settings"));
        m_screenRoot = m_fx->item(QStringLiteral("settingsView"));
        *probes = {{"securityRowButton", QString(), "text", "Lock device", "Unlock device"}};
        *title = m_fx->item(QStringLiteral("settingsTitleButton"));
    }
    return *title != nullptr;
}

QQuickItem* tst_ScreensOffline::probeItem(const Probe& probe) const
{
    return child(m_screenRoot, probe.item);
}

QQuickItem* tst_ScreensOffline::shownItem(const Probe& probe) const
{
    QQuickItem* item = probeItem(probe);
    return probe.part.isEmpty() ? item : child(item, probe.part);
}

QVariant tst_ScreensOffline::read(const Probe& probe) const
{
    QQuickItem* shown = shownItem(probe);
    return shown ? shown->property(probe.property) : QVariant();
}

QString tst_ScreensOffline::mismatches(const QList<Probe>& probes, bool back) const
{
    QStringList found;
    for (const Probe& probe : probes) {
        const QVariant expected = back ? probe.back : probe.first;
        const QVariant shown = read(probe);
        if (shown != expected && shown.toString() != expected.toString()) {
            found << QStringLiteral("%1 %2: %3, not %4")
                         .arg(probe.item, QLatin1String(probe.property), shown.toString(),
                             expected.toString());
        }
    }
    return found.join(QStringLiteral("; "));
}

void tst_ScreensOffline::lostDeviceIsSaidAndItsValuesKept_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("titleText");

    QTest::newRow("outputs") << "outputs"
                             << " Processing and Outputs";
    QTest::newRow("compressor editor") << "compressor"
                                       << " Edit Compressor";
    QTest::newRow("speaker panel") << "speaker"
                                   << " Speaker and Mode";
    QTest::newRow("inputs and patching") << "inputs"
                                         << " Inputs and Patching";
    QTest::newRow("EQ editor") << "eq"
                               << " Edit EQ";
    QTest::newRow("settings") << "settings"
                              << "Settings";
}

void tst_ScreensOffline::lostDeviceIsSaidAndItsValuesKept()
{
    QFETCH(QString, screen);
    QFETCH(QString, titleText);

    QVERIFY(configureFirstDevice());
    QList<Probe> probes;
    QQuickItem* title = nullptr;
    QVERIFY(openScreen(screen, &probes, &title));
    QTRY_VERIFY2_WITH_TIMEOUT(mismatches(probes, false).isEmpty(),
        qPrintable(mismatches(probes, false)), kValuesTimeoutMs);
    QCOMPARE(title->property("text").toString(), titleText);
    // Where the values stand once the screen has faded in and laid itself out.
    QList<QPointF> places;
    for (const Probe& probe : probes)
        QTRY_COMPARE_WITH_TIMEOUT(
            ViewFixture::drawnOpacity(shownItem(probe)), 1.0, kEventTimeoutMs);
    // Rows and columns place their items when the window next draws.
    QSignalSpy frames(m_fx->view(), &QQuickWindow::frameSwapped);
    m_fx->view()->update();
    QVERIFY(frames.wait(kEventTimeoutMs));
    for (const Probe& probe : probes)
        places << probeItem(probe)->mapToScene(QPointF());
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("%1-online").arg(screen)));

    // The cable goes: said at once, the values kept where they were, faded.
    HidSimulator::unplug();
    QVERIFY(m_fx->waitForState(QStringLiteral("WaitingZrq")));
    QTRY_COMPARE_WITH_TIMEOUT(title->property("text").toString(),
        titleText + QStringLiteral(" (Offline)"), kEventTimeoutMs);
    QVERIFY(!m_fx->model()->isConnected());
    QVERIFY2(mismatches(probes, false).isEmpty(), qPrintable(mismatches(probes, false)));
    for (int i = 0; i < probes.size(); ++i) {
        const Probe& probe = probes.at(i);
        QVERIFY2(probeItem(probe)->mapToScene(QPointF()) == places.at(i), qPrintable(probe.item));
        QTRY_VERIFY2_WITH_TIMEOUT(ViewFixture::drawnOpacity(shownItem(probe)) < 0.5,
            qPrintable(probe.item), kEventTimeoutMs);
    }
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("%1-offline").arg(screen)));

    // Back with other values: the screen shows them. (Only the settings page asks for a lock:
    // elsewhere it would fade the controls for a reason of its own.)
    configureDevice(kBack);
    m_fx->device->setLocked(screen == QLatin1String("settings"));
    HidSimulator::replug();
    QVERIFY(m_fx->waitForState(QStringLiteral("Polling"), kConnectTimeoutMs));
    QTRY_VERIFY2_WITH_TIMEOUT(
        mismatches(probes, true).isEmpty(), qPrintable(mismatches(probes, true)), kValuesTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(title->property("text").toString(), titleText, kEventTimeoutMs);
    for (const Probe& probe : probes)
        QTRY_COMPARE_WITH_TIMEOUT(
            ViewFixture::drawnOpacity(shownItem(probe)), 1.0, kEventTimeoutMs);
}

QQuickItem* tst_ScreensOffline::openOutputPanel(const QString& call, const QString& loaderName)
{
    m_fx->eval(call);
    QObject* loader = m_fx->object(loaderName);
    QQuickItem* panel = nullptr;
    const bool isOpen = loader && QTest::qWaitFor([&] {
        panel = qobject_cast<QQuickItem*>(loader->property("item").value<QObject*>());
        return panel && panel->property("thresholdListReady") != false
            && panel->property("ratioListReady") != false;
    }, ScreenTest::kListLoadTimeoutMs);
    return isOpen ? panel : nullptr;
}

bool tst_ScreensOffline::closeOutputPanel(const QString& loaderName)
{
    QObject* loader = m_fx->object(loaderName);
    QObject* panel = loader ? loader->property("item").value<QObject*>() : nullptr;
    if (!panel || !QMetaObject::invokeMethod(panel, "back"))
        return false;
    return QTest::qWaitFor(
        [loader] { return !loader->property("item").value<QObject*>(); }, kEventTimeoutMs);
}

// The compressor editor and the speaker panel, opened for one output after another while the
// device is there, and again once it has gone: each shows, faded, what was read for its own
// output.
void tst_ScreensOffline::panelKeepsWhatWasReadForItsOwnOutput()
{
    QVERIFY(configureFirstDevice());
    // -40, -45 and -50 dB.
    const quint8 thresholds[] = {40, 30, 20};
    const QStringList thresholdTexts {"-40.0", "-45.0", "-50.0"};
    for (int output = 0; output < 3; ++output)
        m_fx->device->setCompressor(output, 2, 0, thresholds[output], 1);
    QVERIFY(m_fx->load(QStringLiteral("qrc:/Views/ApplicationView/OutputScreen.qml"), kTallView));
    const QStringList speakerNames {cabinetName(kFirst.mainPreset), cabinetName("YY0")};
    QVERIFY(speakerNames.at(0) != speakerNames.at(1));
    QVERIFY(m_fx->waitForState(QStringLiteral("Polling"), kConnectTimeoutMs));
    m_fx->model()->setActiveScreen(QStringLiteral("output"));
    const QString compressorLoader = QStringLiteral("compressorPanelLoader");
    const QString speakerLoader = QStringLiteral("speakerPanelLoader");
    const auto shown = [](QQuickItem* panel, const QString& probe, const QString& part) {
        QQuickItem* item = child(panel, probe);
        item = part.isEmpty() ? item : child(item, part);
        return item ? item->property("text").toString() : QString();
    };

    for (const int output : {0, 1, 0}) {
        QQuickItem* editor = openOutputPanel(
            QStringLiteral("editCompressor(%1)").arg(output), compressorLoader);
        QVERIFY(editor);
        QTRY_COMPARE_WITH_TIMEOUT(shown(editor, "thresholdField", "slideFieldText"),
            thresholdTexts.at(output), kEventTimeoutMs);
        QVERIFY(closeOutputPanel(compressorLoader));
    }
    for (const int output : {0, 1}) {
        QQuickItem* panel
            = openOutputPanel(QStringLiteral("editSpeaker(%1)").arg(output), speakerLoader);
        QVERIFY(panel);
        QTRY_COMPARE_WITH_TIMEOUT(
            shown(panel, "cabinetName", QString()), speakerNames.at(output), kEventTimeoutMs);
        QVERIFY(closeOutputPanel(speakerLoader));
    }

    HidSimulator::unplug();
    QVERIFY(m_fx->waitForState(QStringLiteral("WaitingZrq")));
    // Made anew while the device is away, and switched between outputs while open.
    for (const int output : {1, 2, 0}) {
        QQuickItem* editor = openOutputPanel(
            QStringLiteral("editCompressor(%1)").arg(output), compressorLoader);
        QVERIFY(editor);
        QTRY_COMPARE_WITH_TIMEOUT(shown(editor, "thresholdField", "slideFieldText"),
            thresholdTexts.at(output), kEventTimeoutMs);
        // Faded as a kept value, once the panel has faded in.
        QQuickItem* field = child(editor, QStringLiteral("thresholdField"));
        QTRY_VERIFY2_WITH_TIMEOUT(
            ViewFixture::drawnOpacity(field) > 0.3 && ViewFixture::drawnOpacity(field) < 0.5,
            qPrintable(QString::number(ViewFixture::drawnOpacity(field))), kEventTimeoutMs);
        if (output == 1)
            QVERIFY(m_fx->saveScreenshot(QStringLiteral("compressor-offline-1")));
    }
    m_fx->eval(QStringLiteral("editCompressor(1)"));
    QTRY_COMPARE_WITH_TIMEOUT(
        shown(qobject_cast<QQuickItem*>(
                  m_fx->object(compressorLoader)->property("item").value<QObject*>()),
            "thresholdField", "slideFieldText"),
        thresholdTexts.at(1), kEventTimeoutMs);
    QVERIFY(closeOutputPanel(compressorLoader));
    for (const int output : {1, 0, 1}) {
        QQuickItem* panel
            = openOutputPanel(QStringLiteral("editSpeaker(%1)").arg(output), speakerLoader);
        QVERIFY(panel);
        QTRY_COMPARE_WITH_TIMEOUT(
            shown(panel, "cabinetName", QString()), speakerNames.at(output), kEventTimeoutMs);
        QQuickItem* name = child(panel, QStringLiteral("cabinetName"));
        QTRY_VERIFY2_WITH_TIMEOUT(
            ViewFixture::drawnOpacity(name) > 0.3 && ViewFixture::drawnOpacity(name) < 0.5,
            qPrintable(QString::number(ViewFixture::drawnOpacity(name))), kEventTimeoutMs);
        if (output == 1)
            QVERIFY(m_fx->saveScreenshot(QStringLiteral("speaker-offline-1")));
        if (output == 0)
            QVERIFY(closeOutputPanel(speakerLoader));
    }
}

QQuickItem* tst_ScreensOffline::openEqEditor(int channel)
{
    QObject* loader = m_fx->object(QStringLiteral("eqPanelLoader"));
    if (!loader)
        return nullptr;
    m_fx->eval(QStringLiteral("openEq(%1)").arg(channel));
    QQuickItem* editor = nullptr;
    const bool isOpen = QTest::qWaitFor(
        [&] {
            editor = qobject_cast<QQuickItem*>(loader->property("item").value<QObject*>());
            return editor && loader->property("isItemReady").toBool();
        },
        kValuesTimeoutMs);
    return isOpen ? editor : nullptr;
}

bool tst_ScreensOffline::closeEqEditor(QQuickItem* editor)
{
    QObject* loader = m_fx->object(QStringLiteral("eqPanelLoader"));
    return loader && QMetaObject::invokeMethod(editor, "back")
        && QTest::qWaitFor(
            [loader] { return !loader->property("item").value<QObject*>(); }, kEventTimeoutMs);
}

// The speakers' crossover regions are among the values kept while the device is away: an EQ
// editor opened then shows those of the speakers last read, as one left open does.
void tst_ScreensOffline::eqEditorOpenedWhileAwayShowsTheCrossover()
{
    QVERIFY(configureFirstDevice());
    QVERIFY(m_fx->load(QStringLiteral("qrc:/Views/ApplicationView/InputPatchScreen.qml"), kTallView));
    QVERIFY(m_fx->waitForState(QStringLiteral("Polling"), kConnectTimeoutMs));
    m_fx->model()->setActiveScreen(QStringLiteral("input"));
    const auto regions = [this](QQuickItem* editor) {
        QStringList shown;
        for (const QVariant& band : m_fx->eval(QStringLiteral("crossOverBands"), editor).toList()) {
            const QVariantMap each = band.toMap();
            shown << QStringLiteral("%1 %2-%3 Hz")
                         .arg(each.value(QStringLiteral("name")).toString())
                         .arg(each.value(QStringLiteral("minFrequency")).toDouble())
                         .arg(each.value(QStringLiteral("maxFrequency")).toDouble());
        }
        return shown;
    };
    QQuickItem* editor = openEqEditor(0);
    QVERIFY(editor);
    QTRY_VERIFY_WITH_TIMEOUT(!regions(editor).isEmpty(), kEventTimeoutMs);
    const QStringList read = regions(editor);
    QVERIFY(child(editor, QStringLiteral("eqCrossOverToggle"))->isVisible());
    QVERIFY(closeEqEditor(editor));

    HidSimulator::unplug();
    QVERIFY(m_fx->waitForState(QStringLiteral("WaitingZrq")));
    editor = openEqEditor(0);
    QVERIFY(editor);
    QCOMPARE(regions(editor), read);
    QVERIFY(child(editor, QStringLiteral("eqCrossOverToggle"))->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(m_fx->object(QStringLiteral("crossOver_main")), kEventTimeoutMs);
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("eq-opened-offline")));
}

void tst_ScreensOffline::screenFirstShownWhileAwayShowsItsRowsAndWhy_data()
{
    QTest::addColumn<QString>("screen");
    // The note that says why.
    QTest::addColumn<QString>("noteName");

    QTest::newRow("outputs") << "outputs"
                             << "outputNotReadNote";
    QTest::newRow("inputs and patching") << "inputs"
                                         << "inputNotReadNote";
    QTest::newRow("EQ editor") << "eq"
                               << "eqNotReadNote";
}

// The device read and gone before a screen was first shown: its rows stand in their places,
// faded, with no value, under the words that say nothing was read from the device yet; the
// device back, the values come and the words go.
void tst_ScreensOffline::screenFirstShownWhileAwayShowsItsRowsAndWhy()
{
    QFETCH(QString, screen);
    QFETCH(QString, noteName);

    QVERIFY(configureFirstDevice());
    const bool isOutputs = screen == QLatin1String("outputs");
    QVERIFY(m_fx->load(isOutputs ? QStringLiteral("qrc:/Views/ApplicationView/OutputScreen.qml")
                                 : QStringLiteral("qrc:/Views/ApplicationView/InputPatchScreen.qml"),
        kTallView));
    // Read up to polling, the main screen's values only.
    QVERIFY(m_fx->waitForState(QStringLiteral("Polling"), kConnectTimeoutMs));
    HidSimulator::unplug();
    QVERIFY(m_fx->waitForState(QStringLiteral("WaitingZrq")));

    // Faded and blank: (item, part, property, value).
    QList<Probe> blanks;
    m_screenRoot = m_fx->root();
    if (isOutputs) {
        m_fx->model()->setActiveScreen(QStringLiteral("output"));
        for (const char* field : {"gainField1", "frontGainField1", "delayField1"})
            blanks << Probe {field, "slideFieldText", "text", QString(), "4.0"};
        blanks << Probe {"gainSlider1", "sliderHandle", "visible", false, true}
               << Probe {"patchBulletL2", QString(), "isSet", false, true}
               << Probe {"compressorThumbnail0", QString(), "isBlank", true, false};
        // Output 1's front gain and delay as the device holds them when it comes back.
        blanks[1].back = "0.0";
        blanks[2].back = "0.00";
    } else if (screen == QLatin1String("inputs")) {
        m_fx->model()->setActiveScreen(QStringLiteral("input"));
        blanks << Probe {"eqThumbnail0", QString(), "isBlank", true, false}
               << Probe {"digitalSourceSwitch", QString(), "currentIndex", -1, 1};
    } else {
        m_fx->eval(QStringLiteral("openEq(0)"));
        QObject* loader = m_fx->object(QStringLiteral("eqPanelLoader"));
        QVERIFY(loader);
        QTRY_VERIFY_WITH_TIMEOUT(loader->property("isItemReady").toBool(), kValuesTimeoutMs);
        m_screenRoot = qobject_cast<QQuickItem*>(loader->property("item").value<QObject*>());
        QVERIFY(m_screenRoot);
        blanks << Probe {"eqAddButton", QString(), "visible", true, true};
    }
    QQuickItem* note = child(m_screenRoot, noteName);
    QVERIFY(note);
    QTRY_VERIFY_WITH_TIMEOUT(
        note->isVisible() && ViewFixture::drawnOpacity(note) == 1.0, kEventTimeoutMs);
    QCOMPARE(note->property("text").toString(), QStringLiteral("Nothing read from the device yet"));
    // The outputs' delay list, read once the screen is shown, whatever the device: blank with
    // its list read, the delay is blank for want of a value, and back, it waits for the device.
    if (isOutputs) {
        QQuickItem* delay = child(m_screenRoot, QStringLiteral("delayField1"));
        QVERIFY(delay);
        QTRY_VERIFY_WITH_TIMEOUT(
            delay->property("isLoaded").toBool(), ScreenTest::kListLoadTimeoutMs);
    }
    // Some are made in the background.
    QTRY_VERIFY2_WITH_TIMEOUT(mismatches(blanks, false).isEmpty(),
        qPrintable(mismatches(blanks, false)), kEventTimeoutMs);
    for (const Probe& blank : qAsConst(blanks)) {
        QQuickItem* row = probeItem(blank);
        QVERIFY2(row->isVisible(), qPrintable(blank.item));
        QTRY_VERIFY2_WITH_TIMEOUT(ViewFixture::drawnOpacity(row) > 0.3
                && ViewFixture::drawnOpacity(row) < 0.5,
            qPrintable(QStringLiteral("%1 at %2").arg(blank.item).arg(
                ViewFixture::drawnOpacity(row))),
            kEventTimeoutMs);
    }
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("%1-never-read").arg(screen)));

    // Back: read as the screen shows, and the words gone.
    configureDevice(kBack);
    HidSimulator::replug();
    QVERIFY(m_fx->waitForState(QStringLiteral("Polling"), kConnectTimeoutMs));
    m_fx->model()->setActiveScreen(isOutputs ? QStringLiteral("output")
            : screen == QLatin1String("inputs") ? QStringLiteral("input")
                                                : QStringLiteral("eq"));
    QTRY_VERIFY(!note->isVisible());
    QTRY_VERIFY2_WITH_TIMEOUT(
        mismatches(blanks, true).isEmpty(), qPrintable(mismatches(blanks, true)), kValuesTimeoutMs);
    for (const Probe& blank : qAsConst(blanks))
        QTRY_COMPARE_WITH_TIMEOUT(ViewFixture::drawnOpacity(probeItem(blank)), 1.0, kEventTimeoutMs);
}

// The device gone before its EQs were read: the EQ editor's copy button is inert, and drawn so,
// as paste is without a copy; the device back and its EQs read, a paste onto the other channel
// changes nothing and writes nothing. Once read, the EQ is copied.
void tst_ScreensOffline::eqNeverReadIsNeverCopied()
{
    QVERIFY(configureFirstDevice());
    // The right channel's two bands.
    const QByteArray rightBands = QByteArray::fromHex("c13c241482780a28");
    m_fx->device->setEq(1, true, rightBands);
    QVERIFY(
        m_fx->load(QStringLiteral("qrc:/Views/ApplicationView/InputPatchScreen.qml"), kTallView));
    // Read up to polling, the main screen's values only.
    QVERIFY(m_fx->waitForState(QStringLiteral("Polling"), kConnectTimeoutMs));
    HidSimulator::unplug();
    QVERIFY(m_fx->waitForState(QStringLiteral("WaitingZrq")));
    auto* preProcs = qobject_cast<ZrqPreProcListModel*>(m_fx->model()->preProcList());
    QVERIFY(preProcs);

    QQuickItem* editor = openEqEditor(0);
    QVERIFY(editor);
    QQuickItem* copy = child(editor, QStringLiteral("eqCopyButton"));
    QQuickItem* paste = child(editor, QStringLiteral("eqPasteButton"));
    QVERIFY(copy && paste && copy->isVisible());
    QCOMPARE(copy->property("clickEnabled").toBool(), false);
    QCOMPARE(copy->opacity(), paste->opacity());
    m_fx->click(copy);
    QVERIFY(!preProcs->hasEqCopy());
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("eq-copy-never-read")));
    QVERIFY(closeEqEditor(editor));

    HidSimulator::replug();
    QVERIFY(m_fx->waitForState(QStringLiteral("Polling"), kConnectTimeoutMs));
    m_fx->model()->setActiveScreen(QStringLiteral("input"));
    QTRY_VERIFY_WITH_TIMEOUT(m_fx->model()->readGroups() & ZrqModel::ReadGroup_Eq, kEventTimeoutMs);
    RVEq* right = m_fx->model()->getPreProc(1)->eq();
    QTRY_COMPARE_WITH_TIMEOUT(right->usedBandCount(), 2, kEventTimeoutMs);
    editor = openEqEditor(1);
    QVERIFY(editor);
    ScreenTest::WriteSpies writes(m_fx->model());
    m_fx->click(child(editor, QStringLiteral("eqPasteButton")));
    QCOMPARE(right->usedBandCount(), 2);
    QCOMPARE(writes.total(), 0);
    QCOMPARE(m_fx->device->eq(1), QByteArray(1, '\x01') + rightBands);

    // Read, it is copied.
    copy = child(editor, QStringLiteral("eqCopyButton"));
    QTRY_VERIFY(copy->property("clickEnabled").toBool());
    QCOMPARE(copy->opacity(), 1.0);
    m_fx->click(copy);
    QVERIFY(preProcs->hasEqCopy());
    QCOMPARE(writes.total(), 0);
}

QTEST_MAIN(tst_ScreensOffline)
#include "tst_screensoffline.moc"

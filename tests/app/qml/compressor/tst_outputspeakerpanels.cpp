#include "ViewFixture.h"

#include "RVSpeakerDB.h"
#include "ZrqController.h"
#include "ZrqFirmwareDb.h"
#include "ZrqFirmwareImageBuilder.h"
#include "ZrqFirmwareUpdateController.h"
#include "ZrqManager.h"
#include "ZrqModel.h"
#include "ZrqOutputItem.h"

#include <QFile>
#include <QMutex>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QMutex g_consoleMutex;
QStringList g_console;
QtMessageHandler g_nextHandler = nullptr;

// Keeps the QML console lines, then hands every message on.
void recordConsole(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg && context.category && qstrcmp(context.category, "qml") == 0) {
        QMutexLocker lock(&g_consoleMutex);
        g_console << message;
    }
    if (g_nextHandler)
        g_nextHandler(type, context, message);
}

QStringList takeConsole()
{
    QMutexLocker lock(&g_consoleMutex);
    QStringList lines;
    lines.swap(g_console);
    return lines;
}

} // namespace

// The speaker and mode panel and the speaker chooser it opens, loaded as the outputs screen
// loads the panel, over the device model of an unplugged device and the real speaker data.
class tst_OutputSpeakerPanels : public ViewTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void panelShowsTheSpeakerAndItsVariants_data();
    void panelShowsTheSpeakerAndItsVariants();
    void anotherVariantIsWrittenInsideTheFlags();
    void chooserOffersTheFamiliesOfTheOutput_data();
    void chooserOffersTheFamiliesOfTheOutput();
    void familiesFilterTheCarouselInPlace();
    void okFollowsTheModesOfTheFirmwareImage_data();
    void okFollowsTheModesOfTheFirmwareImage();
    void okOnTheSpeakerHeldChangesNothing_data();
    void okOnTheSpeakerHeldChangesNothing();
    void choiceWhileLockedChangesNothing();
    void okRefusesAtOnceWhileNothingCanBeChosen_data();
    void okRefusesAtOnceWhileNothingCanBeChosen();
    void changeRefusesAtOnceWhileNothingCanBeChosen_data();
    void changeRefusesAtOnceWhileNothingCanBeChosen();

private:
    void prepareModel();
    bool loadPanel(int outputIndex);
    void openChooser();
    void loadSmallerImage();
    ZrqOutputItem* output(int index) const { return m_fx->model()->getOutput(index); }
    QQuickItem* panel() const { return m_fx->item(QStringLiteral("panel")); }
    QQuickItem* chooser() const { return m_fx->item(QStringLiteral("speakerChooser")); }
    int stackDepth() const { return m_fx->item("speakerStack")->property("depth").toInt(); }
    QString currentCabinet() const { return chooser()->property("currentCabinet").toString(); }
    QStringList carouselIds() const;

    QTemporaryDir m_imageDir;
    QString m_smallerImage;
};

void tst_OutputSpeakerPanels::initTestCase()
{
    ViewTestBase::initTestCase();
    if (!g_nextHandler)
        g_nextHandler = qInstallMessageHandler(recordConsole);

    // Main presets AA0, AA1 (two of cabinet AA's five modes), AB1 (one of two) and AC9 (a mode
    // the speaker data does not know, so cabinet AC is there with none of its modes); subs YY0
    // and AS1 (one of two).
    QVERIFY(m_imageDir.isValid());
    ZrqFirmwareImageBuilder builder;
    QByteArray image = ZrqFirmwareImageBuilder::frame(builder.section("OZRQ", 2, 16, "2.11", 8192))
        + ZrqFirmwareImageBuilder::frame(builder.section("ODSP", 2, 16, "2.11"));
    for (const char* id : {"AA0", "AA1", "AB1", "AC9"})
        image += ZrqFirmwareImageBuilder::frame(builder.preset(id, "PASS", 1, 140, "2.11"));
    for (const char* id : {"YY0", "AS1"})
        image += ZrqFirmwareImageBuilder::frame(builder.preset(id, "SUB ", 1, 139, "2.11"));
    m_smallerImage = m_imageDir.filePath(QStringLiteral("smaller.rvf"));
    QFile file(m_smallerImage);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(image) == image.size());
}

void tst_OutputSpeakerPanels::prepareModel()
{
    m_fx->startDevice(false);
    // The model starts with the state text "WaitingZrq": wait for the loaded firmware image,
    // which takes the machine there and clears the model.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_fx->manager()->firmwareDb()->isCabinetAvailable(QStringLiteral("XX")), 20000);
    QVERIFY(m_fx->waitForState(QStringLiteral("WaitingZrq")));
    m_fx->setModelConnected(true);
    takeConsole();
}

bool tst_OutputSpeakerPanels::loadPanel(int outputIndex)
{
    const QByteArray qml = QStringLiteral(R"(
import QtQuick 2.10
import "Views/ApplicationView"
Item {
    Item { objectName: "elsewhere"; focus: true }
    OutputSpeakerAndVariantControl {
        objectName: "panel"
        anchors.fill: parent
        currentOutputIndex: %1
        focus: false
    }
}
)")
                               .arg(outputIndex)
                               .toUtf8();
    if (!m_fx->loadSource(qml, QSize(720, 480))) {
        qWarning() << m_fx->errors();
        return false;
    }
    return true;
}

void tst_OutputSpeakerPanels::openChooser()
{
    m_fx->click(m_fx->item("changeButton"));
    QCOMPARE(m_fx->model()->activeScreen(), QStringLiteral("speaker"));
    QTRY_VERIFY(chooser() && !m_fx->item("speakerStack")->property("busy").toBool());
    // The cabinets come from the panel's own reading of the speaker data, which takes seconds
    // in the sanitized build.
    QTRY_VERIFY_WITH_TIMEOUT(!carouselIds().isEmpty(), 120000);
}

void tst_OutputSpeakerPanels::loadSmallerImage()
{
    ZrqFirmwareDb* catalogue = m_fx->manager()->firmwareDb();
    QSignalSpy rebuilt(catalogue, &ZrqFirmwareDb::dataChanged);
    m_fx->controller()->firmwareUpdateController()->reload(m_smallerImage);
    QVERIFY(rebuilt.wait(20000));
    QVERIFY(catalogue->isPresetAvailable(QStringLiteral("AB1")));
    QVERIFY(!catalogue->isCabinetAvailable(QStringLiteral("AD")));
}

QStringList tst_OutputSpeakerPanels::carouselIds() const
{
    QQuickItem* carousel = m_fx->item(QStringLiteral("carousel"));
    if (!carousel)
        return {};
    return m_fx
        ->eval(QStringLiteral("(function() { var ids = []; for (var i = 0; i < model.count; ++i) "
                              "ids.push(model.get(i).cabinetId); return ids })()"),
            carousel)
        .toStringList();
}

void tst_OutputSpeakerPanels::panelShowsTheSpeakerAndItsVariants_data()
{
    QTest::addColumn<int>("outputIndex");
    QTest::addColumn<QString>("speakerId");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("cabinet");
    QTest::addColumn<QString>("mode"); // empty: hidden
    QTest::addColumn<QStringList>("variants"); // empty: no range row

    QTest::newRow("main, one variant") << 0 << "XX0" << 0 << "Main"
                                       << "FLAT"
                                       << "Flat" << QStringList();
    QTest::newRow("other main, three variants")
        << 2 << "AA0" << 1 << "Main"
        << "Avelo 5"
        << "Standard" << QStringList {"40-20k", "50-20k", "60-20k"};
    QTest::newRow("sub") << 1 << "YY0" << 0 << "Sub"
                         << "Standard Sub"
                         << "Standard Sub" << QStringList();
    QTest::newRow("mode without a name") << 0 << "LB1" << 0 << "Main"
                                         << "Luvaro 8"
                                         << "" << QStringList();
}

void tst_OutputSpeakerPanels::panelShowsTheSpeakerAndItsVariants()
{
    QFETCH(int, outputIndex);
    QFETCH(QString, speakerId);
    QFETCH(int, variant);
    QFETCH(QString, title);
    QFETCH(QString, cabinet);
    QFETCH(QString, mode);
    QFETCH(QStringList, variants);
    prepareModel();
    output(outputIndex)->updateSpeakerId(speakerId);
    output(outputIndex)->updateSpeakerVariant(uchar(variant));
    QVERIFY(loadPanel(outputIndex));

    QCOMPARE(m_fx->item("titleName")->property("text").toString(), title);
    QCOMPARE(m_fx->item("cabinetName")->property("text").toString(), cabinet);
    QCOMPARE(m_fx->item("modeName")->isVisible(), !mode.isEmpty());
    if (!mode.isEmpty())
        QCOMPARE(m_fx->item("modeName")->property("text").toString(), mode);
    QCOMPARE(m_fx->item("freqRangeRow")->isVisible(), !variants.isEmpty());
    for (int line = 0; line < variants.size(); ++line) {
        QQuickItem* item = m_fx->item(QStringLiteral("variant%1").arg(line));
        QVERIFY(item);
        QCOMPARE(item->findChild<QQuickItem*>()->property("text").toString(), variants.at(line));
        QCOMPARE(item->property("isCurrent").toBool(), line == variant);
    }
    if (!variants.isEmpty())
        QVERIFY(m_fx->saveScreenshot(QStringLiteral("variants")));
}

void tst_OutputSpeakerPanels::anotherVariantIsWrittenInsideTheFlags()
{
    prepareModel();
    ZrqOutputItem* item = output(0);
    item->updateSpeakerId(QStringLiteral("AA0"));
    item->updateSpeakerVariant(1);
    QList<bool> flagAtWrite;
    connect(item, &ZrqOutputItem::notifyRequestToWriteSpeakerVariant, this,
        [item, &flagAtWrite] { flagAtWrite << item->isEditingSpeakerVariant(); });
    QVERIFY(loadPanel(0));
    QSignalSpy refused(panel(), SIGNAL(readOnlyInteraction()));

    m_fx->click(m_fx->item("variant2"));
    QCOMPARE(int(item->speakerVariant()), 2);
    QCOMPARE(flagAtWrite, QList<bool> {true});
    QVERIFY(!item->isEditingSpeakerVariant());
    // The current line writes nothing.
    m_fx->click(m_fx->item("variant2"));
    QCOMPARE(flagAtWrite.size(), 1);

    m_fx->model()->updateSecurityStatus(QStringLiteral("locked"));
    m_fx->click(m_fx->item("variant0"));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(int(item->speakerVariant()), 2);
    QCOMPARE(flagAtWrite.size(), 1);
}

void tst_OutputSpeakerPanels::chooserOffersTheFamiliesOfTheOutput_data()
{
    QTest::addColumn<int>("outputIndex");
    QTest::addColumn<QString>("cabinetType");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("absentFamily");
    QTest::addColumn<int>("cabinets");

    QTest::newRow("main") << 0 << "PASS"
                          << "Main"
                          << "Y" << 31;
    QTest::newRow("sub") << 1 << "SUB"
                         << "Sub"
                         << "X" << 20;
}

void tst_OutputSpeakerPanels::chooserOffersTheFamiliesOfTheOutput()
{
    QFETCH(int, outputIndex);
    QFETCH(QString, cabinetType);
    QFETCH(QString, title);
    QFETCH(QString, absentFamily);
    QFETCH(int, cabinets);
    prepareModel();
    QVERIFY(loadPanel(outputIndex));
    QSignalSpy back(panel(), SIGNAL(back()));
    openChooser();

    QCOMPARE(m_fx->item("chooserTitleName")->property("text").toString(), title);
    QVERIFY(m_fx->item("family_all"));
    const QVariantList families = m_fx->manager()->speakerDb()->getFamiliesList(cabinetType);
    QVERIFY(!families.isEmpty());
    for (const QVariant& family : families)
        QVERIFY2(m_fx->item("family_" + family.toString()), qPrintable(family.toString()));
    QVERIFY(!m_fx->item("family_" + absentFamily));
    QCOMPARE(carouselIds().size(), cabinets);

    // Escape closes the chooser, then the panel.
    QVERIFY(chooser()->hasActiveFocus());
    m_fx->key(Qt::Key_Escape);
    QCOMPARE(m_fx->model()->activeScreen(), QStringLiteral("speakerAndMode"));
    QTRY_COMPARE(stackDepth(), 1);
    QCOMPARE(back.count(), 0);
    m_fx->key(Qt::Key_Escape);
    QCOMPARE(back.count(), 1);

    // "Cancel" closes it as well.
    QTRY_VERIFY(!m_fx->item("speakerStack")->property("busy").toBool());
    openChooser();
    m_fx->click(m_fx->item("cancelButton"));
    QCOMPARE(m_fx->model()->activeScreen(), QStringLiteral("speakerAndMode"));
    QTRY_COMPARE(stackDepth(), 1);
}

void tst_OutputSpeakerPanels::familiesFilterTheCarouselInPlace()
{
    prepareModel();
    output(0)->updateSpeakerId(QStringLiteral("AB0"));
    QVERIFY(loadPanel(0));
    openChooser();

    // All main cabinets in the order of the speaker data, the output's own current.
    QStringList ids = carouselIds();
    QCOMPARE(ids.size(), 31);
    QCOMPARE(ids.first(), QStringLiteral("XX"));
    QCOMPARE(currentCabinet(), QStringLiteral("AB"));
    QCOMPARE(m_fx->item("carousel")->property("currentIndex").toInt(), ids.indexOf("AB"));

    // A family without the current cabinet: its first one becomes current.
    m_fx->click(m_fx->item("family_B"));
    QCOMPARE(carouselIds(), QStringList({"BA", "BB", "BC"}));
    QCOMPARE(currentCabinet(), QStringLiteral("BA"));
    QCOMPARE(m_fx->item("carousel")->property("currentIndex").toInt(), 0);

    // Back to all: the others are appended behind the family's, the current one stays.
    m_fx->click(m_fx->item("family_all"));
    ids = carouselIds();
    QCOMPARE(ids.size(), 31);
    QCOMPARE(ids.mid(0, 4), QStringList({"BA", "BB", "BC", "XX"}));
    QCOMPARE(currentCabinet(), QStringLiteral("BA"));

    // Arrow keys move the carousel, a click on a tile makes it current.
    QQuickItem* carousel = m_fx->item("carousel");
    m_fx->key(Qt::Key_Right);
    QCOMPARE(currentCabinet(), QStringLiteral("BB"));
    QTRY_VERIFY(!carousel->property("moving").toBool());
    m_fx->key(Qt::Key_Left);
    QCOMPARE(currentCabinet(), QStringLiteral("BA"));
    QTRY_VERIFY(!carousel->property("moving").toBool());
    QTRY_VERIFY(m_fx->item("tile_BB") && m_fx->item("tile_BB")->isVisible());
    m_fx->click(m_fx->item("tile_BB"));
    QCOMPARE(currentCabinet(), QStringLiteral("BB"));
}

void tst_OutputSpeakerPanels::okFollowsTheModesOfTheFirmwareImage_data()
{
    QTest::addColumn<int>("outputIndex");
    QTest::addColumn<QString>("speakerId"); // its cabinet is current when the chooser opens
    QTest::addColumn<QStringList>("pickerModes"); // the picker's modes, the last one clicked
    QTest::addColumn<QString>("chosen"); // empty: nothing chosen
    QTest::addColumn<bool>("isOkShown");

    QTest::newRow("several modes") << 0 << "AA3" << QStringList {"AA0", "AA1"} << "AA1" << true;
    QTest::newRow("one mode") << 2 << "AB0" << QStringList() << "AB1" << true;
    QTest::newRow("sub, one mode") << 1 << "AS0" << QStringList() << "AS1" << true;
    QTest::newRow("cabinet without its modes") << 0 << "AC1" << QStringList() << "" << true;
    QTest::newRow("cabinet not in the image") << 0 << "AD0" << QStringList() << "" << false;
}

void tst_OutputSpeakerPanels::okFollowsTheModesOfTheFirmwareImage()
{
    QFETCH(int, outputIndex);
    QFETCH(QString, speakerId);
    QFETCH(QStringList, pickerModes);
    QFETCH(QString, chosen);
    QFETCH(bool, isOkShown);
    prepareModel();
    loadSmallerImage();
    ZrqOutputItem* item = output(outputIndex);
    item->updateSpeakerId(speakerId);
    item->updateSpeakerVariant(2);
    // The preset is set inside the speaker flags; the new speaker shows its first variant,
    // written only once its preset is uploaded. The upload the choice asks for then fails (no
    // device takes it), and the preset and the variant go back: the ids and the variants each
    // output takes are recorded in turn.
    QList<bool> flagsAtWrite;
    QStringList idsTaken;
    QStringList otherIdsTaken;
    QList<int> variantsShown;
    connect(item, &ZrqOutputItem::speakerIdChanged, this, [item, &flagsAtWrite, &idsTaken] {
        if (idsTaken.isEmpty())
            flagsAtWrite << item->isEditingSpeaker();
        idsTaken << item->speakerId();
    });
    connect(item, &ZrqOutputItem::notifyRequestToWriteSpeakerVariant, this,
        [item, &flagsAtWrite] { flagsAtWrite << item->isEditingSpeakerVariant(); });
    connect(item, &ZrqOutputItem::speakerVariantChanged, this,
        [item, &variantsShown] { variantsShown << item->speakerVariant(); });
    QSignalSpy variantWrites(m_fx->model(), &ZrqModel::notifyRequestToWriteSpeakerVariant);
    ZrqOutputItem* other = output(2 - outputIndex);
    connect(other, &ZrqOutputItem::speakerIdChanged, this,
        [other, &otherIdsTaken] { otherIdsTaken << other->speakerId(); });
    QVERIFY(loadPanel(outputIndex));
    QSignalSpy refused(panel(), SIGNAL(readOnlyInteraction()));
    openChooser();
    const QString cabinet = currentCabinet();
    // The carousel puts its tiles on the path as it lays itself out after opening.
    QTRY_COMPARE(m_fx->item("okButton")->isVisible(), isOkShown);
    QTRY_COMPARE(m_fx->item("notAvailable_" + cabinet)->isVisible(), !isOkShown);
    if (!isOkShown)
        return;

    m_fx->click(m_fx->item("okButton"));
    if (!pickerModes.isEmpty()) {
        QVERIFY(m_fx->item("modePicker")->isVisible());
        for (const QString& mode : pickerModes)
            QVERIFY2(m_fx->item("mode_" + mode), qPrintable(mode));
        QVERIFY(!m_fx->item("mode_AA2"));
        QVERIFY(m_fx->saveScreenshot(QStringLiteral("modePicker")));
        m_fx->click(m_fx->item("mode_" + pickerModes.last()));
        QVERIFY(!m_fx->item("modePicker")->isVisible());
    }

    if (chosen.isEmpty()) {
        QVERIFY(takeConsole().join('\n').contains("No mode available for the cabinet: " + cabinet));
        QCOMPARE(item->speakerId(), speakerId);
        QCOMPARE(stackDepth(), 2);
        return;
    }
    QCOMPARE(idsTaken.value(0), chosen);
    // A main preset goes to both main outputs.
    if (outputIndex != 1)
        QCOMPARE(otherIdsTaken.value(0), chosen);
    QCOMPARE(variantsShown.value(0), 0);
    QVERIFY(!item->isEditingSpeaker() && !item->isEditingSpeakerVariant());
    QCOMPARE(m_fx->model()->activeScreen(), QStringLiteral("speakerAndMode"));
    QTRY_COMPARE(stackDepth(), 1);
    QCOMPARE(refused.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(item->speakerId(), speakerId, 20000);
    QCOMPARE(idsTaken, QStringList({chosen, speakerId}));
    // Not uploaded: nothing of the choice was written, and the panel shows the device's variant.
    QCOMPARE(variantsShown, QList<int>({0, 2}));
    QCOMPARE(flagsAtWrite, QList<bool> {true});
    QCOMPARE(variantWrites.count(), 0);
    QCOMPARE(panel()->property("speakerVariant").toInt(), 2);
}

void tst_OutputSpeakerPanels::okOnTheSpeakerHeldChangesNothing_data()
{
    QTest::addColumn<int>("outputIndex");
    QTest::addColumn<QString>("speakerId");
    QTest::addColumn<QString>("pickedMode"); // empty: "Ok" chooses the one mode

    QTest::newRow("main pair, from the mode picker") << 0 << "AA1"
                                                     << "AA1";
    QTest::newRow("sub, one mode") << 1 << "YY0"
                                   << "";
}

// "Ok" on the speaker the outputs already hold: no upload, no write, and the variant the device
// holds stays shown.
void tst_OutputSpeakerPanels::okOnTheSpeakerHeldChangesNothing()
{
    QFETCH(int, outputIndex);
    QFETCH(QString, speakerId);
    QFETCH(QString, pickedMode);
    prepareModel();
    loadSmallerImage();
    for (const int index : outputIndex == 1 ? QList<int> {1} : QList<int> {0, 2}) {
        output(index)->updateSpeakerId(speakerId);
        output(index)->updateSpeakerVariant(2);
    }
    QVERIFY(loadPanel(outputIndex));
    QSignalSpy variantWrites(m_fx->model(), &ZrqModel::notifyRequestToWriteSpeakerVariant);
    QSignalSpy mainPresets(m_fx->model(), &ZrqModel::notifyRequestToChangeMainPreset);
    QSignalSpy subPresets(m_fx->model(), &ZrqModel::notifyRequestToChangeSubPreset);
    openChooser();
    QTRY_VERIFY(m_fx->item("okButton")->isVisible());

    m_fx->click(m_fx->item("okButton"));
    if (!pickedMode.isEmpty()) {
        QVERIFY(m_fx->item("modePicker")->isVisible());
        m_fx->click(m_fx->item("mode_" + pickedMode));
    }
    QTRY_COMPARE(stackDepth(), 1);
    QCOMPARE(variantWrites.count() + mainPresets.count() + subPresets.count(), 0);
    QCOMPARE(output(outputIndex)->speakerId(), speakerId);
    QCOMPARE(int(output(outputIndex)->speakerVariant()), 2);
    QCOMPARE(panel()->property("speakerVariant").toInt(), 2);
}

void tst_OutputSpeakerPanels::choiceWhileLockedChangesNothing()
{
    prepareModel();
    output(0)->updateSpeakerId(QStringLiteral("AA0"));
    QVERIFY(loadPanel(0));
    QSignalSpy refused(panel(), SIGNAL(readOnlyInteraction()));
    openChooser();
    m_fx->click(m_fx->item("okButton"));
    QVERIFY(m_fx->item("modePicker")->isVisible());

    // Locked while the picker is open: the choice is refused.
    m_fx->model()->updateSecurityStatus(QStringLiteral("locked"));
    QVERIFY(!m_fx->item("okButton")->isVisible());
    m_fx->click(m_fx->item("mode_AA1"));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(output(0)->speakerId(), QStringLiteral("AA0"));
    QCOMPARE(m_fx->model()->activeScreen(), QStringLiteral("speaker"));
    QCOMPARE(stackDepth(), 2);
}

void tst_OutputSpeakerPanels::okRefusesAtOnceWhileNothingCanBeChosen_data()
{
    QTest::addColumn<QString>("deviceState");

    QTest::newRow("no device") << "offline";
    QTest::newRow("hardware mode") << "hardware mode";
}

// As every editing control refuses at its first touch: "Ok" says so as it is pressed, and no
// mode picker opens for a choice that would be refused.
void tst_OutputSpeakerPanels::okRefusesAtOnceWhileNothingCanBeChosen()
{
    QFETCH(QString, deviceState);
    prepareModel();
    output(0)->updateSpeakerId(QStringLiteral("AA0"));
    QVERIFY(loadPanel(0));
    QSignalSpy refused(panel(), SIGNAL(readOnlyInteraction()));
    openChooser();
    QQuickItem* ok = m_fx->item("okButton");
    QTRY_VERIFY(ok->isVisible());
    QCOMPARE(ok->opacity(), 1.0);
    if (deviceState == QLatin1String("offline"))
        m_fx->setModelConnected(false);
    else
        m_fx->model()->updateIsHwMode(true);
    QVERIFY(ok->isVisible());
    QVERIFY(ok->opacity() < 1.0);

    m_fx->press(ok);
    QCOMPARE(refused.count(), 1);
    m_fx->release(ok);
    QCOMPARE(refused.count(), 1);
    QVERIFY(!m_fx->item("modePicker")->isVisible());
    QCOMPARE(output(0)->speakerId(), QStringLiteral("AA0"));
    QCOMPARE(stackDepth(), 2);
}

void tst_OutputSpeakerPanels::changeRefusesAtOnceWhileNothingCanBeChosen_data()
{
    QTest::addColumn<QString>("deviceState");
    // Faded with the speaker shown: only while it is not the device's.
    QTest::addColumn<bool>("isFaded");

    QTest::newRow("no device") << "offline" << true;
    QTest::newRow("hardware mode") << "hardware mode" << false;
    QTest::newRow("locked") << "locked" << false;
}

// "Change" is one of the panel's controls: with the device away it fades with the speaker, and
// whenever nothing can be chosen it says why as it is pressed and opens no chooser.
void tst_OutputSpeakerPanels::changeRefusesAtOnceWhileNothingCanBeChosen()
{
    QFETCH(QString, deviceState);
    QFETCH(bool, isFaded);
    prepareModel();
    output(0)->updateSpeakerId(QStringLiteral("AA0"));
    QVERIFY(loadPanel(0));
    QSignalSpy refused(panel(), SIGNAL(readOnlyInteraction()));
    QQuickItem* change = m_fx->item("changeButton");
    QQuickItem* picture = m_fx->item("cabinetPicture");
    QCOMPARE(change->opacity(), 1.0);
    if (deviceState == QLatin1String("offline"))
        m_fx->setModelConnected(false);
    else if (deviceState == QLatin1String("hardware mode"))
        m_fx->model()->updateIsHwMode(true);
    else
        m_fx->model()->updateSecurityStatus(QStringLiteral("locked"));
    QVERIFY(change->isVisible());
    QCOMPARE(change->opacity() < 1.0, isFaded);
    QCOMPARE(change->opacity(), picture->opacity());
    const QString screen = m_fx->model()->activeScreen();

    m_fx->press(change);
    QCOMPARE(refused.count(), 1);
    m_fx->release(change);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(stackDepth(), 1);
    QVERIFY(!chooser());
    QCOMPARE(m_fx->model()->activeScreen(), screen);
}

QTEST_MAIN(tst_OutputSpeakerPanels)
#include "tst_outputspeakerpanels.moc"

/*
 * Checks the tables that map string keys to display texts for GPIO functions, info values and
 * descriptions, and some shared string constants. Two expected key lists below are compared as
 * sets with the tables, so a missing key fails as much as an additional one. Sample lookups then
 * go through the same localisation function for the three tables, and a small translator shows
 * that each table's own context name is used. A key added to a table must be added to its list
 * here, and the expected count adjusted.
 */
#include "RVCommonKey.h"
#include "RVGPIONames.h"
#include "RVInfoNames.h"
#include "RVPrivateTables.h"

#include <QTranslator>
#include <QtTest>

namespace {

// Collects a table's keys as a set, so order plays no part in the comparison. The "CTXT" entry is
// taken out because its value is the translation context name, not a display text.
QSet<QString> tableKeys(const CorvanConstants::LocalizedTable& table)
{
    QSet<QString> keys;
    // An iterator is used because a range-based for over a Qt hash yields the values, not the
    // keys.
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        keys.insert(it.key());
    keys.remove(QStringLiteral("CTXT"));
    return keys;
}

// Translates one text of the context "GPIONames".
class GpioTranslator : public QTranslator
{
public:
    // Answers for one context and source text pair. For anything else the null string tells Qt
    // that there is no translation, and the source text is used.
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
        int n) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "GPIONames") == 0 && qstrcmp(sourceText, "Amp Status") == 0)
            return QStringLiteral("Statut ampli");
        return QString();
    }

    // No translation file is loaded, so the base class would report itself empty, and
    // installTranslator() returns false for an empty translator.
    bool isEmpty() const override { return false; }
};

// Base names only; the test adds the _SHORT and _DETAIL forms itself.
const char* const kGpioFunctions[] = {"GPI_NONE", "GPO_NONE", "GPI_STARTED", "GPI_SCENE_SW",
    "GPI_IN_ANA_MUTE", "GPI_IN_DIGI_MUTE", "GPI_STANDBY", "GPI_VOL_INC", "GPI_VOL_DEC",
    "GPI_OVERMUTE", "GPI_ATTENUATE", "GPI_SCENE_REC", "GPI_CH_MUTE", "GPO_STARTED", "GPO_SCENE_REC",
    "GPO_IN_ANA_MUTE", "GPO_IN_DIGI_MUTE", "GPO_STANDBY", "GPO_RUNNING", "GPO_VOL_MAX",
    "GPO_VOL_MIN", "GPO_OVERMUTE", "GPO_ATTENUATION", "GPO_GPI", "GPO_CH_SENSE", "GPO_CH_FAULT",
    "GPO_CH_MUTE", "GPO_CH_IMPED", "GPO_IMPED", "GPO_AMP"};

// The keys are compared as whole strings, including bracketed suffixes and trailing dots. "[s]"
// marks a shorter text, as in "outVoltage[s]" for "Out Voltage", and a trailing dot the singular,
// as in "inputs." for "Input channel". Other suffixes give a key a separate text of its own. The
// expected count in the test must follow each change to this list.
const char* const kInfoKeys[] = {"unknown", "mainsAVoltage", "mainsBVoltage", "supAVoltage",
    "supBVoltage", "supVoltage", "ampTemp", "analogueInLevelA", "analogueInLevelB",
    "analogueInLevelC", "analogueInLevelD", "networkInLevelE", "networkInLevelF", "networkInLevelG",
    "networkInLevelH", "outVoltage", "outVoltage[s]", "outCurrent", "outCurrent[s]", "lowLoadAlert",
    "highLoadAlert", "limitingOutput", "mutingOutput", "standBy", "overmute", "mute", "supOvertemp",
    "supAOvertemp", "supBOvertemp", "supMainsError", "supAMainsError", "supBMainsError",
    "supOnOffStatus", "supStartingStatus", "supOutVoltageError", "supAOutVoltageError",
    "supBOutVoltageError", "fan1NotRotated", "fan2NotRotated", "fan3NotRotated", "ampDCOutAlert",
    "ampOvertemp", "ampOvercurrent", "peak", "protect", "ampProtect", "gain", "frontPanelGain",
    "volume", "volume[s]", "delay", "delay[s]", "headroom", "headroom[s]", "shelf", "shelf[s]",
    "arrayEQLow", "arrayEQLow[s]", "arrayEQHigh", "arrayEQHigh[s]", "airAbsorption", "cab",
    "inpatch", "inpatch[s]", "channels.inpatch[zrq]", "prepros.inpatch[zrq]", "bridgeMode",
    "delayUnit", "setupNumber", "power", "sense", "avgOutputCurrent", "analogFallback",
    "digitalMuxStatus", "digitalMuxStatus_0[zrq]", "digitalMuxStatus_1[zrq]",
    "digitalMuxStatus_0[dedazir2]", "digitalMuxStatus_1[dedazir2]", "lockedRemote",
    "lockedFrontPanel", "setupMode", "veskMode", "load", "sceneNumber", "level", "channels.level",
    "channels.level[s]", "dispLevel", "protectLevel", "protectLevel[s]", "tempLevel", "eqOn",
    "prepros.eq.bands.on", "channels.compressor.on", "descriptor", "bridged", "orviCompLevel",
    "userCompLevel[s]", "userCompLevel", "digitalSync", "outputMode", "logAvgInterval",
    "inputs.level", "inputs.level.1[tarvo]", "inputs.level.2[tarvo]", "inputs.level.3[tarvo]",
    "inputs.level.4[tarvo]", "inputs.level.5[tarvo]", "inputs.level.6[tarvo]",
    "inputs.level.7[tarvo]", "inputs.level.8[tarvo]", "inputs.level.1[dedazir2]",
    "inputs.level.2[dedazir2]", "inputs.level.3[dedazir2]", "inputs.level.4[dedazir2]",
    "inputs.level.5[dedazir2]", "inputs.level.6[dedazir2]", "inputs.level.7[dedazir2]",
    "inputs.level.8[dedazir2]", "inputs.level.15[tarvo]", "inputs.level.15[dedazir2]",
    "inputs.level.240[tarvo]", "inputs.level.240[dedazir2]", "inputs.level.63[zrq]", "compressor",
    "eq", "solo", "on", "threshold", "ratio", "frequency", "loadMonMode", "loadMonFrequency",
    "loadMonHighLimit", "loadMonLowLimit", "impedance", "energySaverEnabled", "inputs", "prepros",
    "channels", "bands", "inputs[s]", "prepros[s]", "channels[s]", "bands[s]", "inputs.",
    "prepros.", "channels.", "bands.", "connected", "disconnected", "notResponding",
    "sessionOpened", "sessionClosed"};

// Fixes the last two arguments so that the tests vary just the table and the key.
QString lookUp(const CorvanConstants::LocalizedTable& table, const QString& key)
{
    return CorvanConstants::qLocalizedStringFromTable(key, &table, nullptr, -1);
}

} // namespace

class TestRVNameTables : public QObject
{
    Q_OBJECT

private slots:
    // Each function needs a label, a short text and a detail text: 30 names times 3 forms gives 90
    // keys.
    void gpioTableHoldsThreeKeysPerFunction()
    {
        // Guards the list itself, so that a dropped name is reported here and not as a puzzling
        // difference between sets.
        QCOMPARE(int(std::size(kGpioFunctions)), 30);
        QSet<QString> expected;
        for (const char* function : kGpioFunctions) {
            const QString key = QString::fromLatin1(function);
            expected << key << key + QStringLiteral("_SHORT") << key + QStringLiteral("_DETAIL");
        }
        // A set merges duplicates, so a name listed twice would leave fewer than 90 keys.
        QCOMPARE(expected.size(), 90);
        QCOMPARE(tableKeys(GPIONames::k_RVGPIONamesHash), expected);
        // qstrlen returns 0 for a null pointer as well as for an empty string, so both fail. The
        // key is passed as the message because the loop would otherwise not show which entry was
        // at fault.
        for (const QString& key : expected)
            QVERIFY2(qstrlen(GPIONames::k_RVGPIONamesHash.value(key)) > 0, qPrintable(key));
    }

    // Works like the GPIO test, but the keys are listed in full because they follow no single
    // pattern that could generate them.
    void infoTableHoldsEveryKey()
    {
        QSet<QString> expected;
        for (const char* key : kInfoKeys)
            expected << QString::fromLatin1(key);
        // A key listed twice would be merged by the set and show up as a count below 154.
        QCOMPARE(expected.size(), 154);
        QCOMPARE(tableKeys(InfoNames::k_RVInfoNamesHash), expected);
        for (const QString& key : expected)
            QVERIFY2(qstrlen(InfoNames::k_RVInfoNamesHash.value(key)) > 0, qPrintable(key));
    }

    // Checks the keys alone and not that the texts are filled, since an entry such as "connected"
    // may have an empty description.
    void descriptionTableKeys()
    {
        const QSet<QString> expected {QStringLiteral("lowLoadAlert"),
            QStringLiteral("highLoadAlert"), QStringLiteral("limitingOutput"),
            QStringLiteral("mutingOutput"), QStringLiteral("PER_CHANNEL"),
            QStringLiteral("PER_PREPROC"), QStringLiteral("PER_INPUT"), QStringLiteral("connected"),
            QStringLiteral("disconnected"), QStringLiteral("notResponding"),
            QStringLiteral("sessionOpened"), QStringLiteral("sessionClosed")};
        QCOMPARE(tableKeys(InfoDescriptions::k_RVInfoDescHash), expected);
    }

    // Each row names a table, a key and the text expected when no translator is installed. The
    // rows are samples of the different kinds of key; the full key sets are covered by the slots
    // above.
    void lookups_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");

        QTest::newRow("gpio short") << "gpio"
                                    << "GPO_AMP_SHORT"
                                    << "Amp Status";
        QTest::newRow("gpio label") << "gpio"
                                    << "GPI_SCENE_SW"
                                    << "Scene Switch";
        QTest::newRow("gpio running") << "gpio"
                                      << "GPO_RUNNING"
                                      << "Running Status";
        QTest::newRow("gpio detail") << "gpio"
                                     << "GPO_CH_FAULT_DETAIL"
                                     << "Channel is not clipping and not protecting.";
        QTest::newRow("gpio none detail") << "gpio"
                                          << "GPO_NONE_DETAIL"
                                          << "Pin is not assigned to any function.";
        // The context entry can be looked up like any other key and gives the name under which
        // translations are searched.
        QTest::newRow("gpio context") << "gpio"
                                      << "CTXT"
                                      << "GPIONames";
        // A key that the table lacks comes back unchanged, so the caller gets a visible text and
        // not an empty one.
        QTest::newRow("gpio unknown key") << "gpio"
                                          << "GPO_FOO"
                                          << "GPO_FOO";
        QTest::newRow("info plain") << "info"
                                    << "outVoltage"
                                    << "Output Voltage";
        QTest::newRow("info short") << "info"
                                    << "outVoltage[s]"
                                    << "Out Voltage";
        // The same base key has different texts by suffix: "USB" here, "AES/EBU" in the next row.
        QTest::newRow("info zrq") << "info"
                                  << "digitalMuxStatus_1[zrq]"
                                  << "USB";
        QTest::newRow("info dedazir2") << "info"
                                       << "digitalMuxStatus_1[dedazir2]"
                                       << "AES/EBU";
        QTest::newRow("info path") << "info"
                                   << "channels.level"
                                   << "Output Level";
        // The number and the suffix are both part of the key; 1, 15 and 240 with the same suffix
        // lead to three different texts.
        QTest::newRow("info tarvo input") << "info"
                                          << "inputs.level.1[tarvo]"
                                          << "Analogue Input Level A";
        QTest::newRow("info tarvo inputs") << "info"
                                           << "inputs.level.15[tarvo]"
                                           << "Analogue Input Levels";
        QTest::newRow("info tarvo digital") << "info"
                                            << "inputs.level.240[tarvo]"
                                            << "Digital Input Levels";
        QTest::newRow("info zrq inputs") << "info"
                                         << "inputs.level.63[zrq]"
                                         << "Input Levels";
        // Three forms of one word follow: the plural, its short form and, with a trailing dot, the
        // singular.
        QTest::newRow("info plural") << "info"
                                     << "inputs"
                                     << "Input channels";
        QTest::newRow("info plural short") << "info"
                                           << "inputs[s]"
                                           << "In";
        QTest::newRow("info singular") << "info"
                                       << "inputs."
                                       << "Input channel";
        QTest::newRow("info event") << "info"
                                    << "notResponding"
                                    << "Not Responding Device";
        QTest::newRow("info shelf") << "info"
                                    << "shelf[s]"
                                    << "Arr-EQ";
        QTest::newRow("info session") << "info"
                                      << "sessionOpened"
                                      << "Session Opened";
        QTest::newRow("info preset") << "info"
                                     << "descriptor"
                                     << "Preset";
        QTest::newRow("info context") << "info"
                                      << "CTXT"
                                      << "InfoNames";
        // The suffix is not stripped as a fallback: "outVoltage" exists, yet the key with "[zrq]"
        // returns itself.
        QTest::newRow("info unknown key") << "info"
                                          << "outVoltage[zrq]"
                                          << "outVoltage[zrq]";
        QTest::newRow("description") << "desc"
                                     << "limitingOutput"
                                     << "Reduced output level for protection.";
        QTest::newRow("description per input") << "desc"
                                               << "PER_INPUT"
                                               << "For each input";
        // An empty text counts like a missing one, so the key is shown instead.
        QTest::newRow("empty description gives the key") << "desc"
                                                         << "connected"
                                                         << "connected";
        QTest::newRow("description context") << "desc"
                                             << "CTXT"
                                             << "InfoDescriptions";
    }

    void lookups()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, text);

        // Any table name other than "gpio" and "info" selects the descriptions, so a misspelt name
        // in a row would search there.
        const CorvanConstants::LocalizedTable& names = table == QLatin1String("gpio")
            ? GPIONames::k_RVGPIONamesHash
            : (table == QLatin1String("info") ? InfoNames::k_RVInfoNamesHash
                                              : InfoDescriptions::k_RVInfoDescHash);
        QCOMPARE(lookUp(names, key), text);
    }

    // Translation happens on each lookup: the same key gives the translated text while the
    // translator is installed and the source text after its removal.
    void gpioTextIsTranslatedInItsContext()
    {
        GpioTranslator translator;
        // Needs the application object, which the main macro at the end of the file creates before
        // the slots run.
        QVERIFY(QCoreApplication::installTranslator(&translator));
        const QString translated
            = lookUp(GPIONames::k_RVGPIONamesHash, QStringLiteral("GPO_AMP_SHORT"));
        const QString other = lookUp(GPIONames::k_RVGPIONamesHash, QStringLiteral("GPO_AMP"));
        const QString info = lookUp(InfoNames::k_RVInfoNamesHash, QStringLiteral("gain"));
        // The texts are gathered first and compared after the removal, because a failed QCOMPARE
        // leaves the function at once.
        QCoreApplication::removeTranslator(&translator);

        QCOMPARE(translated, QStringLiteral("Statut ampli"));
        // "GPO_AMP" shares the context but has another source text, so it stays untranslated.
        QCOMPARE(other, QStringLiteral("All Amplifiers Status"));
        // Comes from a table with a context of its own, which the translator does not answer for.
        QCOMPARE(info, QStringLiteral("Gain"));
        QCOMPARE(lookUp(GPIONames::k_RVGPIONamesHash, QStringLiteral("GPO_AMP_SHORT")),
            QStringLiteral("Amp Status"));
    }

    void namespacesAreRegistered()
    {
        QCOMPARE(QByteArray(GPIONames::staticMetaObject.className()), QByteArray("GPIONames"));
        QCOMPARE(QByteArray(InfoNames::staticMetaObject.className()), QByteArray("InfoNames"));
        QCOMPARE(QByteArray(InfoDescriptions::staticMetaObject.className()),
            QByteArray("InfoDescriptions"));
        QCOMPARE(QByteArray(RVCommonKey::staticMetaObject.className()), QByteArray("RVCommonKey"));
        // For a nested namespace the registered class name includes the outer one.
        QCOMPARE(QByteArray(RVCommonKey::Security::staticMetaObject.className()),
            QByteArray("RVCommonKey::Security"));
        // The namespace has a meta-object although it registers no enums.
        QCOMPARE(GPIONames::staticMetaObject.enumeratorCount(), 0);
    }

    // Pairs each constant with its literal text, so that renaming a constant is harmless but
    // changing its value is noticed. The using directive is kept inside the function because names
    // as short as Lock or Control could clash elsewhere.
    void securityKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");

        using namespace RVCommonKey::Security;
        // The usual pattern is the constant's name with a small first letter, followed by
        // "Security".
        QTest::newRow("Lock") << Lock << "lockSecurity";
        QTest::newRow("Locate") << Locate << "locateSecurity";
        QTest::newRow("Firmware") << Firmware << "firmwareSecurity";
        QTest::newRow("Refresh") << Refresh << "refreshSecurity";
        QTest::newRow("StandBy") << StandBy << "standBySecurity";
        QTest::newRow("Delay") << Delay << "delaySecurity";
        QTest::newRow("Headroom") << Headroom << "headroomSecurity";
        QTest::newRow("Shelf") << Shelf << "shelfSecurity";
        QTest::newRow("Comp") << Comp << "compSecurity";
        // Both capitals are lowered here, giving "eqSecurity".
        QTest::newRow("EQ") << EQ << "eqSecurity";
        QTest::newRow("Volume") << Volume << "volumeSecurity";
        QTest::newRow("Patch") << Patch << "patchSecurity";
        QTest::newRow("Gain") << Gain << "gainSecurity";
        QTest::newRow("CopyPaste") << CopyPaste << "copyPasteSecurity";
        QTest::newRow("Undo") << Undo << "undoSecurity";
        QTest::newRow("Scene") << Scene << "sceneSecurity";
        QTest::newRow("Setup") << Setup << "setupSecurity";
        QTest::newRow("Control") << Control << "controlSecurity";
        QTest::newRow("Mute") << Mute << "muteSecurity";
        // Breaks the pattern: the value is "networkSecurity", without "Map", so it can't be
        // derived from the constant's name.
        QTest::newRow("NetworkMap") << NetworkMap << "networkSecurity";
    }

    void securityKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);

        QCOMPARE(key, text);
    }

    // Looks at single characters because a text decoded with the wrong encoding can still look
    // plausible as a whole.
    void privateRatioTextsKeepTheirUtf8()
    {
        QCOMPARE(int(std::size(kRVCompressorRatioStrings)), 11);
        QCOMPARE(kRVCompressorRatioStrings[0], QStringLiteral("1:1"));
        // The infinity sign is one QChar, so with ":1" the length is 3. Its UTF-8 form has three
        // bytes; read as Latin-1 they would become three characters and the length would be 5.
        QCOMPARE(kRVCompressorRatioStrings[10].size(), 3);
        QCOMPARE(kRVCompressorRatioStrings[10].at(0), QChar(0x221E));
        QCOMPARE(kRVCompressorRatioStrings[10].mid(1), QStringLiteral(":1"));
        QCOMPARE(kRVQuoteString, QString(QLatin1Char('"')));
        // The C++ literal stands for two characters, a backslash and a double quote.
        QCOMPARE(kRVEscapedQuoteString, QStringLiteral("\\\""));
    }
};

// Supplies main() with a QCoreApplication and no GUI. The moc output is included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRVNameTables)
#include "tst_rvnametables.moc"

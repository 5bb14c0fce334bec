/*
 * Checks the string constants that RVPWXConstants.h declares in four nested namespaces: opcode
 * commands, direct commands, opcode info keys and direct info keys. Four list functions pair an
 * identifier with a pointer to its QString, and the naming, counting and uniqueness tests loop
 * over these lists. The texts are held to two independent statements: the literal rows in
 * constantTexts_data and the rule in textFromName, which derives a text from the identifier.
 * Further tests check that the patterns fill in through QString::arg and that the namespaces' meta
 * objects hold a name and nothing else.
 */
#include "RVPWXConstants.h"

#include <QHash>
#include <QMetaObject>
#include <QtTest>

using namespace RVPWXConstants;

namespace {

// Links an identifier's spelling with the constant it names. Neither pointer owns anything: the
// name is a string literal made by the macro, and the value is the address of a constant that has
// to outlive the list holding it.
struct Constant
{
    const char* name;
    const QString* value;
};

// Takes the value by reference so that the stored address is that of the constant itself and not
// of a copy. A temporary passed here would leave the pointer dangling, so hand in named constants.
Constant makeConstant(const char* name, const QString& value)
{
    return {name, &value};
}

// The # operator turns the argument into text as it is spelled, while the second use is looked up
// as an identifier. One token thus feeds both fields and the name cannot drift from the constant:
// PWX_CONSTANT(EqOn) becomes makeConstant("EqOn", EqOn). The lookup relies on the using directive
// in the calling function.
#define PWX_CONSTANT(name) makeConstant(#name, name)

// The info keys with their names as written in the header, to recompute each text from its name.
QList<Constant> opcodeInfoKeys()
{
    using namespace PWXOpcodeInfoKey;
    // A key new to the header has to be entered here by hand, together with its row in
    // constantTexts_data and the total in constantCountsPerNamespace. A key ending in Pattern also
    // raises the template total in infoKeyTextsFollowTheirNames.
    return {PWX_CONSTANT(LCDPartToRead), PWX_CONSTANT(LCD), PWX_CONSTANT(None),
        PWX_CONSTANT(Reserved), PWX_CONSTANT(SecurityStatus), PWX_CONSTANT(GPIOMode),
        PWX_CONSTANT(SceneNumber), PWX_CONSTANT(MainOrBoot), PWX_CONSTANT(DelayChPattern),
        PWX_CONSTANT(SetupNumber), PWX_CONSTANT(DelayAddChPattern), PWX_CONSTANT(CabinetXOModeRead),
        PWX_CONSTANT(CabinetModeDescriptorRead), PWX_CONSTANT(XOModeDescriptorRead),
        PWX_CONSTANT(CabinetXONameRead), PWX_CONSTANT(XOModeCount),
        PWX_CONSTANT(DescriptorChPattern), PWX_CONSTANT(XODescriptorChPattern),
        PWX_CONSTANT(ProtectTypeR), PWX_CONSTANT(ProtectChNumR), PWX_CONSTANT(ProtectStatus),
        PWX_CONSTANT(ProtectThreshold), PWX_CONSTANT(ProtectGain), PWX_CONSTANT(ProtectAttack),
        PWX_CONSTANT(ProtectRelease), PWX_CONSTANT(ProtectChNumW), PWX_CONSTANT(ProtectTypeW),
        PWX_CONSTANT(EqNotOnlyOnRead), PWX_CONSTANT(EqChNumberRead), PWX_CONSTANT(EqOn),
        PWX_CONSTANT(EqTypeBandPattern), PWX_CONSTANT(EqOnBandPattern),
        PWX_CONSTANT(EqUsedBandPattern), PWX_CONSTANT(EqFreqBandPattern),
        PWX_CONSTANT(EqGainBandPattern), PWX_CONSTANT(EqQBandPattern),
        PWX_CONSTANT(EqChNumberWrite), PWX_CONSTANT(EqNotOnlyOnWrite), PWX_CONSTANT(SceneParamCopy),
        PWX_CONSTANT(ScenePartCopy), PWX_CONSTANT(SceneDataCopy), PWX_CONSTANT(SceneChecksumCopy),
        PWX_CONSTANT(TarvoSettingsRev), PWX_CONSTANT(SceneMaxPartCopy),
        PWX_CONSTANT(SceneParamPaste), PWX_CONSTANT(ScenePartPaste), PWX_CONSTANT(SceneDataPaste),
        PWX_CONSTANT(SceneChecksumPaste), PWX_CONSTANT(Zero), PWX_CONSTANT(SceneNextPartPaste),
        PWX_CONSTANT(SceneParamRead), PWX_CONSTANT(SceneFamily), PWX_CONSTANT(SceneStatus),
        PWX_CONSTANT(SceneNameRead), PWX_CONSTANT(SceneBridgeMode),
        PWX_CONSTANT(SceneDescriptorChPattern), PWX_CONSTANT(SceneXODescriptorChPattern),
        PWX_CONSTANT(SceneParamSave), PWX_CONSTANT(SceneNameSave), PWX_CONSTANT(SetupParamPattern),
        PWX_CONSTANT(SetupFamily), PWX_CONSTANT(SetupName), PWX_CONSTANT(SetupNumberPattern),
        PWX_CONSTANT(CabinetSeriesParam), PWX_CONSTANT(CabinetSeriesDescriptor),
        PWX_CONSTANT(CabinetSeriesName), PWX_CONSTANT(CabinetSeriesCount)};
}

// The using directive stays inside the function, so the four lists can be built without names from
// one namespace clashing with those of another.
QList<Constant> directInfoKeys()
{
    using namespace PWXDirectInfoKey;
    return {PWX_CONSTANT(BridgePattern), PWX_CONSTANT(AmpVCA), PWX_CONSTANT(DspOutLevel),
        PWX_CONSTANT(SpeakerVCA), PWX_CONSTANT(VcaInterTrigger), PWX_CONSTANT(VcaPhysioTrigger),
        PWX_CONSTANT(VcaPkLim1Trigger), PWX_CONSTANT(VcaPkLim2Trigger),
        PWX_CONSTANT(VcaTemp2Trigger), PWX_CONSTANT(VcaTempTrigger), PWX_CONSTANT(VceqPattern),
        PWX_CONSTANT(VceqTemp)};
}

// Kept apart from the info keys because commands follow another rule: their text is the identifier
// unchanged, underscores and capitals included.
QList<Constant> opcodeCommandNames()
{
    using namespace PWXOpcodeCommandName;
    return {PWX_CONSTANT(KVB_null_command), PWX_CONSTANT(KVB_read_LCD),
        PWX_CONSTANT(KVB_bulk_globalsettings), PWX_CONSTANT(KVB_set_mutestatus),
        PWX_CONSTANT(KVB_load_revision), PWX_CONSTANT(KVB_read_cab_names),
        PWX_CONSTANT(KVB_set_standby), PWX_CONSTANT(KVB_bulk_settings2),
        PWX_CONSTANT(KVB_read_cabinet_xo_mode_list), PWX_CONSTANT(KVB_read_recall_custom),
        PWX_CONSTANT(KVB_identify), PWX_CONSTANT(KVB_read_write_protect),
        PWX_CONSTANT(KVB_eq_settings), PWX_CONSTANT(KVB_read_store_scene),
        PWX_CONSTANT(KVB_security), PWX_CONSTANT(KVB_save_recall_scene),
        PWX_CONSTANT(KVB_read_recall_setup_1), PWX_CONSTANT(KVB_read_recall_setup_2),
        PWX_CONSTANT(KVB_read_series_cabinet_list)};
}

QList<Constant> directCommandNames()
{
    using namespace PWXDirectCommandName;
    return {PWX_CONSTANT(Amp_status), PWX_CONSTANT(Debug), PWX_CONSTANT(Leds),
        PWX_CONSTANT(Sense_Info), PWX_CONSTANT(VU_meters)};
}

#undef PWX_CONSTANT

// The naming rule, written independently of the generator.
QString textFromName(QString name)
{
    // Two steps in this order: a trailing Pattern becomes the placeholder %1, then the first
    // letter is lowered unless the name opens with two capitals. DelayChPattern turns into
    // DelayCh%1 and then delayCh%1, while XODescriptorChPattern ends as XODescriptorCh%1.
    const QString pattern = QStringLiteral("Pattern");
    if (name.endsWith(pattern))
        name = name.left(name.size() - pattern.size()) + QStringLiteral("%1");
    // Two leading capitals mark an abbreviation, which keeps its case: GPIOMode stays, while EqOn
    // has a small second letter and becomes eqOn. The size test comes first because at(1) needs
    // two characters; a one-letter name is simply lowered.
    const bool abbreviation = name.size() >= 2 && name.at(0).isUpper() && name.at(1).isUpper();
    // at(0) needs a non-empty name, which holds here because the names are C++ identifiers.
    if (!abbreviation)
        name[0] = name.at(0).toLower();
    return name;
}

} // namespace

// QTest columns and QFETCH need a type known to the meta type system, and this pointer type is
// made known here. The macro specialises a template, so it has to stand at global scope and before
// the first use as a column type.
Q_DECLARE_METATYPE(const QMetaObject*)

class TestRVPWXConstants : public QObject
{
    Q_OBJECT

private slots:
    void metaNamespacesCarryOnlyTheirNames_data()
    {
        // The column type has to match both the type streamed into the rows and the one named in
        // QFETCH. The address of a staticMetaObject is a const QMetaObject*, and the names are
        // wrapped as QByteArray to fit their column.
        QTest::addColumn<const QMetaObject*>("meta");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("outer") << &RVPWXConstants::staticMetaObject << QByteArray("RVPWXConstants");
        // The expected name of a nested namespace carries the outer one as a prefix, so the scope
        // is part of what is checked.
        QTest::newRow("opcode commands") << &PWXOpcodeCommandName::staticMetaObject
                                         << QByteArray("RVPWXConstants::PWXOpcodeCommandName");
        QTest::newRow("direct commands") << &PWXDirectCommandName::staticMetaObject
                                         << QByteArray("RVPWXConstants::PWXDirectCommandName");
        QTest::newRow("opcode info") << &PWXOpcodeInfoKey::staticMetaObject
                                     << QByteArray("RVPWXConstants::PWXOpcodeInfoKey");
        QTest::newRow("direct info") << &PWXDirectInfoKey::staticMetaObject
                                     << QByteArray("RVPWXConstants::PWXDirectInfoKey");
    }

    void metaNamespacesCarryOnlyTheirNames()
    {
        QFETCH(const QMetaObject*, meta);
        QFETCH(QByteArray, name);
        QCOMPARE(QByteArray(meta->className()), name);
        // These counts take in inherited members as well, so zeros together with the null
        // superclass mean that the namespace exposes nothing beyond its name. An enumeration
        // registered in one of them would fail here.
        QCOMPARE(meta->enumeratorCount(), 0);
        QCOMPARE(meta->propertyCount(), 0);
        QCOMPARE(meta->methodCount(), 0);
        QCOMPARE(meta->superClass(), nullptr);
    }

    void constantTexts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");

        // Rows put the constant next to a text typed out by hand, so a changed constant shows even
        // if its identifier changed along with it. fromLatin1 builds the expected text at run
        // time, which keeps the two sides in separate storage.
        const auto row = [](const char* tag, const QString& value, const char* text) {
            QTest::newRow(tag) << value << QString::fromLatin1(text);
        };
        using namespace PWXOpcodeCommandName;
        // The using directives in this function add up: names from the earlier namespaces stay
        // visible after the later directives. An identifier used where two visible namespaces
        // declare it would be ambiguous and not compile.
        row("KVB_null_command", KVB_null_command, "KVB_null_command");
        row("KVB_read_LCD", KVB_read_LCD, "KVB_read_LCD");
        row("KVB_bulk_globalsettings", KVB_bulk_globalsettings, "KVB_bulk_globalsettings");
        row("KVB_set_mutestatus", KVB_set_mutestatus, "KVB_set_mutestatus");
        row("KVB_load_revision", KVB_load_revision, "KVB_load_revision");
        row("KVB_read_cab_names", KVB_read_cab_names, "KVB_read_cab_names");
        row("KVB_set_standby", KVB_set_standby, "KVB_set_standby");
        row("KVB_bulk_settings2", KVB_bulk_settings2, "KVB_bulk_settings2");
        row("KVB_read_cabinet_xo_mode_list", KVB_read_cabinet_xo_mode_list,
            "KVB_read_cabinet_xo_mode_list");
        row("KVB_read_recall_custom", KVB_read_recall_custom, "KVB_read_recall_custom");
        row("KVB_identify", KVB_identify, "KVB_identify");
        row("KVB_read_write_protect", KVB_read_write_protect, "KVB_read_write_protect");
        row("KVB_eq_settings", KVB_eq_settings, "KVB_eq_settings");
        row("KVB_read_store_scene", KVB_read_store_scene, "KVB_read_store_scene");
        row("KVB_security", KVB_security, "KVB_security");
        row("KVB_save_recall_scene", KVB_save_recall_scene, "KVB_save_recall_scene");
        row("KVB_read_recall_setup_1", KVB_read_recall_setup_1, "KVB_read_recall_setup_1");
        row("KVB_read_recall_setup_2", KVB_read_recall_setup_2, "KVB_read_recall_setup_2");
        row("KVB_read_series_cabinet_list", KVB_read_series_cabinet_list,
            "KVB_read_series_cabinet_list");

        using namespace PWXDirectCommandName;
        row("Amp_status", Amp_status, "Amp_status");
        row("Debug", Debug, "Debug");
        row("Leds", Leds, "Leds");
        row("Sense_Info", Sense_Info, "Sense_Info");
        row("VU_meters", VU_meters, "VU_meters");

        using namespace PWXOpcodeInfoKey;
        // From here on identifier and text can differ. Names that open with two capitals keep
        // them, as LCD, GPIOMode and XOModeCount do; the others start with a small letter.
        row("LCDPartToRead", LCDPartToRead, "LCDPartToRead");
        row("LCD", LCD, "LCD");
        row("None", None, "none");
        row("Reserved", Reserved, "reserved");
        row("SecurityStatus", SecurityStatus, "securityStatus");
        row("GPIOMode", GPIOMode, "GPIOMode");
        row("SceneNumber", SceneNumber, "sceneNumber");
        row("MainOrBoot", MainOrBoot, "mainOrBoot");
        // %1 is the place marker of QString::arg for a number added later, so this constant is a
        // template rather than a finished key.
        row("DelayChPattern", DelayChPattern, "delayCh%1");
        row("SetupNumber", SetupNumber, "setupNumber");
        row("DelayAddChPattern", DelayAddChPattern, "delayAddCh%1");
        row("CabinetXOModeRead", CabinetXOModeRead, "cabinetXOModeRead");
        row("CabinetModeDescriptorRead", CabinetModeDescriptorRead, "cabinetModeDescriptorRead");
        row("XOModeDescriptorRead", XOModeDescriptorRead, "XOModeDescriptorRead");
        // The XO stands inside the name here, so just the leading C is lowered, while
        // XOModeDescriptorRead in the row above keeps its opening XO.
        row("CabinetXONameRead", CabinetXONameRead, "cabinetXONameRead");
        row("XOModeCount", XOModeCount, "XOModeCount");
        row("DescriptorChPattern", DescriptorChPattern, "descriptorCh%1");
        row("XODescriptorChPattern", XODescriptorChPattern, "XODescriptorCh%1");
        row("ProtectTypeR", ProtectTypeR, "protectTypeR");
        row("ProtectChNumR", ProtectChNumR, "protectChNumR");
        row("ProtectStatus", ProtectStatus, "protectStatus");
        row("ProtectThreshold", ProtectThreshold, "protectThreshold");
        row("ProtectGain", ProtectGain, "protectGain");
        row("ProtectAttack", ProtectAttack, "protectAttack");
        row("ProtectRelease", ProtectRelease, "protectRelease");
        row("ProtectChNumW", ProtectChNumW, "protectChNumW");
        row("ProtectTypeW", ProtectTypeW, "protectTypeW");
        row("EqNotOnlyOnRead", EqNotOnlyOnRead, "eqNotOnlyOnRead");
        row("EqChNumberRead", EqChNumberRead, "eqChNumberRead");
        row("EqOn", EqOn, "eqOn");
        row("EqTypeBandPattern", EqTypeBandPattern, "eqTypeBand%1");
        row("EqOnBandPattern", EqOnBandPattern, "eqOnBand%1");
        row("EqUsedBandPattern", EqUsedBandPattern, "eqUsedBand%1");
        row("EqFreqBandPattern", EqFreqBandPattern, "eqFreqBand%1");
        row("EqGainBandPattern", EqGainBandPattern, "eqGainBand%1");
        // The second letter decides: Eq has a small q, so the E is lowered, and the capital Q in
        // the middle is left alone.
        row("EqQBandPattern", EqQBandPattern, "eqQBand%1");
        row("EqChNumberWrite", EqChNumberWrite, "eqChNumberWrite");
        row("EqNotOnlyOnWrite", EqNotOnlyOnWrite, "eqNotOnlyOnWrite");
        row("SceneParamCopy", SceneParamCopy, "sceneParamCopy");
        row("ScenePartCopy", ScenePartCopy, "scenePartCopy");
        row("SceneDataCopy", SceneDataCopy, "sceneDataCopy");
        row("SceneChecksumCopy", SceneChecksumCopy, "sceneChecksumCopy");
        row("TarvoSettingsRev", TarvoSettingsRev, "tarvoSettingsRev");
        row("SceneMaxPartCopy", SceneMaxPartCopy, "sceneMaxPartCopy");
        row("SceneParamPaste", SceneParamPaste, "sceneParamPaste");
        row("ScenePartPaste", ScenePartPaste, "scenePartPaste");
        row("SceneDataPaste", SceneDataPaste, "sceneDataPaste");
        row("SceneChecksumPaste", SceneChecksumPaste, "sceneChecksumPaste");
        row("Zero", Zero, "zero");
        row("SceneNextPartPaste", SceneNextPartPaste, "sceneNextPartPaste");
        row("SceneParamRead", SceneParamRead, "sceneParamRead");
        row("SceneFamily", SceneFamily, "sceneFamily");
        row("SceneStatus", SceneStatus, "sceneStatus");
        row("SceneNameRead", SceneNameRead, "sceneNameRead");
        row("SceneBridgeMode", SceneBridgeMode, "sceneBridgeMode");
        row("SceneDescriptorChPattern", SceneDescriptorChPattern, "sceneDescriptorCh%1");
        row("SceneXODescriptorChPattern", SceneXODescriptorChPattern, "sceneXODescriptorCh%1");
        row("SceneParamSave", SceneParamSave, "sceneParamSave");
        row("SceneNameSave", SceneNameSave, "sceneNameSave");
        row("SetupParamPattern", SetupParamPattern, "setupParam%1");
        row("SetupFamily", SetupFamily, "setupFamily");
        row("SetupName", SetupName, "setupName");
        // Differs from SetupNumber by the marker: that one is the finished key setupNumber, this
        // one yields setupNumber1 and the like.
        row("SetupNumberPattern", SetupNumberPattern, "setupNumber%1");
        row("CabinetSeriesParam", CabinetSeriesParam, "cabinetSeriesParam");
        row("CabinetSeriesDescriptor", CabinetSeriesDescriptor, "cabinetSeriesDescriptor");
        row("CabinetSeriesName", CabinetSeriesName, "cabinetSeriesName");
        row("CabinetSeriesCount", CabinetSeriesCount, "cabinetSeriesCount");

        using namespace PWXDirectInfoKey;
        row("BridgePattern", BridgePattern, "bridge%1");
        // The closing VCA does not make this an abbreviation, because the rule looks at the first
        // two letters.
        row("AmpVCA", AmpVCA, "ampVCA");
        row("DspOutLevel", DspOutLevel, "dspOutLevel");
        row("SpeakerVCA", SpeakerVCA, "speakerVCA");
        row("VcaInterTrigger", VcaInterTrigger, "vcaInterTrigger");
        row("VcaPhysioTrigger", VcaPhysioTrigger, "vcaPhysioTrigger");
        row("VcaPkLim1Trigger", VcaPkLim1Trigger, "vcaPkLim1Trigger");
        row("VcaPkLim2Trigger", VcaPkLim2Trigger, "vcaPkLim2Trigger");
        row("VcaTemp2Trigger", VcaTemp2Trigger, "vcaTemp2Trigger");
        row("VcaTempTrigger", VcaTempTrigger, "vcaTempTrigger");
        row("VceqPattern", VceqPattern, "vceq%1");
        row("VceqTemp", VceqTemp, "vceqTemp");
    }

    void constantTexts()
    {
        // QFETCH copies the string out of the row. QString shares its data on copying, so value
        // still points to the constant's own block and the storage check below speaks about the
        // constant. A string built at run time would carry a reference count and fail it.
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(value, text);
        // A literal: the copy shares static data that no one ever frees.
        QVERIFY(value.data_ptr()->ref.isStatic());
    }

    void constantCountsPerNamespace()
    {
        // An entry dropped from a hand-kept list would make the loops below cover less without any
        // failure; these totals turn that into one. Together they come to 103 constants, 24 of
        // them commands.
        QCOMPARE(opcodeCommandNames().size(), 19);
        QCOMPARE(directCommandNames().size(), 5);
        QCOMPARE(opcodeInfoKeys().size(), 67);
        QCOMPARE(directInfoKeys().size(), 12);
    }

    void commandTextsEqualTheirNames()
    {
        // The + yields a new list that the range loop keeps alive until it ends, and its entries
        // still point at the header's constants. QCOMPARE returns from the function on a mismatch,
        // so the first wrong constant ends the loop.
        for (const Constant& constant : opcodeCommandNames() + directCommandNames())
            QCOMPARE(*constant.value, QString::fromLatin1(constant.name));
    }

    void infoKeyTextsFollowTheirNames()
    {
        int templates = 0;
        for (const Constant& constant : opcodeInfoKeys() + directInfoKeys()) {
            QCOMPARE(*constant.value, textFromName(QString::fromLatin1(constant.name)));
            if (constant.value->contains(QLatin1String("%1")))
                ++templates;
        }
        // Fourteen opcode keys and two direct keys, bridge%1 and vceq%1, hold a marker. The naming
        // rule would accept any number of names ending in Pattern, so the total is fixed
        // separately.
        QCOMPARE(templates, 16);
    }

    void templatesFillWithArg_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("key");

        using namespace PWXOpcodeInfoKey;
        // QTest's stream operator turns the char pointer at the end of a row into a QString, so it
        // fits the QString column.
        QTest::newRow("XO kept upper case") << XODescriptorChPattern << 4 << "XODescriptorCh4";
        QTest::newRow("descriptor") << DescriptorChPattern << 1 << "descriptorCh1";
        QTest::newRow("delay 1") << DelayChPattern << 1 << "delayCh1";
        QTest::newRow("delay 4") << DelayChPattern << 4 << "delayCh4";
        QTest::newRow("delay add") << DelayAddChPattern << 3 << "delayAddCh3";
        QTest::newRow("scene XO") << SceneXODescriptorChPattern << 2 << "sceneXODescriptorCh2";
        QTest::newRow("Q band 8") << EqQBandPattern << 8 << "eqQBand8";
        QTest::newRow("gain band 1") << EqGainBandPattern << 1 << "eqGainBand1";
        QTest::newRow("setup param 2") << SetupParamPattern << 2 << "setupParam2";
        QTest::newRow("setup number 1") << SetupNumberPattern << 1 << "setupNumber1";
        // Named in full because the using directive above covers just the opcode keys.
        QTest::newRow("vceq 3") << PWXDirectInfoKey::VceqPattern << 3 << "vceq3";
        QTest::newRow("bridge") << PWXDirectInfoKey::BridgePattern << 2 << "bridge2";
    }

    void templatesFillWithArg()
    {
        QFETCH(QString, pattern);
        QFETCH(int, number);
        QFETCH(QString, key);
        // arg replaces the lowest-numbered marker, and the templates have one, so a single call
        // finishes the key: eqQBand%1 with 8 gives eqQBand8. A text without a marker would come
        // back unchanged and miss the expected key.
        QCOMPARE(pattern.arg(number), key);
    }

    void textsAreUniqueAndInfoNamespacesDisjoint()
    {
        const QList<QList<Constant>> namespaces
            = {opcodeCommandNames(), directCommandNames(), opcodeInfoKeys(), directInfoKeys()};
        for (const QList<Constant>& constants : namespaces) {
            // A set drops duplicates, so two constants sharing a text make it smaller than the
            // list. It is made anew for each namespace, hence a text found in two namespaces does
            // not fail this part.
            QSet<QString> texts;
            for (const Constant& constant : constants)
                texts.insert(*constant.value);
            QCOMPARE(texts.size(), constants.size());
        }
        // The two info namespaces have a stricter rule: no text may occur in both. Command names
        // are not compared across namespaces.
        QSet<QString> opcodeTexts;
        for (const Constant& constant : opcodeInfoKeys())
            opcodeTexts.insert(*constant.value);
        for (const Constant& constant : directInfoKeys())
            QVERIFY2(!opcodeTexts.contains(*constant.value), constant.name);
        // "GPIOMode" is the protocol item; the parameter key "gpioMode" is another text.
        QVERIFY(PWXOpcodeInfoKey::GPIOMode != QLatin1String("gpioMode"));
    }
};

// Runs the private slots in the order of their declaration, calling a slot's _data partner first
// to fill the rows. Because the Q_OBJECT class lives in a .cpp file, the moc include has to follow
// the class definition.
QTEST_MAIN(TestRVPWXConstants)
#include "tst_rvpwxconstants.moc"

/*
 * Compares the command descriptor tables for RVFamilyTarvo with expectations stated a second time
 * here, then tests the lookup from a parameter key to its descriptor. Bit fields are turned into
 * text first, so that table and expectation meet as strings. formulaItems() recomputes the regular
 * items from channel, band and setup numbers, singleItems_data() spells chosen items out by hand,
 * and the count tests catch missing or surplus entries. directCommands(), opcodeCommands() and
 * infoMap() hand out references or pointers into the shared tables, and the address comparisons in
 * directLookup() rely on that.
 */
#include "RVPWXConstants.h"
#include "RVProxyParamPath.h"

#include <QtTest>

using namespace RVPWXConstants;
using namespace RVFamilyUtils;

namespace {

// Fields as "word:firstBit/bitCount, ..." so that a failure shows them.
QString fieldText(int word, int firstBit, int bitCount)
{
    // The high byte of word 160 reads "160:8/8": it starts at bit 8 and is 8 bits long.
    return QStringLiteral("%1:%2/%3").arg(word).arg(firstBit).arg(bitCount);
}

// Keeps the fields in table order, so a comparison of two texts also checks the byte order of
// items made of several fields.
QString fieldsText(const QList<RVPWXInfoField>& fields)
{
    QStringList parts;
    for (const RVPWXInfoField& field : fields)
        parts << fieldText(field.word, field.firstBit, field.bitCount);
    return parts.join(QStringLiteral(", "));
}

// Both ends are included and the low byte comes first: bytesLow(160, 161) gives "160:0/8, 160:8/8,
// 161:0/8, 161:8/8".
QString bytesLow(int first, int last)
{
    QStringList parts;
    for (int word = first; word <= last; ++word)
        parts << fieldText(word, 0, 8) << fieldText(word, 8, 8);
    return parts.join(QStringLiteral(", "));
}

// The same run as bytesLow() with the two bytes of a word swapped, for items whose first byte is
// the high one.
QString bytesHigh(int first, int last)
{
    QStringList parts;
    for (int word = first; word <= last; ++word)
        parts << fieldText(word, 8, 8) << fieldText(word, 0, 8);
    return parts.join(QStringLiteral(", "));
}

// One 16-bit field for each word, both ends included; words(174, 175) gives "174:0/16, 175:0/16".
QString words(int first, int last)
{
    QStringList parts;
    for (int word = first; word <= last; ++word)
        parts << fieldText(word, 0, 16);
    return parts.join(QStringLiteral(", "));
}

QString channel(int n, const char* key)
{
    return QStringLiteral("channels.%1.%2").arg(n).arg(QLatin1String(key));
}

// Channel n shares word base + t with its neighbour, at bit o.
int t(int n)
{
    // Integer division pairs the channels: 1 and 2 give 0, 3 and 4 give 1.
    return (n - 1) / 2;
}

int o(int n)
{
    // Channels 1 and 3 take the low byte, 2 and 4 the high byte. Items stored the other way round
    // use 8 - o(n).
    return n % 2 == 1 ? 0 : 8;
}

// The expected form of one map entry. param and mark are compared with isParam and mark of the
// descriptor, and fields holds the text that fieldsText() makes.
struct Item
{
    QString key;
    bool param;
    bool mark;
    QString fields;
};

// Infos selects the one map of a direct command, the other four the maps of an opcode command.
// Failure messages print the value as a number, so 0 is Infos and 4 is WriteReply.
enum MapKind { Infos, ReadRequest, ReadReply, WriteRequest, WriteReply };

// Returns a reference into the table, not a copy, so addresses taken from it can be compared with
// those the lookup returns. If the family is missing the result is an empty map, and the tests
// then fail on their checks instead of reading past the end.
const QMap<QString, RVPWXDirectCommandDescr>& directCommands()
{
    static const QMap<QString, RVPWXDirectCommandDescr> empty;
    const auto it = kRVPWXDirectCommandDescrs.constFind(RVFamilyTarvo);
    return it == kRVPWXDirectCommandDescrs.constEnd() ? empty : it.value();
}

const QMap<QString, RVPWXOpcodeCommandDescr>& opcodeCommands()
{
    // Static because a reference to it leaves the function.
    static const QMap<QString, RVPWXOpcodeCommandDescr> empty;
    const auto it = kRVPWXOpcodeCommandDescrs.constFind(RVFamilyTarvo);
    return it == kRVPWXOpcodeCommandDescrs.constEnd() ? empty : it.value();
}

// Returns null for a command name that the chosen table doesn't hold, so callers with names from
// outside the table test the pointer first. The pointer leads into the table itself.
const RVPWXInfoDescrMap* infoMap(const QString& command, MapKind kind)
{
    if (kind == Infos) {
        const auto it = directCommands().constFind(command);
        return it == directCommands().constEnd() ? nullptr : &it.value().infos;
    }
    const auto it = opcodeCommands().constFind(command);
    if (it == opcodeCommands().constEnd())
        return nullptr;
    switch (kind) {
    case ReadRequest:
        return &it.value().readRequest;
    case ReadReply:
        return &it.value().readReply;
    case WriteRequest:
        return &it.value().writeRequest;
    // Infos was answered above, so WriteReply is the one kind left for this branch.
    default:
        return &it.value().writeReply;
    }
}

// Every item that follows from a channel, input, band or setup formula or is a run of bytes or
// words, recomputed from the rules.
struct Expectation
{
    QString command;
    MapKind kind;
    Item item;
};

// Builds one expectation for each map that should hold an item, so an item with the same layout in
// three maps counts three times. Word and bit numbers are worked out here without reading the
// tables, which is what makes the comparison meaningful.
QList<Expectation> formulaItems()
{
    QList<Expectation> all;
    // Repeats one item for each listed kind of the same command.
    const auto add
        = [&all](const QString& command, std::initializer_list<MapKind> kinds, const Item& item) {
              for (MapKind kind : kinds)
                  all.append({command, kind, item});
          };
    using namespace PWXOpcodeInfoKey;
    using namespace PWXOpcodeCommandName;
    using namespace PWXDirectCommandName;

    for (int n = 1; n <= 4; ++n) {
        // Each pair of channels shares a status word: channel 3 gets word 157 from bit 0, channel
        // 4 word 157 from bit 8. The items below fill that byte from its lowest bit upwards.
        const int w = 156 + t(n);
        const int b = o(n);
        add(Amp_status, {Infos}, {channel(n, "supOvertemp"), true, false, fieldText(w, b, 1)});
        add(Amp_status, {Infos},
            {channel(n, "supMainsError"), true, false, fieldText(w, b + 1, 1)});
        add(Amp_status, {Infos},
            {channel(n, "supOnOffStatus"), true, false, fieldText(w, b + 2, 1)});
        add(Amp_status, {Infos},
            {channel(n, "supStartingStatus"), true, false, fieldText(w, b + 3, 1)});
        add(Amp_status, {Infos},
            {channel(n, "supOutVoltageError"), true, false, fieldText(w, b + 4, 1)});
        add(Amp_status, {Infos},
            {channel(n, "ampDCOutAlert"), true, false, fieldText(w, b + 5, 1)});
        // Two bits wide, so it takes the last two bits of the channel's byte. Channel 4 has 8 + 6
        // = 14 and reaches bit 15, the top of the word.
        add(Amp_status, {Infos}, {channel(n, "ampOvertemp"), true, false, fieldText(w, b + 6, 2)});
        // Word 154 holds three items per channel. The load alerts sit in pairs from bit 0, channel
        // 1 in bits 0 and 1 and channel 4 in bits 6 and 7, while the mutes take bits 12 to 15.
        add(Amp_status, {Infos},
            {channel(n, "lowLoadAlert"), true, false, fieldText(154, 2 * n - 2, 1)});
        add(Amp_status, {Infos},
            {channel(n, "highLoadAlert"), true, false, fieldText(154, 2 * n - 1, 1)});
        add(Amp_status, {Infos}, {channel(n, "mute"), true, false, fieldText(154, 11 + n, 1)});

        // Word 153 is split into groups of four bits, one bit per channel: sense in bits 0 to 3,
        // protect in 4 to 7 and peak in 8 to 11.
        add(Leds, {Infos}, {channel(n, "sense"), true, false, fieldText(153, n - 1, 1)});
        add(Leds, {Infos}, {channel(n, "protect"), true, false, fieldText(153, n + 3, 1)});
        add(Leds, {Infos}, {channel(n, "peak"), true, false, fieldText(153, n + 7, 1)});

        add(Sense_Info, {Infos},
            {channel(n, "supVoltage"), true, false, fieldText(130 + t(n), o(n), 8)});
        add(Sense_Info, {Infos},
            {channel(n, "ampTemp"), true, false, fieldText(132 + t(n), o(n), 8)});
        // This item takes a whole word per channel, 136 to 139, unlike the two above, where two
        // channels share a word.
        add(Sense_Info, {Infos},
            {channel(n, "avgOutputCurrent"), true, false, fieldText(135 + n, 0, 16)});

        // o(n) / 2 turns the byte offset into a 4-bit offset, 0 or 4. Voltages fill the low byte
        // and currents the high byte, so the current of channel 2 is at word 150, bit 12.
        add(VU_meters, {Infos},
            {channel(n, "outVoltage"), true, false, fieldText(150 + t(n), o(n) / 2, 4)});
        add(VU_meters, {Infos},
            {channel(n, "outCurrent"), true, false, fieldText(150 + t(n), 8 + o(n) / 2, 4)});

        // The same four mute bits appear in two write requests, in word 169 here and in word 159
        // for KVB_set_mutestatus.
        add(KVB_bulk_globalsettings, {WriteRequest},
            {channel(n, "mute"), true, false, fieldText(169, n - 1, 1)});
        add(KVB_set_mutestatus, {WriteRequest},
            {channel(n, "mute"), true, false, fieldText(159, n - 1, 1)});
        // The names are stored in reverse channel order, three words each: channel 1 has words 169
        // to 171, channel 4 has 160 to 162.
        add(KVB_read_cab_names, {ReadReply},
            {channel(n, "cab"), true, false, bytesHigh(172 - 3 * n, 174 - 3 * n)});

        // One layout serves the read reply, the write request and the write reply. The read
        // request is left out, since these commands carry no items there.
        const auto settings = {ReadReply, WriteRequest, WriteReply};
        add(KVB_bulk_settings2, settings,
            {DelayChPattern.arg(n), false, false, fieldText(159 + n, 0, 16)});
        // 8 - o(n) puts odd channels in the high byte, the opposite of the status words above:
        // gain 1 is at word 164, bit 8, and gain 2 at bit 0.
        add(KVB_bulk_settings2, settings,
            {channel(n, "gain"), true, false, fieldText(164 + t(n), 8 - o(n), 8)});
        add(KVB_bulk_settings2, settings,
            {channel(n, "shelf"), true, false, fieldText(166 + t(n), 8 - o(n), 8)});
        add(KVB_bulk_settings2, settings,
            {channel(n, "inpatch"), true, false, fieldText(168 + t(n), 8 - o(n), 8)});
        add(KVB_bulk_settings2, settings,
            {channel(n, "volume"), true, false, fieldText(170 + t(n), 8 - o(n), 8)});
        // Starts at word 173 and not 172, because volume ends at 171 and word 172 holds the setup
        // number.
        add(KVB_bulk_settings2, settings,
            {channel(n, "headroom"), true, false, fieldText(173 + t(n), 8 - o(n), 8)});
        // Two bits per channel from bit 0 of a single word, so channel 4 has bits 6 and 7.
        add(KVB_bulk_settings2, settings,
            {DelayAddChPattern.arg(n), false, false, fieldText(175, 2 * n - 2, 2)});

        // Two words per channel, starting at 160. The descriptor takes the first three bytes, high
        // byte first, and the crossover descriptor the fourth: for channel 1 that is 160 high, 160
        // low, 161 high, then 161 low.
        const int custom = 158 + 2 * n;
        add(KVB_read_recall_custom, settings,
            {DescriptorChPattern.arg(n), false, false,
                fieldText(custom, 8, 8) + ", " + fieldText(custom, 0, 8) + ", "
                    + fieldText(custom + 1, 8, 8)});
        add(KVB_read_recall_custom, settings,
            {XODescriptorChPattern.arg(n), false, false, fieldText(custom + 1, 0, 8)});

        add(KVB_identify, settings,
            {channel(n, "identifying"), true, false, fieldText(159, n - 1, 1)});

        // The same four-byte shape as above, seven words higher: channel 1 starts at 167 and
        // channel 4 at 173. The words just below, 161 to 165, hold the scene name.
        const int scene = 165 + 2 * n;
        add(KVB_save_recall_scene, {ReadReply},
            {SceneDescriptorChPattern.arg(n), false, false,
                fieldText(scene, 8, 8) + ", " + fieldText(scene, 0, 8) + ", "
                    + fieldText(scene + 1, 8, 8)});
        add(KVB_save_recall_scene, {ReadReply},
            {SceneXODescriptorChPattern.arg(n), false, false, fieldText(scene + 1, 0, 8)});
    }

    // One loop serves both the eight inputs and the eight equalizer bands, as both run from 1 to
    // 8.
    for (int n = 1; n <= 8; ++n) {
        // Four levels of 4 bits share a word. Input 6 gives 5 / 4 = 1 and 5 % 4 = 1, so it is at
        // word 149, bit 4.
        add(VU_meters, {Infos},
            {QStringLiteral("inputs.%1.level").arg(n), true, false,
                fieldText(148 + (n - 1) / 4, 4 * ((n - 1) % 4), 4)});
        // A band takes two words, so band 1 has 160 and 161, and band 8 has 174 and 175. Bits 4
        // and 5 of the first word belong to none of the six items below.
        const int w = 158 + 2 * n;
        const auto eq = {ReadReply, WriteRequest, WriteReply};
        add(KVB_eq_settings, eq, {EqTypeBandPattern.arg(n), false, false, fieldText(w, 0, 4)});
        add(KVB_eq_settings, eq, {EqOnBandPattern.arg(n), false, false, fieldText(w, 6, 1)});
        add(KVB_eq_settings, eq, {EqUsedBandPattern.arg(n), false, false, fieldText(w, 7, 1)});
        add(KVB_eq_settings, eq, {EqFreqBandPattern.arg(n), false, false, fieldText(w, 8, 8)});
        add(KVB_eq_settings, eq, {EqGainBandPattern.arg(n), false, false, fieldText(w + 1, 0, 8)});
        add(KVB_eq_settings, eq, {EqQBandPattern.arg(n), false, false, fieldText(w + 1, 8, 8)});
    }

    // The two setup commands share one layout. The keys of the requests carry the setup number,
    // while the name in the read reply has the same key in both.
    for (int k = 1; k <= 2; ++k) {
        const QString command = k == 1 ? KVB_read_recall_setup_1 : KVB_read_recall_setup_2;
        add(command, {ReadRequest}, {SetupParamPattern.arg(k), false, false, fieldText(159, 0, 8)});
        add(command, {ReadReply}, {SetupName, false, false, bytesLow(160, 175)});
        add(command, {WriteRequest},
            {SetupNumberPattern.arg(k), false, false, fieldText(159, 0, 8)});
    }

    add(KVB_read_LCD, {ReadReply}, {LCD, false, false, bytesLow(160, 175)});
    // The replies have these two fillers in words 160 to 167, the same words that carry the two
    // passwords in the write request below.
    add(KVB_bulk_globalsettings, {ReadReply, WriteReply}, {None, false, false, words(160, 163)});
    add(KVB_bulk_globalsettings, {ReadReply, WriteReply},
        {Reserved, false, false, words(164, 167)});
    // Both commands take the new password before the present one, at the same words, so a change
    // to one layout has to be checked against the other.
    for (const QString& command : {KVB_bulk_globalsettings, KVB_security}) {
        add(command, {WriteRequest},
            {QStringLiteral("passwordNew"), true, false, bytesLow(160, 163)});
        add(command, {WriteRequest}, {QStringLiteral("password"), true, false, bytesLow(164, 167)});
    }
    add(KVB_load_revision, {ReadReply}, {QStringLiteral("load"), true, false, bytesLow(160, 163)});
    // High byte first, unlike the setup and scene names, which start with the low byte. Swapping
    // the two helpers would exchange each pair of letters.
    add(KVB_read_cabinet_xo_mode_list, {ReadReply},
        {CabinetXONameRead, false, false, bytesHigh(162, 169)});
    add(KVB_read_store_scene, {ReadReply}, {SceneDataCopy, false, false, bytesHigh(161, 172)});
    add(KVB_read_store_scene, {WriteRequest, WriteReply},
        {SceneDataPaste, false, false, bytesHigh(161, 172)});
    // Words 174 and 175 are filler in the write request alone; in the write reply they carry
    // tarvoSettingsRev and sceneNextPartPaste.
    add(KVB_read_store_scene, {WriteRequest}, {Zero, false, false, words(174, 175)});
    add(KVB_save_recall_scene, {ReadReply}, {SceneNameRead, false, false, bytesLow(161, 165)});
    add(KVB_save_recall_scene, {WriteRequest, WriteReply},
        {SceneNameSave, false, false, bytesLow(161, 165)});
    add(KVB_read_series_cabinet_list, {ReadReply},
        {CabinetSeriesName, false, false, bytesHigh(161, 167)});
    return all;
}

// Texts of every protocol item key: the info-key constants, templates filled with 1 to 8.
QSet<QString> protocolKeys()
{
    using namespace PWXOpcodeInfoKey;
    using namespace PWXDirectInfoKey;
    // A new protocol item needs its constant in this list, or
    // keysAreParameterPathsOrProtocolItems() rejects its key.
    const QList<QString> constants = {LCDPartToRead, LCD, None, Reserved, SecurityStatus, GPIOMode,
        SceneNumber, MainOrBoot, DelayChPattern, SetupNumber, DelayAddChPattern, CabinetXOModeRead,
        CabinetModeDescriptorRead, XOModeDescriptorRead, CabinetXONameRead, XOModeCount,
        DescriptorChPattern, XODescriptorChPattern, ProtectTypeR, ProtectChNumR, ProtectStatus,
        ProtectThreshold, ProtectGain, ProtectAttack, ProtectRelease, ProtectChNumW, ProtectTypeW,
        EqNotOnlyOnRead, EqChNumberRead, EqOn, EqTypeBandPattern, EqOnBandPattern,
        EqUsedBandPattern, EqFreqBandPattern, EqGainBandPattern, EqQBandPattern, EqChNumberWrite,
        EqNotOnlyOnWrite, SceneParamCopy, ScenePartCopy, SceneDataCopy, SceneChecksumCopy,
        TarvoSettingsRev, SceneMaxPartCopy, SceneParamPaste, ScenePartPaste, SceneDataPaste,
        SceneChecksumPaste, Zero, SceneNextPartPaste, SceneParamRead, SceneFamily, SceneStatus,
        SceneNameRead, SceneBridgeMode, SceneDescriptorChPattern, SceneXODescriptorChPattern,
        SceneParamSave, SceneNameSave, SetupParamPattern, SetupFamily, SetupName,
        SetupNumberPattern, CabinetSeriesParam, CabinetSeriesDescriptor, CabinetSeriesName,
        CabinetSeriesCount, BridgePattern, AmpVCA, DspOutLevel, SpeakerVCA, VcaInterTrigger,
        VcaPhysioTrigger, VcaPkLim1Trigger, VcaPkLim2Trigger, VcaTemp2Trigger, VcaTempTrigger,
        VceqPattern, VceqTemp};
    QSet<QString> keys;
    for (const QString& text : constants) {
        // Texts without a placeholder go in unchanged, as arg() has nothing to replace in them and
        // would print a warning.
        if (!text.contains(QLatin1String("%1"))) {
            keys.insert(text);
            continue;
        }
        // Runs to 8 for the equalizer bands, although channel patterns need just 1 to 4. The set
        // may therefore hold keys that no table has, so it serves to test membership and not to
        // count.
        for (int n = 1; n <= 8; ++n)
            keys.insert(text.arg(n));
    }
    return keys;
}

QList<const RVPWXInfoDescrMap*> allMaps()
{
    QList<const RVPWXInfoDescrMap*> maps;
    // The loop variable has to stay a reference: with a copy, the stored address would dangle
    // after each round.
    for (const RVPWXDirectCommandDescr& command : directCommands())
        maps << &command.infos;
    for (const RVPWXOpcodeCommandDescr& command : opcodeCommands())
        maps << &command.readRequest << &command.readReply << &command.writeRequest
             << &command.writeReply;
    return maps;
}

} // namespace

// Lets addColumn() and QFETCH carry a MapKind inside a QVariant. The macro specializes a Qt
// template, so it stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(MapKind)

class TestRVPWXCommandDescrs : public QObject
{
    Q_OBJECT

private slots:
    // The helpers above look at one family only, so entries for a second family would go unnoticed
    // without this check.
    void tablesHoldTheAmplifierFamilyOnly()
    {
        QCOMPARE(kRVPWXDirectCommandDescrs.keys(), QList<RVDeviceFamily> {RVFamilyTarvo});
        QCOMPARE(kRVPWXOpcodeCommandDescrs.keys(), QList<RVDeviceFamily> {RVFamilyTarvo});
    }

    void directCommands_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<double>("interval");
        QTest::addColumn<int>("items");

        using namespace PWXDirectCommandName;
        // Of the 51 items, 40 come from the ten formulas for four channels and 11 are single ones.
        // The five counts add up to the 107 checked in totalsAndCommandSets().
        QTest::newRow("Amp_status") << Amp_status << false << 0.5 << 51;
        QTest::newRow("Debug") << Debug << true << 0.04 << 13;
        QTest::newRow("Leds") << Leds << false << 0.1 << 13;
        QTest::newRow("Sense_Info") << Sense_Info << false << 1.0 << 14;
        QTest::newRow("VU_meters") << VU_meters << false << 0.04 << 16;
    }

    void directCommands()
    {
        QFETCH(QString, name);
        QFETCH(bool, flag);
        QFETCH(double, interval);
        QFETCH(int, items);
        // The leading :: is needed because this slot has the same name as the helper and hides it.
        // The presence check comes first because operator[] on a const map answers a missing key
        // with a default value instead of failing.
        QVERIFY(::directCommands().contains(name));
        const RVPWXDirectCommandDescr& descr = ::directCommands()[name];
        QCOMPARE(descr.flag, flag);
        QCOMPARE(descr.interval, interval);
        QCOMPARE(descr.infos.size(), items);
        // Amp_status, Leds, Sense_Info and VU_meters carry parameters only, Debug none.
        for (const RVPWXInfoDescr& info : descr.infos)
            QCOMPARE(info.isParam, !flag);
    }

    void opcodeCommands_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("opcode");
        QTest::addColumn<bool>("flagA");
        QTest::addColumn<bool>("flagB");
        QTest::addColumn<double>("interval");
        // The four numbers are the map sizes in the order read request, read reply, write request,
        // write reply.
        QTest::addColumn<QList<int>>("counts");

        using namespace PWXOpcodeCommandName;
        const auto row = [](const QString& name, int opcode, bool flagA, bool flagB,
                             double interval, QList<int> counts) {
            QTest::newRow(qPrintable(name))
                << name << opcode << flagA << flagB << interval << counts;
        };
        // The one row with flagB set, and one of two with flagA set; the other is KVB_set_standby.
        row(KVB_null_command, 0, true, true, 0.5, {0, 0, 0, 0});
        row(KVB_read_LCD, 1, false, false, 1000.0, {1, 1, 0, 0});
        row(KVB_bulk_globalsettings, 3, false, false, 2.0, {0, 6, 10, 5});
        row(KVB_set_mutestatus, 7, false, false, 1.0, {0, 0, 5, 0});
        row(KVB_load_revision, 8, false, false, 5.0, {1, 1, 0, 0});
        row(KVB_read_cab_names, 9, false, false, 1.0, {0, 4, 0, 0});
        row(KVB_set_standby, 10, true, false, 5.0, {0, 0, 1, 0});
        // 29 is seven items for each of four channels plus the setup number.
        row(KVB_bulk_settings2, 11, false, false, 1.0, {0, 29, 29, 29});
        row(KVB_read_cabinet_xo_mode_list, 12, false, false, 1.0, {3, 5, 0, 0});
        row(KVB_read_recall_custom, 13, false, false, 1.0, {0, 9, 9, 9});
        row(KVB_identify, 15, false, false, 1.0, {0, 4, 4, 4});
        row(KVB_read_write_protect, 16, false, false, 1.0, {2, 5, 7, 5});
        // 51 is six items for each of eight bands plus three for the whole command.
        row(KVB_eq_settings, 24, false, false, 0.5, {2, 51, 51, 51});
        row(KVB_read_store_scene, 25, false, false, 1.0, {2, 6, 5, 6});
        row(KVB_security, 26, false, false, 1.0, {0, 0, 3, 1});
        row(KVB_save_recall_scene, 27, false, false, 1.0, {1, 13, 3, 3});
        row(KVB_read_recall_setup_1, 28, false, false, 1.0, {1, 2, 1, 1});
        row(KVB_read_recall_setup_2, 29, false, false, 1.0, {1, 2, 1, 1});
        row(KVB_read_series_cabinet_list, 30, false, false, 1.0, {1, 4, 0, 0});
    }

    void opcodeCommands()
    {
        QFETCH(QString, name);
        QFETCH(int, opcode);
        QFETCH(bool, flagA);
        QFETCH(bool, flagB);
        QFETCH(double, interval);
        QFETCH(QList<int>, counts);
        QVERIFY(::opcodeCommands().contains(name));
        const RVPWXOpcodeCommandDescr& descr = ::opcodeCommands()[name];
        QCOMPARE(descr.opcode, opcode);
        QCOMPARE(descr.flagA, flagA);
        QCOMPARE(descr.flagB, flagB);
        QCOMPARE(descr.interval, interval);
        const QList<int> actual = {descr.readRequest.size(), descr.readReply.size(),
            descr.writeRequest.size(), descr.writeReply.size()};
        QCOMPARE(actual, counts);
    }

    // The data-driven tests visit just the commands they have rows for. These totals fail when a
    // command or an item is added to the tables without a row or a count here.
    void totalsAndCommandSets()
    {
        QCOMPARE(::directCommands().size(), 5);
        QCOMPARE(::opcodeCommands().size(), 19);
        int direct = 0;
        for (const RVPWXDirectCommandDescr& command : ::directCommands())
            direct += command.infos.size();
        QCOMPARE(direct, 107);
        int opcode = 0;
        for (const RVPWXOpcodeCommandDescr& command : ::opcodeCommands()) {
            opcode += command.readRequest.size() + command.readReply.size()
                + command.writeRequest.size() + command.writeReply.size();
        }
        QCOMPARE(opcode, 401);
    }

    void formulaItemsFollowTheirRules()
    {
        // The total of 389 is 4 x 53 for the channels, 8 x 19 for inputs and bands, 2 x 3 for the
        // setups and 19 from the runs at the end. It also guards the loop below, which would pass
        // if the list came out empty.
        const QList<Expectation> expectations = formulaItems();
        // Items that follow from a rule, once for every map that holds them.
        QCOMPARE(expectations.size(), 389);
        for (const Expectation& expected : expectations) {
            const RVPWXInfoDescrMap* map = infoMap(expected.command, expected.kind);
            // Names the item in a failure message, as one function checks them all: command, kind
            // as a number, then key.
            const QString where = expected.command + QLatin1Char('/')
                + QString::number(expected.kind) + QLatin1Char('/') + expected.item.key;
            QVERIFY2(map, qPrintable(where));
            // Needed before operator[], which would return an empty descriptor for a missing key
            // and blame the fields instead.
            QVERIFY2(map->contains(expected.item.key), qPrintable(where));
            const RVPWXInfoDescr& info = (*map)[expected.item.key];
            QVERIFY2(info.isParam == expected.item.param, qPrintable(where));
            QVERIFY2(info.mark == expected.item.mark, qPrintable(where));
            QCOMPARE(fieldsText(info.fields), expected.item.fields);
        }
    }

    // Keys and fields are plain literals here, without the helpers or the key constants. A slip in
    // a formula or a changed constant text therefore shows up, even where formulaItems() covers
    // the same item.
    void singleItems_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<MapKind>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("param");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<QString>("fields");

        using namespace PWXOpcodeCommandName;
        using namespace PWXDirectCommandName;
        const auto row = [](const char* tag, const QString& command, MapKind kind, const char* key,
                             bool param, bool mark, const char* fields) {
            QTest::newRow(tag) << command << kind << QString::fromLatin1(key) << param << mark
                               << QString::fromLatin1(fields);
        };
        // Multi-field items, written out by hand.
        row("display text starts low byte first", KVB_read_LCD, ReadReply, "LCD", false, false,
            "160:0/8, 160:8/8, 161:0/8, 161:8/8, 162:0/8, 162:8/8, 163:0/8, 163:8/8, 164:0/8, "
            "164:8/8, 165:0/8, 165:8/8, 166:0/8, 166:8/8, 167:0/8, 167:8/8, 168:0/8, 168:8/8, "
            "169:0/8, 169:8/8, 170:0/8, 170:8/8, 171:0/8, 171:8/8, 172:0/8, 172:8/8, 173:0/8, "
            "173:8/8, 174:0/8, 174:8/8, 175:0/8, 175:8/8");
        // Agrees with the reverse order in formulaItems(): 172 - 3 x 1 = 169.
        row("cabinet 1 in the last words", KVB_read_cab_names, ReadReply, "channels.1.cab", true,
            false, "169:8/8, 169:0/8, 170:8/8, 170:0/8, 171:8/8, 171:0/8");
        row("cabinet 4 in the first words", KVB_read_cab_names, ReadReply, "channels.4.cab", true,
            false, "160:8/8, 160:0/8, 161:8/8, 161:0/8, 162:8/8, 162:0/8");
        // The protection values shown here are three bytes long: both bytes of one word, low
        // first, then the low byte of the next.
        row("protection threshold", KVB_read_write_protect, ReadReply, "protectThreshold", false,
            false, "161:0/8, 161:8/8, 162:0/8");
        row("protection release written", KVB_read_write_protect, WriteRequest, "protectRelease",
            false, false, "167:0/8, 167:8/8, 168:0/8");
        row("protection gain answered", KVB_read_write_protect, WriteReply, "protectGain", false,
            false, "163:0/8, 163:8/8, 164:0/8");
        row("cabinet mode descriptor", KVB_read_cabinet_xo_mode_list, ReadReply,
            "cabinetModeDescriptorRead", false, false, "160:8/8, 160:0/8, 161:8/8");
        row("series descriptor", KVB_read_series_cabinet_list, ReadReply, "cabinetSeriesDescriptor",
            false, false, "160:8/8, 160:0/8");
        row("scene descriptor 4", KVB_save_recall_scene, ReadReply, "sceneDescriptorCh4", false,
            false, "173:8/8, 173:0/8, 174:8/8");
        row("password", KVB_security, WriteRequest, "password", true, false,
            "164:0/8, 164:8/8, 165:0/8, 165:8/8, 166:0/8, 166:8/8, 167:0/8, 167:8/8");
        // Odd channels take the high byte, even channels the low byte.
        row("gain 1 high byte", KVB_bulk_settings2, ReadReply, "channels.1.gain", true, false,
            "164:8/8");
        row("gain 2 low byte", KVB_bulk_settings2, ReadReply, "channels.2.gain", true, false,
            "164:0/8");
        row("headroom 3 high byte", KVB_bulk_settings2, WriteRequest, "channels.3.headroom", true,
            false, "174:8/8");
        // 2 x 4 - 2 = 6, so the last channel has bits 6 and 7.
        row("delay add 4", KVB_bulk_settings2, WriteReply, "delayAddCh4", false, false, "175:6/2");
        // Band 8 starts at word 158 + 16 = 174, and its Q is the high byte of the word after it.
        row("eq Q band 8", KVB_eq_settings, ReadReply, "eqQBand8", false, false, "175:8/8");
        row("amp overtemp is two bits", Amp_status, Infos, "channels.4.ampOvertemp", true, false,
            "157:14/2");

        // Single items.
        row("setup number marked when read", KVB_bulk_settings2, ReadReply, "setupNumber", false,
            true, "172:0/16");
        // The same word and key as the row above, but the roles of the two flags are exchanged:
        // marked and no parameter when read, a parameter without a mark when written.
        row("setup number a parameter when written", KVB_bulk_settings2, WriteRequest,
            "setupNumber", true, false, "172:0/16");
        row("setup number a parameter in the reply", KVB_bulk_settings2, WriteReply, "setupNumber",
            true, false, "172:0/16");
        row("scene number marked", KVB_bulk_globalsettings, WriteRequest, "sceneNumber", true, true,
            "168:0/8");
        // GPIOMode and gpioMode differ in case only and lie in the same byte. The first is a
        // protocol item of the read reply, the second a parameter path, and the maps treat them as
        // two keys.
        row("GPIOMode protocol item", KVB_bulk_globalsettings, ReadReply, "GPIOMode", false, false,
            "170:8/8");
        row("gpioMode parameter", KVB_bulk_globalsettings, WriteRequest, "gpioMode", true, false,
            "170:8/8");
        row("gpioMode in the reply", KVB_bulk_globalsettings, WriteReply, "gpioMode", true, false,
            "170:8/8");
        row("analog fallback", KVB_bulk_globalsettings, ReadReply, "analogFallback", true, false,
            "171:8/1");
        row("security status", KVB_bulk_globalsettings, WriteReply, "securityStatus", false, false,
            "168:8/8");
        // Bit 4 comes right after the four channel mutes in bits 0 to 3 of the same word.
        row("overmute", KVB_set_mutestatus, WriteRequest, "overmute", true, false, "159:4/1");
        row("standby", KVB_set_standby, WriteRequest, "standBy", true, false, "159:0/8");
        row("main or boot", KVB_load_revision, ReadRequest, "mainOrBoot", false, false, "159:0/8");
        row("bridge mode", KVB_read_recall_custom, WriteReply, "bridgeMode", true, false,
            "159:0/8");
        row("protect type read", KVB_read_write_protect, ReadRequest, "protectTypeR", false, false,
            "159:2/3");
        row("protect channel written", KVB_read_write_protect, WriteRequest, "protectChNumW", false,
            false, "159:0/2");
        row("eq channel read", KVB_eq_settings, ReadRequest, "eqChNumberRead", false, false,
            "159:0/4");
        row("eq not only on written", KVB_eq_settings, WriteReply, "eqNotOnlyOnWrite", false, false,
            "159:7/1");
        row("settings revision", KVB_read_store_scene, WriteReply, "tarvoSettingsRev", false, false,
            "174:0/16");
        row("next part", KVB_read_store_scene, WriteReply, "sceneNextPartPaste", false, false,
            "175:0/16");
        row("scene status", KVB_save_recall_scene, ReadReply, "sceneStatus", false, false,
            "160:8/1");
        row("scene reserved word", KVB_save_recall_scene, WriteRequest, "reserved", false, false,
            "160:0/16");
        row("XO mode count", KVB_read_cabinet_xo_mode_list, ReadReply, "XOModeCount", false, false,
            "170:0/8");
        row("setup family", KVB_read_recall_setup_2, WriteReply, "setupFamily", false, false,
            "159:0/8");
        row("series count", KVB_read_series_cabinet_list, ReadReply, "cabinetSeriesCount", false,
            false, "168:0/8");
        // The two numbers share word 158: the setup number has bits 0 to 8, the scene number bits
        // 11 to 15.
        row("setup number in status", Amp_status, Infos, "setupNumber", true, false, "158:0/9");
        row("scene number in status", Amp_status, Infos, "sceneNumber", true, false, "158:11/5");
        row("device id", Amp_status, Infos, "deviceID", true, false, "192:0/12");
        row("power", Amp_status, Infos, "power", true, false, "153:12/1");
        row("revision", Amp_status, Infos, "revision", true, false, "155:4/4");
        row("digital sync", Amp_status, Infos, "digitalSync", true, false, "194:8/4");
        row("amp protect", Leds, Infos, "ampProtect", true, false, "153:14/1");
        row("mains B", Sense_Info, Infos, "mainsBVoltage", true, false, "129:0/16");
        row("debug words are not parameters", Debug, Infos, "vceq2", false, false, "136:0/16");
        row("debug amp VCA", Debug, Infos, "ampVCA", false, false, "146:0/16");
    }

    void singleItems()
    {
        QFETCH(QString, command);
        QFETCH(MapKind, kind);
        QFETCH(QString, key);
        QFETCH(bool, param);
        QFETCH(bool, mark);
        QFETCH(QString, fields);
        const RVPWXInfoDescrMap* map = infoMap(command, kind);
        // infoMap() gives null for a wrong command name in a row, and the next line would
        // dereference it.
        QVERIFY(map);
        QVERIFY(map->contains(key));
        const RVPWXInfoDescr& info = (*map)[key];
        QCOMPARE(info.isParam, param);
        QCOMPARE(info.mark, mark);
        QCOMPARE(fieldsText(info.fields), fields);
    }

    void onlyTwoItemsAreMarked()
    {
        QStringList marked;
        // Goes through the table by key, so the marked items are collected in command order and
        // then in the order of the kinds. The expected list below depends on that order.
        for (auto command = ::opcodeCommands().constBegin();
             command != ::opcodeCommands().constEnd(); ++command) {
            for (MapKind kind : {ReadRequest, ReadReply, WriteRequest, WriteReply}) {
                // Needs no null check, because the name comes from the table itself.
                const RVPWXInfoDescrMap* map = infoMap(command.key(), kind);
                for (auto info = map->constBegin(); info != map->constEnd(); ++info) {
                    if (info.value().mark)
                        marked << command.key() + QLatin1Char('/') + info.key();
                }
            }
        }
        for (const RVPWXDirectCommandDescr& command : ::directCommands()) {
            for (const RVPWXInfoDescr& info : command.infos)
                QVERIFY(!info.mark);
        }
        // An item marked in a second map of its command would appear twice here and fail, so the
        // check covers the number of marks as well as the names.
        QCOMPARE(marked,
            QStringList({"KVB_bulk_globalsettings/sceneNumber", "KVB_bulk_settings2/setupNumber"}));
    }

    void keysAreParameterPathsOrProtocolItems()
    {
        const QSet<QString> protocol = protocolKeys();
        int params = 0;
        for (const RVPWXInfoDescrMap* map : allMaps()) {
            for (auto info = map->constBegin(); info != map->constEnd(); ++info) {
                QVERIFY2(!info.value().fields.isEmpty(), qPrintable(info.key()));
                for (const RVPWXInfoField& field : info.value().fields) {
                    // A field has to stay inside one 16-bit word; longer items are lists of
                    // fields. The accepted words include both ends, and digitalSync lies on the
                    // upper one, 194.
                    QVERIFY(field.firstBit >= 0 && field.bitCount >= 1);
                    QVERIFY2(field.firstBit + field.bitCount <= 16, qPrintable(info.key()));
                    QVERIFY(field.word >= 128 && field.word <= 194);
                }
                // A key that is no parameter must be one of the known protocol items, and the path
                // checks below don't apply to it.
                if (!info.value().isParam) {
                    QVERIFY2(protocol.contains(info.key()), qPrintable(info.key()));
                    continue;
                }
                ++params;
                // Takes the key to a path and back to text. The names are checked one by one in
                // between, so a key with an unknown part is reported by its own text.
                const RVProxyParamPath path = RVProxyParamPath::RVPPathFromKeyPath(info.key());
                QVERIFY2(path.count() > 0, qPrintable(info.key()));
                for (int index = 0; index < path.count(); ++index) {
                    QVERIFY2(path.getName(index) != RVProxyParamConstants::RVPPUnknown,
                        qPrintable(info.key()));
                }
                QCOMPARE(path.getStringValue(), info.key());
            }
        }
        // 94 is the 107 direct items less the 13 of Debug, which are no parameters; 103 come from
        // the opcode commands. A key found in several maps counts once for each.
        QCOMPARE(params, 94 + 103);
    }

    // The maps sort by character code and not by language rules, so capitals come before small
    // letters: GPIOMode precedes analogFallback. Code that walks a table gets this order.
    void mapsOrderKeysByCodeUnits()
    {
        const RVPWXInfoDescrMap* reply
            = infoMap(PWXOpcodeCommandName::KVB_bulk_globalsettings, ReadReply);
        QCOMPARE(reply->keys(),
            QStringList(
                {"GPIOMode", "analogFallback", "delayUnit", "none", "reserved", "securityStatus"}));
        const RVPWXInfoDescrMap* request
            = infoMap(PWXOpcodeCommandName::KVB_read_cabinet_xo_mode_list, ReadRequest);
        QCOMPARE(request->keys(),
            QStringList(
                {"XOModeDescriptorRead", "cabinetModeDescriptorRead", "cabinetXOModeRead"}));
        QCOMPARE(::directCommands().keys(),
            QStringList({"Amp_status", "Debug", "Leds", "Sense_Info", "VU_meters"}));
        QCOMPARE(::opcodeCommands().firstKey(), QStringLiteral("KVB_bulk_globalsettings"));
        QCOMPARE(::opcodeCommands().lastKey(), QStringLiteral("KVB_set_standby"));
    }

    // An empty command column means that the lookup must find nothing; directLookup() branches on
    // it.
    void directLookup_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<RVDeviceFamily>("family");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("fields");

        // The field texts can be checked against the rules above: mute of channel 1 is at bit 11 +
        // 1 = 12 of word 154.
        QTest::newRow("channel 1 mute") << "channels.1.mute" << RVFamilyTarvo << "Amp_status"
                                        << "154:12/1";
        QTest::newRow("input 8 level") << "inputs.8.level" << RVFamilyTarvo << "VU_meters"
                                       << "149:12/4";
        QTest::newRow("channel 4 average current")
            << "channels.4.avgOutputCurrent" << RVFamilyTarvo << "Sense_Info"
            << "139:0/16";
        QTest::newRow("amp protect") << "ampProtect" << RVFamilyTarvo << "Leds"
                                     << "153:14/1";
        QTest::newRow("channel 3 overtemp")
            << "channels.3.ampOvertemp" << RVFamilyTarvo << "Amp_status"
            << "157:6/2";
        QTest::newRow("channel 2 out current")
            << "channels.2.outCurrent" << RVFamilyTarvo << "VU_meters"
            << "150:12/4";
        QTest::newRow("setup number") << "setupNumber" << RVFamilyTarvo << "Amp_status"
                                      << "158:0/9";

        // ampVCA does exist in the Debug command, but the lookup passes over items that are no
        // parameters.
        QTest::newRow("debug item is no parameter") << "ampVCA" << RVFamilyTarvo << ""
                                                    << "";
        // The gain is a parameter of KVB_bulk_settings2, and the direct lookup doesn't reach into
        // the opcode commands.
        QTest::newRow("opcode only") << "channels.1.gain" << RVFamilyTarvo << ""
                                     << "";
        QTest::newRow("other case") << "Channels.1.mute" << RVFamilyTarvo << ""
                                    << "";
        QTest::newRow("empty key") << "" << RVFamilyTarvo << ""
                                   << "";
        // The tables stop at channel 4, so a well-formed path for channel 5 finds nothing.
        QTest::newRow("channel 5") << "channels.5.mute" << RVFamilyTarvo << ""
                                   << "";
        QTest::newRow("command name") << "Amp_status" << RVFamilyTarvo << ""
                                      << "";
        QTest::newRow("other family") << "channels.1.mute" << RVFamilyZrq << ""
                                      << "";
        QTest::newRow("unknown family") << "channels.1.mute" << RVFamilyUnknown << ""
                                        << "";
        // RVFamilyAny is no wildcard here: it misses like a family without a table.
        QTest::newRow("any family") << "channels.1.mute" << RVFamilyAny << ""
                                    << "";
    }

    // Calls the lookup with no output pointers, with both, and for a hit with each one alone. The
    // result has to be the same object every time.
    void directLookup()
    {
        QFETCH(QString, key);
        QFETCH(RVDeviceFamily, family);
        QFETCH(QString, command);
        QFETCH(QString, fields);

        const RVPWXInfoDescr& bare = RVPWXDirectInfoDescrForKey(key, family, nullptr, nullptr);
        QCOMPARE(fieldsText(bare.fields), fields);

        // Both outputs start with recognizable values, so a miss that writes to them is noticed.
        const QString untouched = QStringLiteral("untouched");
        QString commandOut = untouched;
        const RVPWXDirectCommandDescr sentinel {};
        const RVPWXDirectCommandDescr* descrOut = &sentinel;
        const RVPWXInfoDescr& found
            = RVPWXDirectInfoDescrForKey(key, family, &commandOut, &descrOut);
        // Compares addresses, not contents: the function returns a reference to a lasting object,
        // and the outputs don't change which one.
        QCOMPARE(&found, &bare);
        QCOMPARE(fieldsText(found.fields), fields);

        if (command.isEmpty()) {
            QVERIFY(!found.isParam);
            QVERIFY(!found.mark);
            QVERIFY(found.fields.isEmpty());
            QCOMPARE(commandOut, untouched);
            QCOMPARE(descrOut, &sentinel);
            // Every miss gives the one empty descriptor, which is none of the table's items.
            QCOMPARE(&found, &RVPWXDirectInfoDescrForKey(QStringLiteral("nothing"), RVFamilyTarvo));
            // The checks below need a table entry, which a miss doesn't have.
            return;
        }
        QVERIFY(found.isParam);
        QCOMPARE(commandOut, command);
        // The addresses point into the table itself.
        const RVPWXDirectCommandDescr& inTable = ::directCommands().find(command).value();
        // The entry is fetched with find(), because operator[] on a const map returns a copy,
        // whose address could not match.
        QCOMPARE(descrOut, &inTable);
        QCOMPARE(&found, &inTable.infos.find(key).value());

        QString onlyCommand;
        // The last parameter is left out here, so its default must also mean that no descriptor is
        // wanted.
        QCOMPARE(&RVPWXDirectInfoDescrForKey(key, family, &onlyCommand), &found);
        QCOMPARE(onlyCommand, command);
        const RVPWXDirectCommandDescr* onlyDescr = nullptr;
        QCOMPARE(&RVPWXDirectInfoDescrForKey(key, family, nullptr, &onlyDescr), &found);
        QCOMPARE(onlyDescr, &inTable);
    }

    // A caller who knows just a parameter key gets the timing of the whole command through the
    // output pointer; 0.5 is the interval of Amp_status.
    void lookupDescriptorCarriesTheCommandInterval()
    {
        const RVPWXDirectCommandDescr* descr = nullptr;
        RVPWXDirectInfoDescrForKey(
            QStringLiteral("channels.1.mute"), RVFamilyTarvo, nullptr, &descr);
        QVERIFY(descr);
        QCOMPARE(descr->interval, 0.5);
        QVERIFY(!descr->flag);
    }
};

// The generated moc code is included after the class, because a Q_OBJECT class defined in a source
// file is visible nowhere else.
QTEST_MAIN(TestRVPWXCommandDescrs)
#include "tst_rvpwxcommanddescrs.moc"

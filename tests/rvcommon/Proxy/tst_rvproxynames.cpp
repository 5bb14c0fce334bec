/*
 * Checks how ids, id lists, bit masks and parameter keys become display names for several device
 * families, and how many channels, inputs, preprocs and bands a family has. In the mask tests bit
 * n-1 stands for id n, so mask 5 names 1 and 3. Rows made in a _data slot run through the slot of
 * the same name, which compares the text and, where it matters, whether the result is null. Two
 * things outlive a single call, the registered text table and the message handler, and both are
 * put back before the slot that changed them ends.
 */
#include "Corvan.h"
#include "RVProxyNames.h"

#include <QtTest>

using namespace RVProxyNames;
using namespace RVProxyParameterNames;
using namespace RVProxyParamConstants;
using namespace RVFamilyUtils;

namespace {

// ignoreMessage matches this text exactly and fails the test when the message does not arrive, so
// each use both silences and demands one info message. The wording must stay equal to what the
// library logs.
const char kNoRecordMessage[] = "RVProxy, countOfContainerNamed: no param variant description.";

// Registration and removal both go by this name, so the constructor and destructor of
// LocalizableTable must share it.
const QString kLocalizableName = QStringLiteral("RVLocalizable");
// While no table is registered the tests expect the bare key, such as "CH_ZRQ_1", in place of a
// text. The pair 1+3 has an entry of its own and is not joined from the entries of 1 and 3.
const CorvanConstants::LocalizedTable kLocalizable = {
    {QStringLiteral("CTXT"), "RVLocalizable"},
    {QStringLiteral("CH_ZRQ_1"), "Main Left"},
    {QStringLiteral("CH_ZRQ_2"), "Sub"},
    {QStringLiteral("CH_ZRQ_3"), "Main Right"},
    {QStringLiteral("CH_ZRQ_1+3"), "Main Left & Right"},
    {QStringLiteral("ALL_CH"), "All Channels"},
};

// Registers the texts for the test's life; Corvan's look-up falls back to every registered
// table, so nothing may stay behind.
class LocalizableTable
{
public:
    // The table is handed over by address; being at namespace scope, it outlives each
    // registration.
    LocalizableTable() { Corvan::addQLocalTable(kLocalizableName, &kLocalizable); }
    // This also runs when a failing QCOMPARE returns early from the test, so a failure leaves no
    // texts behind for later tests.
    ~LocalizableTable() { Corvan::g_qLocalizedTables.remove(kLocalizableName); }
    // The destructor of a copy would remove the table while the first object still needs it.
    LocalizableTable(const LocalizableTable&) = delete;
    LocalizableTable& operator=(const LocalizableTable&) = delete;
};

// A message handler is a plain function that cannot capture anything, so its counter and the
// handler to forward to live here.
int g_messages = 0;
QtMessageHandler g_previousHandler = nullptr;

// Forwards each message to the earlier handler so that QTest can still match it against the
// ignored ones. Swallowing it here would leave those expectations unmet and fail the test.
void countingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    ++g_messages;
    g_previousHandler(type, context, message);
}

} // namespace

class TestRVProxyNames : public QObject
{
    Q_OBJECT

private slots:
    // The last column tells how many of the four count look-ups log kNoRecordMessage. Tarvo has no
    // preprocs and logs once; vesk, palto and any log for all four. The unknown family gives the
    // same zeros without a message.
    void countsPerFamily_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<uint>("channels");
        QTest::addColumn<uint>("inputs");
        QTest::addColumn<uint>("prepros");
        QTest::addColumn<uint>("bands");
        QTest::addColumn<int>("missing");

        QTest::newRow("zrq") << int(RVFamilyZrq) << 3u << 6u << 2u << 8u << 0;
        QTest::newRow("tarvo") << int(RVFamilyTarvo) << 4u << 8u << 0u << 8u << 1;
        QTest::newRow("dedazir2") << int(RVFamilyDedazir2) << 4u << 8u << 0u << 8u << 1;
        QTest::newRow("vesk") << int(RVFamilyVesk) << 0u << 0u << 0u << 0u << 4;
        QTest::newRow("palto") << int(RVFamilyPalto) << 0u << 0u << 0u << 0u << 4;
        QTest::newRow("any") << int(RVFamilyAny) << 0u << 0u << 0u << 0u << 4;
        QTest::newRow("unknown, silently") << int(RVFamilyUnknown) << 0u << 0u << 0u << 0u << 0;
    }

    void countsPerFamily()
    {
        QFETCH(int, family);
        QFETCH(uint, channels);
        QFETCH(uint, inputs);
        QFETCH(uint, prepros);
        QFETCH(uint, bands);
        QFETCH(int, missing);

        // One expectation covers one message, so a row with four missing records queues four.
        for (int i = 0; i < missing; ++i)
            QTest::ignoreMessage(QtInfoMsg, kNoRecordMessage);
        // The rows share this counter, so it starts again from zero for each.
        g_messages = 0;
        // The call returns the handler in place so far, which countingHandler calls; no message
        // may be logged before that pointer is stored.
        g_previousHandler = qInstallMessageHandler(countingHandler);
        const auto deviceFamily = static_cast<RVDeviceFamily>(family);
        const uint channelCount = RVChannelNumberForFamily(deviceFamily);
        const uint inputCount = RVInputNumberForFamily(deviceFamily);
        const uint preprocCount = RVPreprocNumberForFamily(deviceFamily);
        const uint bandCount = RVEQBandNumberForFamily(deviceFamily);
        // The results wait in variables until the old handler is back, because a failing QCOMPARE
        // returns at once and would leave the counting handler installed.
        qInstallMessageHandler(g_previousHandler);

        QCOMPARE(channelCount, channels);
        QCOMPARE(inputCount, inputs);
        QCOMPARE(preprocCount, prepros);
        QCOMPARE(bandCount, bands);
        // The ignored messages prove that enough arrived; the count also rules out extra ones,
        // above all for the unknown family, where none is expected.
        QCOMPARE(g_messages, missing);
        // This look-up comes after the handler is restored, so a message from it does not enter
        // g_messages.
        QCOMPARE(countOfContainerNamed(RVPPOutputEQs, RVProxyTypeEQBank, deviceFamily),
            family == RVFamilyTarvo || family == RVFamilyDedazir2 ? 4u : 0u);
    }

    // Each row gives the long name and then the short one. Id 0 yields null for channels and
    // bands, while preprocs and inputs still format it, as in "Pr.0" and "In.@".
    void singleNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortName");

        const int zrq = RVFamilyZrq;
        const int tarvo = RVFamilyTarvo;
        const int dedazir2 = RVFamilyDedazir2;
        const int vesk = RVFamilyVesk;
        const int channel = RVProxyTypeChannel;
        const int input = RVProxyTypeInput;
        const int preproc = RVProxyTypePreproc;
        const int band = RVProxyTypeEQBand;
        const QString null;

        QTest::newRow("zrq channel 1") << channel << 1 << zrq << "CH_ZRQ_1"
                                       << "CH_ZRQ_1";
        QTest::newRow("zrq channel 3") << channel << 3 << zrq << "CH_ZRQ_3"
                                       << "CH_ZRQ_3";
        // Zrq has 3 channels, so id 4 leaves the special names and takes the numbered form that
        // tarvo and vesk use.
        QTest::newRow("zrq channel past the count") << channel << 4 << zrq << "Ch.4"
                                                    << "4";
        QTest::newRow("channel 0") << channel << 0 << zrq << null << null;
        QTest::newRow("tarvo channel") << channel << 2 << tarvo << "Ch.2"
                                       << "2";
        QTest::newRow("vesk channel") << channel << 7 << vesk << "Ch.7"
                                      << "7";
        // A type without names of its own is treated as a channel, so Dynamic 2 becomes "Ch.2".
        QTest::newRow("other types name channels")
            << int(RVProxyTypeDynamic) << 2 << tarvo << "Ch.2"
            << "2";
        QTest::newRow("zrq preproc 1") << preproc << 1 << zrq << "L"
                                       << "L";
        QTest::newRow("zrq preproc 2") << preproc << 2 << zrq << "R"
                                       << "R";
        QTest::newRow("zrq preproc 3") << preproc << 3 << zrq << "Pr.3"
                                       << "3";
        QTest::newRow("preproc 0") << preproc << 0 << zrq << "Pr.0"
                                   << "0";
        QTest::newRow("tarvo preproc") << preproc << 1 << tarvo << "Pr.1"
                                       << "1";
        // For zrq inputs the general long-name call already gives the short form; the full "Analog
        // L" comes from RVNameForZRQInputID.
        QTest::newRow("zrq input: the short form") << input << 1 << zrq << "Ana.L"
                                                   << "Ana.L";
        QTest::newRow("zrq input 4") << input << 4 << zrq << "AES R"
                                     << "AES R";
        QTest::newRow("zrq input 6") << input << 6 << zrq << "Dig.R"
                                     << "Dig.R";
        QTest::newRow("zrq input 7") << input << 7 << zrq << "7"
                                     << "7";
        // Letters count from the character before A: id 1 gives A, id 8 gives H, and id 0 lands on
        // "@".
        QTest::newRow("tarvo input lettered") << input << 1 << tarvo << "In.A"
                                              << "A";
        QTest::newRow("dedazir2 input lettered") << input << 8 << dedazir2 << "In.H"
                                                 << "H";
        QTest::newRow("input 0 lettered") << input << 0 << tarvo << "In.@"
                                          << "@";
        QTest::newRow("vesk input numbered") << input << 3 << vesk << "In.3"
                                             << "3";
        QTest::newRow("band") << band << 5 << zrq << "Band 5"
                              << "5";
        QTest::newRow("band 0") << band << 0 << tarvo << null << null;
    }

    void singleNames()
    {
        QFETCH(int, type);
        QFETCH(int, id);
        QFETCH(int, family);
        QFETCH(QString, name);
        QFETCH(QString, shortName);

        const auto proxyType = static_cast<RVProxyType>(type);
        const auto deviceFamily = static_cast<RVDeviceFamily>(family);
        const QString longResult = RVNameForChildID(id, proxyType, deviceFamily);
        const QString shortResult = RVShortNameForChildID(id, proxyType, deviceFamily);
        QCOMPARE(longResult, name);
        // QCOMPARE takes a null and an empty QString as equal, so whether the result is null needs
        // its own check.
        QCOMPARE(longResult.isNull(), name.isNull());
        QCOMPARE(shortResult, shortName);
        QCOMPARE(shortResult.isNull(), shortName.isNull());
    }

    void zrqInputForms()
    {
        const QStringList longNames
            = {"Analog L", "Analog R", "AES/EBU L", "AES/EBU R", "Digital L", "Digital R"};
        const QStringList shortNames = {"Ana.L", "Ana.R", "AES L", "AES R", "Dig.L", "Dig.R"};
        // Ids start at 1 and the lists at 0, hence id - 1. Left and right alternate, so odd ids
        // are L and even ids R.
        for (int id = 1; id <= 6; ++id) {
            QCOMPARE(RVNameForZRQInputID(id), longNames.at(id - 1));
            QCOMPARE(RVShortNameForZRQInputID(id), shortNames.at(id - 1));
            QCOMPARE(RVShorterNameForZRQInputID(id), id % 2 ? QStringLiteral("L") : "R");
            QCOMPARE(RVShorterNameForInputID(id, RVFamilyZrq), RVShorterNameForZRQInputID(id));
        }
        // Outside 1 to 6 the long and short forms fall back to the bare number.
        QCOMPARE(RVNameForZRQInputID(9), QStringLiteral("9"));
        QCOMPARE(RVShortNameForZRQInputID(0), QStringLiteral("0"));
        // The shortest form has no such fallback and goes by parity alone: 0 is even and gives R,
        // 7 is odd and gives L.
        QCOMPARE(RVShorterNameForZRQInputID(0), QStringLiteral("R"));
        QCOMPARE(RVShorterNameForZRQInputID(7), QStringLiteral("L"));
        // Through the family call, tarvo letters its inputs, so 2 becomes B, and vesk numbers
        // them.
        QCOMPARE(RVShorterNameForInputID(2, RVFamilyTarvo), QStringLiteral("B"));
        QCOMPARE(RVShorterNameForInputID(2, RVFamilyVesk), QStringLiteral("2"));
    }

    // Bit 0 is channel 1, bit 1 the sub and bit 2 channel 3. Mask 0 gives null; mask 8 holds no
    // zrq channel and gives an empty string that is not null.
    void zrqChannelMasks_data()
    {
        QTest::addColumn<uint>("mask");
        QTest::addColumn<QString>("shortForm");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("texts");

        QTest::newRow("0") << 0u << QString() << QString() << QString();
        QTest::newRow("1") << 1u << "Mn.L"
                           << "CH_ZRQ_1"
                           << "Main Left";
        QTest::newRow("2") << 2u << "Sub"
                           << "CH_ZRQ_2"
                           << "Sub";
        QTest::newRow("3") << 3u << "Mn.L & Sub"
                           << "CH_ZRQ_1 & CH_ZRQ_2"
                           << "Main Left & Sub";
        QTest::newRow("4") << 4u << "Mn.R"
                           << "CH_ZRQ_3"
                           << "Main Right";
        QTest::newRow("5") << 5u << "Mn.L & R"
                           << "CH_ZRQ_1+3"
                           << "Main Left & Right";
        // The sub is named last although its bit is lower than that of channel 3, so the text does
        // not follow bit order.
        QTest::newRow("6") << 6u << "Mn.R & Sub"
                           << "CH_ZRQ_3 & CH_ZRQ_2"
                           << "Main Right & Sub";
        QTest::newRow("7") << 7u << "Mn.L & R, Sub"
                           << "CH_ZRQ_1+3, CH_ZRQ_2"
                           << "Main Left & Right, Sub";
        QTest::newRow("8") << 8u << ""
                           << ""
                           << "";
        // 0x0D is binary 1101. Bit 3 lies past the three channels and is dropped, which leaves 5,
        // left and right.
        QTest::newRow("other bits ignored") << 0x0Du << "Mn.L & R"
                                            << "CH_ZRQ_1+3"
                                            << "Main Left & Right";
    }

    void zrqChannelMasks()
    {
        QFETCH(uint, mask);
        QFETCH(QString, shortForm);
        QFETCH(QString, keys);
        QFETCH(QString, texts);

        const QString result = RVNameForChannelMask(mask, RVFamilyZrq, false);
        QCOMPARE(result, shortForm);
        QCOMPARE(result.isNull(), shortForm.isNull());
        // This must run before the table exists, since it expects the bare keys; the same call
        // after the registration gives the texts.
        QCOMPARE(RVNameForChannelMask(mask, RVFamilyZrq, true), keys);
        LocalizableTable table;
        QCOMPARE(RVNameForChannelMask(mask, RVFamilyZrq, true), texts);
    }

    // Set bits are listed in rising order, with commas and a final "&". Mask 11 is 8 + 2 + 1 and
    // gives "1, 2 & 4"; the long form puts "Ch." before the first number only.
    void fourChannelMasks_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<uint>("mask");
        QTest::addColumn<bool>("isLong");
        QTest::addColumn<QString>("name");

        const int tarvo = RVFamilyTarvo;
        QTest::newRow("0") << tarvo << 0u << true << QString();
        QTest::newRow("one, long") << tarvo << 2u << true << "Ch.2";
        QTest::newRow("one, short") << tarvo << 2u << false << "2";
        QTest::newRow("11 short") << tarvo << 11u << false << "1, 2 & 4";
        QTest::newRow("11 long") << tarvo << 11u << true << "Ch.1, 2 & 4";
        QTest::newRow("7") << tarvo << 7u << false << "1, 2 & 3";
        QTest::newRow("5") << tarvo << 5u << true << "Ch.1 & 3";
        QTest::newRow("12") << tarvo << 12u << false << "3 & 4";
        QTest::newRow("all four") << tarvo << 15u << false << "ALL_CH";
        // Bit 4 lies past the four channels and is ignored, so the mask still counts as all of
        // them.
        QTest::newRow("all four and more") << tarvo << 0x1Fu << true << "ALL_CH";
        // Bits 4 and 5 name no channel here, so nothing is listed, yet the result is not null as
        // it is for mask 0.
        QTest::newRow("only bits past the count") << tarvo << 0x30u << false << "";
        QTest::newRow("dedazir2 all") << int(RVFamilyDedazir2) << 15u << true << "ALL_CH";
        QTest::newRow("dedazir2 14") << int(RVFamilyDedazir2) << 14u << false << "2, 3 & 4";
        // A family without channels lists every set bit and has no "all".
        QTest::newRow("vesk") << int(RVFamilyVesk) << 0x23u << false << "1, 2 & 6";
        QTest::newRow("vesk one") << int(RVFamilyVesk) << 1u << true << "Ch.1";
    }

    void fourChannelMasks()
    {
        QFETCH(int, family);
        QFETCH(uint, mask);
        QFETCH(bool, isLong);
        QFETCH(QString, name);

        // The vesk rows have no channel record, and a single look-up per call is expected to log
        // that.
        if (family == RVFamilyVesk)
            QTest::ignoreMessage(QtInfoMsg, kNoRecordMessage);
        const QString result
            = RVNameForChannelMask(mask, static_cast<RVDeviceFamily>(family), isLong);
        QCOMPARE(result, name);
        QCOMPARE(result.isNull(), name.isNull());
    }

    // Both the channel call and the general child-mask call must reach the registered text,
    // whichever form is asked for.
    void allChannelsIsLocalised()
    {
        LocalizableTable table;
        QCOMPARE(RVNameForChannelMask(15, RVFamilyTarvo, false), QStringLiteral("All Channels"));
        QCOMPARE(RVNameForChildMask(15, RVProxyTypeChannel, RVFamilyTarvo, true),
            QStringLiteral("All Channels"));
    }

    void countedKindMasks_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<uint>("mask");
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("isLong");
        QTest::addColumn<QString>("name");

        const int input = RVProxyTypeInput;
        const int preproc = RVProxyTypePreproc;
        const int band = RVProxyTypeEQBand;
        QTest::newRow("input 0") << input << 0u << int(RVFamilyZrq) << true << "";
        // 0x15 is binary 10101, inputs 1, 3 and 5. The long form still uses the short zrq input
        // names.
        QTest::newRow("zrq inputs")
            << input << 0x15u << int(RVFamilyZrq) << true << "Ana.L, AES L & Dig.L";
        // Unlike four channels, a full set of inputs is spelled out and has no text for all.
        QTest::newRow("zrq all inputs, no all text") << input << 0x3Fu << int(RVFamilyZrq) << false
                                                     << "Ana.L, Ana.R, AES L, AES R, Dig.L & Dig.R";
        // Bits 6 and 7 would be inputs 7 and 8, past the six of zrq.
        QTest::newRow("zrq inputs past the count")
            << input << 0xC0u << int(RVFamilyZrq) << true << "";
        QTest::newRow("tarvo inputs long")
            << input << 0x81u << int(RVFamilyTarvo) << true << "In.A & H";
        QTest::newRow("tarvo inputs short")
            << input << 0x83u << int(RVFamilyTarvo) << false << "A, B & H";
        QTest::newRow("zrq preprocs") << preproc << 3u << int(RVFamilyZrq) << true << "L & R";
        QTest::newRow("zrq preproc 2") << preproc << 2u << int(RVFamilyZrq) << false << "R";
        QTest::newRow("zrq preproc past the count")
            << preproc << 4u << int(RVFamilyZrq) << true << "";
        // 0x85 is 128 + 4 + 1, bands 8, 3 and 1, and "Band" appears once in front.
        QTest::newRow("bands long") << band << 0x85u << int(RVFamilyZrq) << true << "Band 1, 3 & 8";
        QTest::newRow("bands short") << band << 0x06u << int(RVFamilyDedazir2) << false << "2 & 3";
        QTest::newRow("band past the count") << band << 0x100u << int(RVFamilyTarvo) << true << "";
    }

    void countedKindMasks()
    {
        QFETCH(int, type);
        QFETCH(uint, mask);
        QFETCH(int, family);
        QFETCH(bool, isLong);
        QFETCH(QString, name);

        const QString result = RVNameForChildMask(
            mask, static_cast<RVProxyType>(type), static_cast<RVDeviceFamily>(family), isLong);
        QCOMPARE(result, name);
        // These kinds give an empty string even for mask 0, where the channel names give null.
        QVERIFY(!result.isNull());
    }

    void countedKindWithoutCount()
    {
        QTest::ignoreMessage(QtInfoMsg, kNoRecordMessage);
        QCOMPARE(RVNameForPreprocMask(3, RVFamilyTarvo, true), QStringLiteral(""));
        // The count is looked up even when the mask is 0, so the message is expected here as well.
        QTest::ignoreMessage(QtInfoMsg, kNoRecordMessage);
        QCOMPARE(RVNameForInputMask(0, RVFamilyVesk, true), QStringLiteral(""));
    }

    // An empty list gives null. A single id gets its long name even when the short form is asked
    // for, so {3} is "Ch.3" and not "3". Longer lists read like the mask of their ids, which makes
    // their order irrelevant: {4, 1} gives "1 & 4".
    void idLists()
    {
        QVERIFY(RVNameForChannelIDs({}, RVFamilyTarvo, true).isNull());
        QVERIFY(RVNameForPreprocIDs({}, RVFamilyZrq, true).isNull());
        QCOMPARE(RVNameForChannelIDs({3}, RVFamilyTarvo, false), QStringLiteral("Ch.3"));
        QCOMPARE(RVNameForPreprocIDs({3}, RVFamilyZrq, false), QStringLiteral("Pr.3"));
        QCOMPARE(RVNameForChannelIDs({4, 1}, RVFamilyTarvo, false), QStringLiteral("1 & 4"));
        QCOMPARE(RVNameForChannelIDs({1, 2, 3, 4}, RVFamilyTarvo, true), QStringLiteral("ALL_CH"));
        QCOMPARE(RVNameForChannelIDs({1, 3}, RVFamilyZrq, false), QStringLiteral("Mn.L & R"));
        QCOMPARE(RVNameForPreprocIDs({2, 1}, RVFamilyZrq, true), QStringLiteral("L & R"));
    }

    // Labels are tried in the order family, short if asked for, then plain. When none fits, the
    // key itself is returned and reported as not found.
    void globalKeyTries_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("isShort");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");

        QTest::newRow("family label")
            << "digitalMuxStatus_1" << int(RVFamilyZrq) << false << "USB" << true;
        // The short form is asked for, but a label for the family wins over it.
        QTest::newRow("family label before the short one")
            << "digitalMuxStatus_1" << int(RVFamilyDedazir2) << true << "AES/EBU" << true;
        QTest::newRow("no label for the family")
            << "digitalMuxStatus_1" << int(RVFamilyTarvo) << true << "digitalMuxStatus_1" << false;
        QTest::newRow("any tries no family")
            << "digitalMuxStatus_1" << int(RVFamilyAny) << false << "digitalMuxStatus_1" << false;
        QTest::newRow("dotted family label")
            << "channels.inpatch" << int(RVFamilyZrq) << true << "Input Patch" << true;
        QTest::newRow("short label")
            << "outVoltage" << int(RVFamilyZrq) << true << "Out Voltage" << true;
        QTest::newRow("plain label")
            << "outVoltage" << int(RVFamilyZrq) << false << "Output Voltage" << true;
        QTest::newRow("short label without a family")
            << "outVoltage" << int(RVFamilyUnknown) << true << "Out Voltage" << true;
        // This key has no short label, so the plain one is used and still counts as found.
        QTest::newRow("plain label when no short one")
            << "ampTemp" << int(RVFamilyTarvo) << true << "Amplifier Temperature" << true;
        QTest::newRow("no label") << "noSuchKey" << int(RVFamilyZrq) << true << "noSuchKey"
                                  << false;
    }

    void globalKeyTries()
    {
        QFETCH(QString, key);
        QFETCH(int, family);
        QFETCH(bool, isShort);
        QFETCH(QString, name);
        QFETCH(bool, found);

        // Starting from the opposite of the expected value makes the test fail if the call never
        // writes the flag.
        bool wasFound = !found;
        QCOMPARE(
            RVNameFromParamGlobalKey(key, static_cast<RVDeviceFamily>(family), isShort, &wasFound),
            name);
        QCOMPARE(wasFound, found);
        // The flag is optional; passing null must give the same name.
        QCOMPARE(
            RVNameFromParamGlobalKey(key, static_cast<RVDeviceFamily>(family), isShort, nullptr),
            name);
    }

    // Id 0 and mask 0 add no suffix. Otherwise the channel text follows the name after a space,
    // and the calls that take a key turn it into its label first.
    void parameterWithChannels()
    {
        QCOMPARE(
            RVNameFromParamNameAndChannelId(QStringLiteral("Gain"), 0), QStringLiteral("Gain"));
        QCOMPARE(RVNameFromParamNameAndChannelId(QStringLiteral("Gain"), 2),
            QStringLiteral("Gain Ch.2"));
        QCOMPARE(
            RVNameFromParamNameAndChannelMask(QStringLiteral("Gain"), 0), QStringLiteral("Gain"));
        QCOMPARE(RVNameFromParamNameAndChannelMask(QStringLiteral("Gain"), 5),
            QStringLiteral("Gain Ch.1 & 3"));
        QCOMPARE(RVNameFromParamKeyAndChannelId(QStringLiteral("outVoltage"), 4),
            QStringLiteral("Output Voltage Ch.4"));
        // Mask 15 covers four channels, so the suffix is the text for all of them, here the bare
        // key because no table is registered.
        QCOMPARE(RVNameForParamKeyAndChannelMask(QStringLiteral("outVoltage"), 15),
            QStringLiteral("Output Voltage ALL_CH"));
        QCOMPARE(RVNameForParamKeyAndChannelMask(QStringLiteral("noSuchKey"), 0),
            QStringLiteral("noSuchKey"));
        // Placeholders in a name are not filled again.
        QCOMPARE(RVNameFromParamNameAndChannelId(QStringLiteral("%1%2"), 1),
            QStringLiteral("%1%2 Ch.1"));
    }
};

// This main creates no application object, so the tests here must not depend on one or on its
// event loop.
QTEST_APPLESS_MAIN(TestRVProxyNames)
#include "tst_rvproxynames.moc"

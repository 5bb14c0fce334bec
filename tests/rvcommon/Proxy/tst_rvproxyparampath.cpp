/*
 * Tests RVProxyParamPath, a list of named components with an optional id each, from text parsing
 * through editing, comparison and hashing to naming and use from QML. QtTest calls the private
 * slots in turn, and a slot ending in _data supplies the rows for the slot of the same name. The
 * channel names that several tests expect are registered before the first test and removed after
 * the last. Ids are plain numbers or, in mask paths, bit sets in which bit n-1 stands for id n, so
 * mask 6 means ids 2 and 3. Copies share their data and cached texts until one is written, and the
 * later tests observe this by comparing addresses of cached strings.
 */
#include "Corvan.h"
#include "RVIDUtils.h"
#include "RVProxyNames.h"
#include "RVProxyParamPath.h"

#include <QElapsedTimer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace RVProxyParamConstants;
using namespace RVFamilyUtils;

namespace {

const QString kLocalizableName = QStringLiteral("RVLocalizable");
// The literal "Sub" in the expected names, such as "Gain Sub", comes from the entry for channel 2,
// so a change of these texts must be carried over to localizedNames_data,
// localizedNameOfSeveralPaths and gadgetReadsFromQml.
const CorvanConstants::LocalizedTable kLocalizable = {
    {QStringLiteral("CTXT"), "RVLocalizable"},
    {QStringLiteral("CH_ZRQ_1"), "Main Left"},
    {QStringLiteral("CH_ZRQ_2"), "Sub"},
    {QStringLiteral("CH_ZRQ_3"), "Main Right"},
};

// Registers the channel names for the test's life.
class LocalizableTable
{
public:
    // The address handed over belongs to a namespace-scope constant, so it stays valid for as long
    // as the registration lasts.
    LocalizableTable() { Corvan::addQLocalTable(kLocalizableName, &kLocalizable); }
    ~LocalizableTable() { Corvan::g_qLocalizedTables.remove(kLocalizableName); }
    // A copy would remove the shared entry in its destructor while the first object still counts
    // on it.
    LocalizableTable(const LocalizableTable&) = delete;
    LocalizableTable& operator=(const LocalizableTable&) = delete;
};

// "name:id" per component, joined by ",".
QString componentsText(const RVProxyParamPath& path)
{
    // The ids are printed raw, so this also shows what the path's own text leaves out:
    // "channels.-1.gain" gives "6:-1,89:0" here but "channels.gain" from getStringValue.
    QStringList parts;
    for (int index = 0; index < path.count(); ++index)
        parts << QStringLiteral("%1:%2").arg(path.at(index).name).arg(path.at(index).idForNext);
    return parts.join(QLatin1Char(','));
}

QStringList texts(const QVector<RVProxyParamPath>& paths)
{
    // Keeps the order of the paths, so a comparison with a list also checks the order of
    // expansion.
    QStringList result;
    for (const RVProxyParamPath& path : paths)
        result << path.getStringValue();
    return result;
}

// Parses Latin-1 text through the one-argument constructor, which also recognises the "mask:"
// prefix and "all".
RVProxyParamPath P(const char* text)
{
    return RVProxyParamPath(QString::fromLatin1(text));
}

// `count` keys joined by ".", each one component.
QString gainKeys(int count)
{
    // The repeated text ends in a dot, which is cut off again: gainKeys(3) gives "gain.gain.gain".
    // The row for a trailing dot adds it back on purpose.
    QString text = QStringLiteral("gain.").repeated(count);
    text.chop(1);
    return text;
}

// Anchored at the start but open at the end, so whatever the warning prints after the colon does
// not matter.
const QRegularExpression kRefusal(
    QStringLiteral("^RVProxyParamPath, append: invalid path: more than 64 components: "));

// Drops every message while it lives: timed parses warn on every run.
class MessagesDropped
{
public:
    // The handler is process-wide, so the one found here is kept and put back by the destructor,
    // also when a failed check returns early from the test. While this object lives, messages do
    // not reach QtTest either, so QTest::ignoreMessage cannot be combined with it.
    MessagesDropped() : m_previous(qInstallMessageHandler(drop)) { }
    ~MessagesDropped() { qInstallMessageHandler(m_previous); }
    // With a copy, two destructors would each reinstall the handler, the later one possibly over a
    // handler installed in between.
    MessagesDropped(const MessagesDropped&) = delete;
    MessagesDropped& operator=(const MessagesDropped&) = delete;

private:
    static void drop(QtMsgType, const QMessageLogContext&, const QString&) { }
    QtMessageHandler m_previous;
};

// Best of several runs of a batch of parses of text, in nanoseconds: the best run is the one
// least disturbed by the rest of a loaded machine.
qint64 bestParseTime(const QString& text)
{
    // Seven runs of 50 parses make 350 parses for one text, and as many warnings when the text is
    // refused. The result is the time of a batch of 50, not of a single parse.
    constexpr int kRuns = 7;
    constexpr int kParsesPerRun = 50;
    qint64 best = std::numeric_limits<qint64>::max();
    int components = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Adding up the counts uses the parsed paths, so the compiler has no ground to drop the
        // work being timed. Construction and destruction of each temporary path both fall inside
        // the measured time.
        for (int i = 0; i < kParsesPerRun; ++i)
            components += RVProxyParamPath(text).count();
        best = std::min(best, timer.nsecsElapsed());
    }
    // A refused text still counts one component, so its sum is 350 and the time is returned. Zero
    // comes back only if no parse yielded a component.
    return components > 0 ? best : 0;
}

} // namespace

// QtTest finds the tests through the meta-object, so a new test must be declared under private
// slots, and its data function must carry the same name plus _data. The data function runs just
// before its test, after initTestCase, and may therefore use the registered channel names.
class TestRVProxyParamPath : public QObject
{
    Q_OBJECT

private slots:
    // The table is held by pointer so that registration starts and ends at these two slots rather
    // than with the construction and destruction of the test object.
    void initTestCase() { m_table.reset(new LocalizableTable); }
    void cleanupTestCase() { m_table.reset(); }
    void parsesTextForms_data();
    void parsesTextForms();
    void sqlColumnOfMaskPathDoesNotReadBackAsMask();
    void creatorsBuildPathsFromArgumentLists();
    void textsPastTheComponentLimitAreRefused_data();
    void textsPastTheComponentLimitAreRefused();
    void appendingTextKeepsToTheLimit();
    void refusingAHugeTextCostsAboutAsLittleAsASmallOne();
    void parseTimeAtMostTriplesWhenTheTextDoubles();
    void expandsAVeryLongMaskPath();
    void expandsMasksInAscendingOrderFirstMaskSlowest();
    void compareIgnoresLastIdAndLooksAtSecondNameFirst_data();
    void compareIgnoresLastIdAndLooksAtSecondNameFirst();
    void hashStopsAtFirstComponentWithoutId();
    void pathsWithFamiliesOrderStrictly();
    void convertsBetweenMasksAndIds_data();
    void convertsBetweenMasksAndIds();
    void appendHarmonisesMaskFlags_data();
    void appendHarmonisesMaskFlags();
    void stepsIdsWithinBounds_data();
    void stepsIdsWithinBounds();
    void changingOperationsOutsideThePathDoNothing();
    void childlessAndChildIDs();
    void componentLookups();
    void relativeAndPartialPaths();
    void catalogueLookupsThroughPaths();
    void flagsFollowTheLastName();
    void localizedNames_data();
    void localizedNames();
    void localizedNameOfSeveralPaths();
    void localizedDescriptions_data();
    void localizedDescriptions();
    void textOutputs();
    void copySharesUntilWritten();
    void readingACopyDoesNotDetachIt();
    void copiesReadOnSeveralThreadsAtOnce();
    void gadgetReadsFromQml();

private:
    // Channel names of the Zrq family for every test.
    std::unique_ptr<LocalizableTable> m_table;
};

// One row per text form. The values of a row must follow the order and the exact types of the
// columns, which is why enum values are cast to int and the hashes are written as unsigned
// numbers.
void TestRVProxyParamPath::parsesTextForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("components");
    QTest::addColumn<bool>("masks");
    QTest::addColumn<QString>("stringValue");
    QTest::addColumn<QString>("sqlColumn");
    QTest::addColumn<QString>("infoTable");
    QTest::addColumn<uint>("hash");
    QTest::addColumn<int>("lastParam");
    QTest::addColumn<int>("lastID");
    QTest::addColumn<int>("container");
    // Rows whose text form drops an id do not read back as the same path.

    const QString unknown = QString::number(RVPPUnknown);
    QTest::newRow("empty") << ""
                           << "" << false << ""
                           << "[]"
                           << "" << 0u << int(RVPPUnknown) << 0 << int(RVPPUnknown);
    QTest::newRow("mask prefix alone") << "mask:"
                                       << "" << true << "mask:"
                                       << "[mask:]"
                                       << "" << 0u << int(RVPPUnknown) << 0 << int(RVPPUnknown);
    QTest::newRow("container alone")
        << "channels"
        << "6:0" << false << "channels"
        << "[channels]"
        << "channels" << 6u << int(RVPPChannels) << 0 << int(RVPPUnknown);
    // The hash combines the name with the bit of its id, moved up by eight: id 2 has bit value 2,
    // so 6 ^ (2 << 8) is 518, and 518 ^ 89 for the gain is 607.
    QTest::newRow("plain") << "channels.2.gain"
                           << "6:2,89:0" << false << "channels.2.gain"
                           << "[channels.2.gain]"
                           << "channels.gain" << 607u << int(RVPPGain) << 2 << int(RVPPChannels);
    // A path that ends at a child has no parameter, so the last name is reported as unknown, while
    // the id and the container come from the last component itself.
    QTest::newRow("ends at a child")
        << "channels.2"
        << "6:2" << false << "channels.2"
        << "[channels.2]"
        << "channels" << 518u << int(RVPPUnknown) << 2 << int(RVPPChannels);
    // The text after a container is taken as its id even if it is no number. It becomes 0, and the
    // following key is still read as a key.
    QTest::newRow("id not a number")
        << "channels.x.gain"
        << "6:0,89:0" << false << "channels.gain"
        << "[channels.gain]"
        << "channels.gain" << 6u << int(RVPPGain) << 0 << int(RVPPChannels);
    QTest::newRow("empty id") << "channels..gain"
                              << "6:0,89:0" << false << "channels.gain"
                              << "[channels.gain]"
                              << "channels.gain" << 6u << int(RVPPGain) << 0 << int(RVPPChannels);
    // The -1 stays in the component and is reported as the last id, yet text and hash treat it
    // like no id: the hash is 6, as in the rows with id 0.
    QTest::newRow("negative id") << "channels.-1.gain"
                                 << "6:-1,89:0" << false << "channels.gain"
                                 << "[channels.gain]"
                                 << "channels.gain" << 6u << int(RVPPGain) << -1
                                 << int(RVPPChannels);
    // A parameter takes no id, so the "2" is looked up as a key of its own and gives an unknown
    // component.
    QTest::newRow("id after a parameter")
        << "gain.2"
        << "89:0," + unknown + ":0" << false << "gain.unknown"
        << "[gain.unknown]"
        << "gain.unknown" << 89u << int(RVPPUnknown) << 0 << int(RVPPGain);
    QTest::newRow("keys are case-sensitive")
        << "Channels" << unknown + ":0" << false << "unknown"
        << "[unknown]"
        << "unknown" << 65535u << int(RVPPUnknown) << 0 << int(RVPPUnknown);
    // The three rows with a trailing dot show that the empty rest adds no component, whatever kind
    // of component stands before it.
    QTest::newRow("trailing dot after an id")
        << "channels.2."
        << "6:2" << false << "channels.2"
        << "[channels.2]"
        << "channels" << 518u << int(RVPPUnknown) << 2 << int(RVPPChannels);
    QTest::newRow("trailing dot after a parameter")
        << "gain."
        << "89:0" << false << "gain"
        << "[gain]"
        << "gain" << 89u << int(RVPPGain) << 0 << int(RVPPUnknown);
    QTest::newRow("trailing dot after a container")
        << "channels."
        << "6:0" << false << "channels"
        << "[channels]"
        << "channels" << 6u << int(RVPPChannels) << 0 << int(RVPPUnknown);
    // "all" stands for 255, the bits of ids 1 to 8, and turns the whole path into a mask path. The
    // hash still takes 255 as an id number: 31 fits bit 30, from (255 - 1) mod 32, rotated by
    // eight to bit 6, as 64 ^ 6 ^ 89 is 31.
    QTest::newRow("all") << "channels.all.gain"
                         << "6:255,89:0" << true << "mask:channels.255.gain"
                         << "[mask:channels.255.gain]"
                         << "channels.gain" << 31u << int(RVPPGain) << 255 << int(RVPPChannels);
    // The 3 is not converted when "all" switches the path to masks. It now reads as the bits of
    // ids 1 and 2, where setIdsAreMasks would have turned id 3 into 4.
    QTest::newRow("all keeps earlier ids")
        << "channels.3.bands.all"
        << "6:3,152:255" << true << "mask:channels.3.bands.255"
        << "[mask:channels.3.bands.255]"
        << "channels.bands" << 1246u << int(RVPPUnknown) << 255 << int(RVPPBands);
    // The mask 5 is hashed like id 5, with bit value 16: 6 ^ (16 << 8) ^ 89 is 4191.
    QTest::newRow("mask") << "mask:channels.5.gain"
                          << "6:5,89:0" << true << "mask:channels.5.gain"
                          << "[mask:channels.5.gain]"
                          << "channels.gain" << 4191u << int(RVPPGain) << 5 << int(RVPPChannels);
    // The device is left out of the info-table text but kept as a component. Having no id, it also
    // ends the hash, so the name adds nothing to 65532.
    QTest::newRow("device") << "device.name"
                            << "65532:0,14:0" << false << "device.name"
                            << "[device.name]"
                            << "name" << 65532u << int(RVPPName) << 0 << int(RVPPDevice);
    // "eq" is followed directly by the next key, unlike "channels" or "bands". It has no id, so
    // the hash ends there: 518 ^ 93 is 603, and the band and the gain do not count.
    QTest::newRow("proxies take no id")
        << "channels.2.eq.bands.3.gain"
        << "6:2,93:0,152:3,89:0" << false << "channels.2.eq.bands.3.gain"
        << "[channels.2.eq.bands.3.gain]"
        << "channels.eq.bands.gain" << 603u << int(RVPPGain) << 3 << int(RVPPBands);
    QTest::newRow("proxy then number")
        << "eq.2"
        << "93:0," + unknown + ":0" << false << "eq.unknown"
        << "[eq.unknown]"
        << "eq.unknown" << 93u << int(RVPPUnknown) << 0 << int(RVPPEQ);
    QTest::newRow("compressor") << "channels.2.compressor.on"
                                << "6:2,107:0,153:0" << false << "channels.2.compressor.on"
                                << "[channels.2.compressor.on]"
                                << "channels.compressor.on" << (518u ^ 107u) << int(RVPPOn) << 0
                                << int(RVPPCompressor);
    // Id 3 has bit value 4, so the hash is 4 ^ (4 << 8) ^ 88, which is 1116.
    QTest::newRow("inputs") << "inputs.3.level"
                            << "4:3,88:0" << false << "inputs.3.level"
                            << "[inputs.3.level]"
                            << "inputs.level" << 1116u << int(RVPPLevel) << 3 << int(RVPPInputs);
}

// Checks one parsed text against every output form. The read-back depends on the dropped ids:
// "channels.gain" takes "gain" as the id text of the container, so one component is left where the
// parsed path had two.
void TestRVProxyParamPath::parsesTextForms()
{
    QFETCH(QString, text);
    QFETCH(QString, components);
    QFETCH(bool, masks);
    QFETCH(QString, stringValue);
    QFETCH(QString, sqlColumn);
    QFETCH(QString, infoTable);
    QFETCH(uint, hash);
    QFETCH(int, lastParam);
    QFETCH(int, lastID);
    QFETCH(int, container);

    const RVProxyParamPath path(text);
    QCOMPARE(componentsText(path), components);
    QCOMPARE(path.idsAreMasks(), masks);
    QCOMPARE(path.getStringValue(), stringValue);
    QCOMPARE(path.getDescription(), stringValue);
    QCOMPARE(path.getSQLColumnName(), sqlColumn);
    QCOMPARE(path.getStringInfoTable(), infoTable);
    QCOMPARE(path.hash(0), hash);
    // A seed other than 0 shows that qHash hands its seed on to the method.
    QCOMPARE(qHash(path, 0x5a5a0000u), path.hash(0x5a5a0000u));
    // No row expects these two start values, so a call that failed to write one of its outputs
    // would show up. The later call with null pointers must give the same name without writing
    // anything.
    int id = -99;
    RVProxyParamName containerName = RVPPProxyID;
    QCOMPARE(int(path.getLastParamIDAndName(&id, &containerName)), lastParam);
    QCOMPARE(id, lastID);
    QCOMPARE(int(containerName), container);
    QCOMPARE(int(path.getLastParamIDAndName(nullptr, nullptr)), lastParam);

    // The text form reads back as the same path unless it dropped an id that is not positive,
    // and the factories agree with the constructor.
    if (!stringValue.contains(QLatin1String("channels.gain")))
        QCOMPARE(RVProxyParamPath(path.getStringValue()), path);
    else
        QCOMPARE(RVProxyParamPath(path.getStringValue()).count(), 1);
    // The comparison uses the source text, not the path's own text, so it also holds for the rows
    // that do not survive reading back.
    QCOMPARE(RVProxyParamPath::RVPPathFromKeyPath(text), path);
    QCOMPARE(RVProxyParamPath::initWithStringValue(text), path);
}

// The column name is the path text in square brackets, and reading it back restores a plain path
// but not a mask path.
void TestRVProxyParamPath::sqlColumnOfMaskPathDoesNotReadBackAsMask()
{
    const RVProxyParamPath plain = P("channels.2.gain");
    QCOMPARE(RVProxyParamPath::initWithSQLColumnName(plain.getSQLColumnName()), plain);
    // One bracket is taken off at either end, independently of the other end: "a]" loses its only
    // bracket, and "[[a]]" keeps the inner pair.
    QCOMPARE(RVProxyParamPath::keyPathFromSQLColumnName("[a]"), QStringLiteral("a"));
    QCOMPARE(RVProxyParamPath::keyPathFromSQLColumnName("a]"), QStringLiteral("a"));
    QCOMPARE(RVProxyParamPath::keyPathFromSQLColumnName("[[a]]"), QStringLiteral("[a]"));

    const RVProxyParamPath mask = P("mask:channels.5.gain");
    // The prefix stays part of the text here, so the first key looked up is "mask:channels", which
    // is unknown.
    const RVProxyParamPath read = RVProxyParamPath::initWithSQLColumnName(mask.getSQLColumnName());
    QVERIFY(!read.idsAreMasks());
    QVERIFY(read != mask);
    QCOMPARE(read.getName(0), RVPPUnknown);

    // The explicit flag is taken as given and the prefix is not looked for.
    const RVProxyParamPath flagged = RVProxyParamPath::initWithKeyPath("channels.5.gain", true);
    QCOMPARE(flagged, mask);
    QCOMPARE(RVProxyParamPath("channels.5.gain", true), mask);
    QVERIFY(!RVProxyParamPath::initWithKeyPath("mask:channels.5.gain", false).idsAreMasks());
}

// The argument lists are variadic and end with -1; a list without it would be read past its end.
// Names and ids must alternate as the creator expects for each name.
void TestRVProxyParamPath::creatorsBuildPathsFromArgumentLists()
{
    QCOMPARE(RVProxyParamPath::RVPPathCreate(RVPPChannels, 2, RVPPGain, -1), P("channels.2.gain"));
    QCOMPARE(RVProxyParamPath::RVPPathCreate(RVPPDevice, RVPPName, -1), P("device.name"));
    // Here the -1 stands where the id of the channels would be. It ends the list, and the
    // component gets id 0, not -1.
    QCOMPARE(componentsText(RVProxyParamPath::RVPPathCreate(RVPPChannels, -1)), "6:0");
    QCOMPARE(RVProxyParamPath::RVPPathCreate(RVPPParent, RVPPGain, -1).getStringValue(),
        QStringLiteral("parent.gain"));
    QCOMPARE(RVProxyParamPath::initWithParams(RVPPInputs, 3, RVPPLevel, -1), P("inputs.3.level"));
    QCOMPARE(RVProxyParamPath::RVPPathCreate(-1), RVProxyParamPath());
    // In an argument list the EQ is followed by an id, here 0, although the text form has no place
    // for one. The device and the parent above are followed directly by the next name.
    QCOMPARE(RVProxyParamPath::RVPPathCreate(RVPPChannels, 2, RVPPEQ, 0, RVPPBands, 3, -1)
                 .getStringValue(),
        QStringLiteral("channels.2.eq.bands.3"));

    const RVProxyParamPath mask
        = RVProxyParamPath::RVPPathMaskCreate(RVPPChannels, 5, RVPPGain, -1);
    QVERIFY(mask.idsAreMasks());
    QCOMPARE(mask.getStringValue(), QStringLiteral("mask:channels.5.gain"));

    QCOMPARE(componentsText(RVProxyParamPath::initWithKey("gain")), "89:0");
    // A key is looked up whole and is not split at dots, so "channels.2" is as unknown as "x" and
    // both calls give equal paths.
    QCOMPARE(RVProxyParamPath::RVPPathFromKey("channels.2"), RVProxyParamPath::initWithKey("x"));

    // The two arrays run in parallel and the third argument is their length. A length of 0 gives
    // the empty path, whatever the arrays hold.
    const RVProxyParamName names[] = {RVPPChannels, RVPPGain};
    const int ids[] = {4, 0};
    QCOMPARE(RVProxyParamPath::initWithParamsAndIdForNexts(names, ids, 2), P("channels.4.gain"));
    QCOMPARE(RVProxyParamPath::initWithParamsAndIdForNexts(names, ids, 0), RVProxyParamPath());

    QVERIFY(RVProxyParamPath::EmptyPath.isEmpty());
    QCOMPARE(RVProxyParamPath::All, QStringLiteral("all"));
    QCOMPARE(RVProxyParamPath::MaskIndicator, QStringLiteral("mask:"));
}

// Rows on both sides of the limit of 64 components. An unknown last name marks a row whose text is
// refused, and the test relies on that to know when to expect the warning.
void TestRVProxyParamPath::textsPastTheComponentLimitAreRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("lastName");
    QTest::addColumn<bool>("masks");

    const int gain = RVPPGain;
    const int unknown = RVPPUnknown;
    QTest::newRow("64 components") << gainKeys(64) << 64 << gain << false;
    QTest::newRow("65 components") << gainKeys(65) << 1 << unknown << false;
    QTest::newRow("trailing dot") << gainKeys(64) + "." << 64 << gain << false;
    // Child ids belong to their component.
    QStringList withIDs;
    // The ids cycle through 1, 2 and 3. The joined text has 128 parts between its dots but 64
    // components.
    for (int i = 0; i < 64; ++i)
        withIDs << QStringLiteral("channels.%1").arg(i % 3 + 1);
    QTest::newRow("64 containers with ids")
        << withIDs.join('.') << 64 << int(RVPPChannels) << false;
    QTest::newRow("65 containers with ids")
        << withIDs.join('.') + ".channels.1" << 1 << unknown << false;
    // "channels.all" is a single component, so 63 more reach the limit exactly.
    QTest::newRow("all within the limit") << "channels.all." + gainKeys(63) << 64 << gain << true;
    // The "all" comes after the limit and is not applied: the refused path stays a plain one.
    QTest::newRow("all past the limit") << gainKeys(64) + ".channels.all" << 1 << unknown << false;
    // The prefix takes effect even though the rest is refused, so the path with the one unknown
    // component is still a mask path.
    QTest::newRow("mask prefix past the limit") << "mask:" + gainKeys(65) << 1 << unknown << true;
    QTest::newRow("200 000 components") << gainKeys(200000) << 1 << unknown << false;
}

void TestRVProxyParamPath::textsPastTheComponentLimitAreRefused()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(int, lastName);
    QFETCH(bool, masks);

    // The expectation must be set before the parse. QtTest reports a failure if the announced
    // message does not arrive, so this also checks that a refusal warns.
    if (lastName == RVPPUnknown)
        QTest::ignoreMessage(QtWarningMsg, kRefusal);
    const RVProxyParamPath path(text);
    // A refused text gives one unknown component, neither an empty path nor the first 64
    // components.
    QCOMPARE(path.count(), count);
    QCOMPARE(int(path.getLastName()), lastName);
    QCOMPARE(path.idsAreMasks(), masks);
    if (lastName == RVPPUnknown)
        QCOMPARE(path.getStringInfoTable(), QStringLiteral("unknown"));
}

void TestRVProxyParamPath::appendingTextKeepsToTheLimit()
{
    // The limit counts the components already there: 60 plus the four of the appended text make
    // 64, since "channels.2" is one component.
    RVProxyParamPath path(gainKeys(60));
    const RVProxyParamPath shared = path;
    path.append(QStringLiteral("channels.2.gain.gain.gain"));
    QCOMPARE(path.count(), 64);
    QCOMPARE(path.getIdForNext(60), 2);
    // The copy taken before the append keeps its 60 components.
    QCOMPARE(shared.count(), 60);

    QTest::ignoreMessage(QtWarningMsg, kRefusal);
    path.append(QStringLiteral("gain"));
    // The refused text is replaced by one unknown component, which is added after the 64. The
    // limit thus applies to the text being read, and a path may grow past it.
    QCOMPARE(path.count(), 65);
    QCOMPARE(path.getLastName(), RVPPUnknown);
    // The argument is a number of components, so 64 cuts off just the unknown one and shows that
    // the earlier components are untouched.
    QCOMPARE(path.getParamPathToComponentIndex(64).getStringValue(),
        gainKeys(60) + QStringLiteral(".channels.2.gain.gain.gain"));
}

// Refusing stops at the first component past the limit, whatever follows it.
void TestRVProxyParamPath::refusingAHugeTextCostsAboutAsLittleAsASmallOne()
{
    // Both texts lie far past the limit, so both measure a refusal. The second is 200 times as
    // long; if the whole text were read, the time would grow by about that factor and miss the
    // limit of 3.
    const QString small = gainKeys(1000);
    const QString huge = gainKeys(200000);
    const MessagesDropped dropped;
    const qint64 smallTime = bestParseTime(small);
    const qint64 hugeTime = bestParseTime(huge);
    QVERIFY2(hugeTime <= 3 * smallTime,
        qPrintable(QStringLiteral("%1 ns against %2 ns").arg(hugeTime).arg(smallTime)));
}

// Doubling the text doubles a linear time and quadruples a quadratic one, so a limit of 3 lies
// between the two with room for noise. These texts are all longer than 64 components, so it is the
// refusal that is timed.
void TestRVProxyParamPath::parseTimeAtMostTriplesWhenTheTextDoubles()
{
    const MessagesDropped dropped;
    qint64 previous = 0;
    for (const int count : {10000, 20000, 40000}) {
        const qint64 time = bestParseTime(gainKeys(count));
        // The first size has nothing to be compared with and just sets the base.
        if (previous > 0)
            QVERIFY2(time <= 3 * previous,
                qPrintable(QStringLiteral("%1 components: %2 ns against %3 ns")
                               .arg(count)
                               .arg(time)
                               .arg(previous)));
        previous = time;
    }
}

// Far past any real path: the expansion takes no stack per component.
void TestRVProxyParamPath::expandsAVeryLongMaskPath()
{
    constexpr int kCount = 200000;
    constexpr int kTwoIDs = kCount / 2;
    // An empty argument list still leaves the mask flag set, so the ids appended below are taken
    // as masks.
    RVProxyParamPath path = RVProxyParamPath::RVPPathMaskCreate(-1);
    // Appending by name and id is not held to the 64 components of a text. One component in the
    // middle gets mask 6, ids 2 and 3; the others get mask 1, id 1. The product of the choices is
    // therefore two paths.
    for (int i = 0; i < kCount; ++i)
        path.append(RVPPChannels, i == kTwoIDs ? 6 : 1);
    // A mask of 0 offers no id to choose, so the last component must come out with id 0 in both
    // paths.
    path.setLastIdForNext(0);

    const QVector<RVProxyParamPath> expanded = path.getParamPaths();
    QCOMPARE(expanded.size(), 2);
    for (int i = 0; i < expanded.size(); ++i) {
        QVERIFY(!expanded[i].idsAreMasks());
        QCOMPARE(expanded[i].count(), kCount);
        QCOMPARE(expanded[i].getIdForNext(0), 1);
        // Ascending order puts id 2 in the first path and id 3 in the second.
        QCOMPARE(expanded[i].getIdForNext(kTwoIDs), 2 + i);
        QCOMPARE(expanded[i].getIdForNext(kCount - 2), 1);
        QCOMPARE(expanded[i].getIdForNext(kCount - 1), 0);
    }
}

// Mask 3 holds ids 1 and 2 and mask 5 holds ids 1 and 3, giving four paths. They come as from
// nested loops, with the first component outermost.
void TestRVProxyParamPath::expandsMasksInAscendingOrderFirstMaskSlowest()
{
    QCOMPARE(texts(P("mask:channels.3.bands.5.gain").getParamPaths()),
        QStringList({"channels.1.bands.1.gain", "channels.1.bands.3.gain",
            "channels.2.bands.1.gain", "channels.2.bands.3.gain"}));

    // "all" is 255, eight bits, and so expands to ids 1 to 8.
    const QVector<RVProxyParamPath> all = P("channels.all.gain").getParamPaths();
    QCOMPARE(all.size(), 8);
    for (int index = 0; index < all.size(); ++index) {
        QVERIFY(!all[index].idsAreMasks());
        QCOMPARE(
            all[index], RVProxyParamPath::RVPPathCreate(RVPPChannels, index + 1, RVPPGain, -1));
    }

    // Components without a mask are passed over; a mask of 0 yields the path once.
    QCOMPARE(texts(P("mask:device.channels.6.eq.bands.0.gain").getParamPaths()),
        QStringList({"device.channels.2.eq.bands.gain", "device.channels.3.eq.bands.gain"}));

    // A plain path stands for itself.
    const RVProxyParamPath plain = P("channels.6.gain");
    QCOMPARE(plain.getParamPaths(), QVector<RVProxyParamPath>({plain}));

    QStringList seen;
    // The path for which the callback sets the flag is still delivered, and none after it. The
    // list therefore holds three of the eight paths.
    P("channels.all.gain").enumerate([&seen](const RVProxyParamPath& path, bool* stop) {
        seen << path.getStringValue();
        *stop = seen.size() == 3;
    });
    QCOMPARE(seen, QStringList({"channels.1.gain", "channels.2.gain", "channels.3.gain"}));

    seen.clear();
    // Stopping after the second path falls on the end of the inner mask. The stop must end the
    // outer choice as well, or "channels.2.bands.1.gain" would follow.
    P("mask:channels.3.bands.5.gain").enumerate([&seen](const RVProxyParamPath& path, bool* stop) {
        seen << path.getStringValue();
        *stop = seen.size() == 2;
    });
    QCOMPARE(seen, QStringList({"channels.1.bands.1.gain", "channels.1.bands.3.gain"}));

    seen.clear();
    plain.enumerate(
        [&seen](const RVProxyParamPath& path, bool*) { seen << path.getStringValue(); });
    QCOMPARE(seen, QStringList({"channels.6.gain"}));
}

// The expected values are exactly -1, 0 and 1, not just a sign.
void TestRVProxyParamPath::compareIgnoresLastIdAndLooksAtSecondNameFirst_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");

    QTest::newRow("empty first") << ""
                                 << "channels" << -1;
    QTest::newRow("empty second") << "channels"
                                  << "" << 1;
    QTest::newRow("both empty") << ""
                                << "" << 0;
    // The id of the last component is left out, so paths to two children of one container compare
    // as 0 although they are not equal.
    QTest::newRow("last ids do not count") << "channels.1"
                                           << "channels.2" << 0;
    QTest::newRow("ids before the last") << "channels.1.gain"
                                         << "channels.2.gain" << -1;
    QTest::newRow("ids before the last, reversed") << "channels.2.gain"
                                                   << "channels.1.gain" << 1;
    // The ids alone would give -1, but the second names are looked at first, and gain (89) is
    // greater than level (88).
    QTest::newRow("second name before first id") << "channels.1.gain"
                                                 << "channels.2.level" << 1;
    // The first names decide by number: inputs is 4 and channels is 6.
    QTest::newRow("first names") << "inputs.1.gain"
                                 << "channels.1.gain" << -1;
    QTest::newRow("shorter path") << "channels"
                                  << "channels.1.gain" << -1;
    QTest::newRow("longer path") << "channels.1.gain"
                                 << "channels" << 1;
    QTest::newRow("later ids") << "channels.1.eq.bands.4.gain"
                               << "channels.1.eq.bands.2.gain" << 1;
    // Only the flag differs here; the numbers are equal, so the result is 0.
    QTest::newRow("masks do not count") << "mask:channels.1.gain"
                                        << "channels.1.gain" << 0;
}

void TestRVProxyParamPath::compareIgnoresLastIdAndLooksAtSecondNameFirst()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(RVProxyParamPath(a).compare(RVProxyParamPath(b)), expected);

    // Not consistent with ==.
    if (QTest::currentDataTag() == QByteArray("last ids do not count"))
        QVERIFY(RVProxyParamPath(a) != RVProxyParamPath(b));
}

void TestRVProxyParamPath::hashStopsAtFirstComponentWithoutId()
{
    // Without components the seed comes back unchanged.
    QCOMPARE(RVProxyParamPath().hash(77), 77u);
    // The device has no id and ends the hash, so the names after it make no difference.
    QCOMPARE(P("device.name").hash(0), P("device.level").hash(0));
    // "gain" is read as the id text of the channels and gives id 0, so the hash stops at the first
    // component.
    QCOMPARE(P("channels.gain.x").hash(3), P("channels.gain.y").hash(3));
    QVERIFY(P("channels.1.gain").hash(0) != P("channels.2.gain").hash(0));
    // The mask flag is not hashed, although == does look at it. Unequal paths may share a hash;
    // equal paths must not differ in it.
    QCOMPARE(P("mask:channels.2.gain").hash(0), P("channels.2.gain").hash(0));
    // Ids 1 and 33 share their bit.
    QCOMPARE(P("channels.1.gain").hash(0), P("channels.33.gain").hash(0));

    // The plain and the mask path for channel 2 have the same hash, so only == keeps them apart as
    // keys.
    QHash<RVProxyParamPath, int> byPath;
    byPath.insert(P("channels.1.gain"), 1);
    byPath.insert(P("channels.2.gain"), 2);
    byPath.insert(P("mask:channels.2.gain"), 3);
    QCOMPARE(byPath.size(), 3);
    QCOMPARE(byPath.value(P("channels.2.gain")), 2);

    const RVProxyParamPathAndFamily a {P("channels.2.gain"), 16};
    const RVProxyParamPathAndFamily b {P("channels.2.gain"), 4};
    // The family enters the hash by exclusive or, together with the seed once more. With family 16
    // and seed 9 that is the path's hash ^ 9 ^ 16.
    QCOMPARE(qHash(a, 9), P("channels.2.gain").hash(9) ^ 9u ^ 16u);
    QVERIFY(!(a == b));
}

// Ordering with a family has to be finer than compare(), which ignores the last id. Otherwise
// std::set would take two bands for one and drop the second.
void TestRVProxyParamPath::pathsWithFamiliesOrderStrictly()
{
    using PF = RVProxyParamPathAndFamily;
    // Same family, paths that compare alike: both kept.
    const std::set<PF> bands {{P("channels.1.eq.bands.3"), 16}, {P("channels.1.eq.bands.4"), 16}};
    QCOMPARE(bands.size(), size_t(2));
    QCOMPARE(P("channels.1.eq.bands.3").compare(P("channels.1.eq.bands.4")), 0);
    // For equal paths the family decides, 4 before 16. In the next line the path decides first,
    // although its family is the larger one.
    QVERIFY((PF {P("channels.2.gain"), 4}) < (PF {P("channels.2.gain"), 16}));
    QVERIFY((PF {P("channels.1.gain"), 16}) < (PF {P("channels.2.gain"), 4}));

    // A strict weak order whose equivalence is ==, over ids, the mask flag, lengths and families.
    const QVector<PF> values {{P("channels.1"), 0}, {P("channels.2"), 0}, {P("channels.2"), 1},
        {P("mask:channels.2"), 0}, {P("channels.1.gain"), 0}, {P("channels.1.eq.bands.3"), 0},
        {P("channels.1.eq.bands.4"), 0}, {P("channels.2.eq.bands.3"), 0}, {P("gain"), 0},
        {P("device.name"), 8}, {P("mask:channels.3.gain"), 2}, {RVProxyParamPath(), 0},
        {P("channels.1"), 0}};
    // Runs through all triples of the 13 values, 2197 in total. The first value appears again at
    // the end, so equality is also tested between two separate objects.
    for (const PF& x : values) {
        QVERIFY(!(x < x));
        for (const PF& y : values) {
            QCOMPARE(!(x < y) && !(y < x), x == y);
            for (const PF& z : values) {
                if (x < y && y < z)
                    QVERIFY2(x < z,
                        qPrintable(x.path.getStringValue() + QLatin1Char(' ')
                            + y.path.getStringValue() + QLatin1Char(' ')
                            + z.path.getStringValue()));
            }
        }
    }
}

// Turning masks into ids keeps the lowest id of each mask: 12 holds ids 3 and 4 and becomes 3.
// Turning ids into masks sets one bit: 3 becomes 4. An id of 0 stays 0 when a mask is converted.
void TestRVProxyParamPath::convertsBetweenMasksAndIds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("masks");
    QTest::addColumn<QString>("expected");

    QTest::newRow("mask to lowest id") << "mask:channels.6.gain" << false << "channels.2.gain";
    QTest::newRow("every mask") << "mask:channels.12.bands.5.gain" << false
                                << "channels.3.bands.1.gain";
    QTest::newRow("all to first") << "channels.all.gain" << false << "channels.1.gain";
    QTest::newRow("no id stays") << "mask:channels.0.gain" << false << "channels.gain";
    QTest::newRow("ids to masks") << "channels.3.bands.2.gain" << true
                                  << "mask:channels.4.bands.2.gain";
    QTest::newRow("id 8 to mask") << "channels.8.gain" << true << "mask:channels.128.gain";
    QTest::newRow("unchanged flag") << "channels.3.gain" << false << "channels.3.gain";
}

void TestRVProxyParamPath::convertsBetweenMasksAndIds()
{
    QFETCH(QString, text);
    QFETCH(bool, masks);
    QFETCH(QString, expected);
    RVProxyParamPath path(text);
    // Fills the text cache before the change, so the comparison below also shows that the
    // conversion marks the cached text as out of date.
    path.getStringValue();
    path.setIdsAreMasks(masks);
    QCOMPARE(path.idsAreMasks(), masks);
    QCOMPARE(path.getStringValue(), expected);
    QCOMPARE(path.count(), RVProxyParamPath(text).count());
}

// The result is a mask path as soon as either side is one, and the ids of the plain side are
// converted: in "plain and mask" channel 3 becomes mask 4, while mask 6 stays as it is.
void TestRVProxyParamPath::appendHarmonisesMaskFlags_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain and plain") << "channels.3"
                                     << "bands.2.gain"
                                     << "channels.3.bands.2.gain";
    QTest::newRow("mask and mask") << "mask:channels.3"
                                   << "mask:bands.6.gain"
                                   << "mask:channels.3.bands.6.gain";
    QTest::newRow("mask and plain") << "mask:channels.6"
                                    << "bands.3.gain"
                                    << "mask:channels.6.bands.4.gain";
    QTest::newRow("plain and mask") << "channels.3"
                                    << "mask:bands.6.gain"
                                    << "mask:channels.4.bands.6.gain";
    QTest::newRow("empty and mask") << ""
                                    << "mask:bands.6.gain"
                                    << "mask:bands.6.gain";
    // The mask flag of a path without components still counts, so band 3 is converted to mask 4.
    QTest::newRow("to an empty mask path") << "mask:"
                                           << "bands.3"
                                           << "mask:bands.4";
}

void TestRVProxyParamPath::appendHarmonisesMaskFlags()
{
    QFETCH(QString, base);
    QFETCH(QString, other);
    QFETCH(QString, expected);
    RVProxyParamPath path(base);
    const RVProxyParamPath otherPath(other);
    // The copying form runs first and must leave the base as it was; otherwise the append that
    // follows would not give the same text.
    QCOMPARE(path.appending(otherPath).getStringValue(), expected);
    path.append(otherPath);
    QCOMPARE(path.getStringValue(), expected);
    // The other path must keep its own ids, even where they had to be converted for the result.
    QCOMPARE(otherPath.getStringValue(), RVProxyParamPath(other).getStringValue());
}

// A stepped id is limited by the maximum first and by the minimum last. With minimum 5 and maximum
// 3, id 3 steps to 4, drops to 3 and ends at 5.
void TestRVProxyParamPath::stepsIdsWithinBounds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("expected");

    QTest::newRow("kept at max") << "channels.3.gain" << 1 << 1 << 3 << "channels.3.gain";
    QTest::newRow("min wins over max") << "channels.3.gain" << 1 << 5 << 3 << "channels.5.gain";
    QTest::newRow("down") << "channels.3.gain" << -1 << 1 << 8 << "channels.2.gain";
    QTest::newRow("held at min") << "channels.1.gain" << -1 << 1 << 8 << "channels.1.gain";
    // A mask is stepped from its lowest id and comes out with one bit: 6 starts at id 2, goes to
    // id 3 and becomes 4. The other ids of the mask are lost.
    QTest::newRow("mask one bit") << "mask:channels.6.gain" << 1 << 1 << 8
                                  << "mask:channels.4.gain";
    QTest::newRow("mask at max") << "mask:channels.128.gain" << 1 << 1 << 8
                                 << "mask:channels.128.gain";
    // Id 1 steps to 0, which the minimum of -5 allows, and id 0 is the empty mask.
    QTest::newRow("mask to nothing")
        << "mask:channels.1.gain" << -1 << -5 << 8 << "mask:channels.gain";
    // An empty mask stays empty, although stepping it and applying the minimum of 1 would give an
    // id.
    QTest::newRow("mask without id")
        << "mask:channels.0.gain" << 1 << 1 << 8 << "mask:channels.gain";
}

void TestRVProxyParamPath::stepsIdsWithinBounds()
{
    QFETCH(QString, text);
    QFETCH(int, step);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, expected);
    RVProxyParamPath path(text);
    path.getStringValue();
    QVERIFY(!path.needUpdateStringValue());
    path.incrementIdForNext(0, step, min, max);
    // The text is marked out of date in each row, even in "kept at max", where the id does not
    // change. setIdForNext, by contrast, leaves the cache alone for an equal value.
    QVERIFY(path.needUpdateStringValue());
    QCOMPARE(path.getStringValue(), expected);
}

void TestRVProxyParamPath::changingOperationsOutsideThePathDoNothing()
{
    RVProxyParamPath path = P("channels.3.gain");
    // The copy is taken before the text is read, so both share the data whose cache the next line
    // fills.
    const RVProxyParamPath before = path;
    path.getStringValue();
    path.incrementIdForNext(2, 1, 1, 8);
    path.incrementIdForNext(-1, 1, 1, 8);
    path.setName(2, RVPPLevel);
    path.setName(-1, RVPPLevel);
    path.setIdForNext(5, 2);
    path.setIdForNext(0, 3); // unchanged value
    path.setName(1, RVPPGain); // unchanged value
    QVERIFY(!path.needUpdateStringValue());
    // The same address means that the two paths still share one block of data: none of the calls
    // above detached the copy, neither those with an index outside the path nor those that set an
    // equal value.
    QCOMPARE(&path.getStringValueRef(), &before.getStringValueRef());

    // An empty path has no last component to change, and the setters must not create one.
    // Appending an empty text adds nothing either.
    RVProxyParamPath empty;
    empty.setLastName(RVPPGain);
    empty.setLastIdForNext(2);
    empty.setFirstChildID(2);
    empty.setAllChildIDs(2);
    empty.append(QString());
    QVERIFY(empty.isEmpty());
    QCOMPARE(empty.getLastName(), RVPPUnknown);
    QVERIFY(empty.getLocalizedNameForFamily(RVFamilyZrq).isNull());

    path.setLastName(RVPPLevel);
    path.setLastIdForNext(7);
    // A positive id is written out even behind a parameter. Such a text does not read back as the
    // same path, since a number after a parameter is taken for an unknown key.
    QCOMPARE(path.getStringValue(), QStringLiteral("channels.3.level.7"));
    path.setName(0, RVPPInputs);
    path.setIdForNext(0, 1);
    QCOMPARE(path.getStringValue(), QStringLiteral("inputs.1.level.7"));
    path.prepend(RVPPDevice, 0);
    path.append(RVPPGain, 0);
    QCOMPARE(path.getStringValue(), QStringLiteral("device.inputs.1.level.7.gain"));
    path.append(QStringLiteral("bands.2.on"));
    QCOMPARE(path.getStringValue(), QStringLiteral("device.inputs.1.level.7.gain.bands.2.on"));
    QCOMPARE(before.getStringValue(), QStringLiteral("channels.3.gain"));
}

// Childless means that the existing ids are set to 1, not removed. Components without an id, here
// the EQ and the gain, stay as they are.
void TestRVProxyParamPath::childlessAndChildIDs()
{
    RVProxyParamPath path = P("channels.2.eq.bands.3.gain");
    QVERIFY(!path.isChildless());
    QCOMPARE(path.getChildlessParamPath().getStringValue(),
        QStringLiteral("channels.1.eq.bands.1.gain"));
    QCOMPARE(path.getStringValue(), QStringLiteral("channels.2.eq.bands.3.gain"));
    path.setChildless();
    QCOMPARE(path.getStringValue(), QStringLiteral("channels.1.eq.bands.1.gain"));
    QVERIFY(path.isChildless());
    // Neither the ids nor the mask flag matter for this comparison, but the names and the number
    // of components do: the path without the gain in the next line does not match.
    QVERIFY(path.isEqualToParamPathChildless(P("mask:channels.7.eq.bands.3.gain")));
    QVERIFY(!path.isEqualToParamPathChildless(P("channels.1.eq.bands.1")));

    // The device is passed over and the channels get the new id; the id of the bands further on is
    // kept.
    QCOMPARE(P("device.channels.2.bands.3.gain").getParamPathWithFirstChildID(5).getStringValue(),
        QStringLiteral("device.channels.5.bands.3.gain"));
    RVProxyParamPath all = P("channels.2.bands.3.gain");
    // This sets the id of the last component too, so the gain ends up with ".4" in the text.
    all.setAllChildIDs(4);
    QCOMPARE(all.getStringValue(), QStringLiteral("channels.4.bands.4.gain.4"));

    // The leading number becomes the id of the component that was last so far, and only then is
    // the new name appended.
    QCOMPARE(P("device.gain").appending(2, RVPPLevel).getStringValue(),
        QStringLiteral("device.gain.2.level"));
    QCOMPARE(
        P("channels").appending(-1, RVPPGain, 0).getStringValue(), QStringLiteral("channels.gain"));
    QCOMPARE(
        P("channels").appending(P("gain"), 3).getStringValue(), QStringLiteral("channels.3.gain"));
    QCOMPARE(
        P("gain").prepending(RVPPChannels, 2).getStringValue(), QStringLiteral("channels.2.gain"));
    QCOMPARE(P("channels.2.gain").replacingLastParamName(RVPPDelay).getStringValue(),
        QStringLiteral("channels.2.delay"));
}

void TestRVProxyParamPath::componentLookups()
{
    const RVProxyParamPath path = P("device.channels.2.eq.bands.3.gain");
    QCOMPARE(path.count(), 5);
    QCOMPARE(path.first().name, RVPPDevice);
    QCOMPARE(path.last().name, RVPPGain);
    // An index outside the path is allowed: names come back as unknown, ids as 0 and keys as
    // empty.
    QCOMPARE(path.getName(5), RVPPUnknown);
    QCOMPARE(path.getName(-1), RVPPUnknown);
    QCOMPARE(path.getIdForNext(1), 2);
    QCOMPARE(path.getIdForNext(5), 0);
    QCOMPARE(path.getKey(3), QStringLiteral("bands"));
    QCOMPARE(path.getKey(5), QString());
    QCOMPARE(path.getLastChildID(), 3);
    // The last component with an id is the bands at index 3, as the gain has none. Without such a
    // component the result is -1.
    QCOMPARE(path.getLastIncrementableComponentIndex(), 3);
    QCOMPARE(P("gain").getLastIncrementableComponentIndex(), -1);
    QCOMPARE(P("gain").getLastChildID(), 0);
    QCOMPARE(path.indexOf(RVPPBands), 3);
    // The second argument is where the search starts. A start past the end finds nothing and is
    // not an error.
    QCOMPARE(path.indexOf(RVPPBands, 4), -1);
    QCOMPARE(path.indexOf(RVPPBands, 9), -1);
    QVERIFY(path.contains(RVPPEQ));
    QVERIFY(!path.contains(RVPPInputs));
    QCOMPARE(path.getIdForChildInContainerNamed(RVPPBands), 3);
    QCOMPARE(path.getIdForChildInContainerNamed(RVPPInputs), 0);
    // The parent is the component just before the named one. For the first component and for a
    // name that does not occur, the answer is unknown.
    QCOMPARE(path.getNameOfParentOfParamNamed(RVPPBands), RVPPEQ);
    QCOMPARE(path.getNameOfParentOfParamNamed(RVPPDevice), RVPPUnknown);
    QCOMPARE(path.getNameOfParentOfParamNamed(RVPPInputs), RVPPUnknown);
    QCOMPARE(RVProxyParamPath().getNameOfParentOfParamNamed(RVPPGain), RVPPUnknown);
    QCOMPARE(path.getProxyType(), RVProxyTypeEQBand);
    QCOMPARE(P("gain").getProxyType(), RVProxyTypeDevice);
    QCOMPARE(
        RVProxyParamPath::getProxyTypeForParamOfParent(RVPPGain, RVPPInputs), RVProxyTypeInput);

    const RVProxyParamPath mask = P("mask:channels.6.gain");
    // On a mask path the number is already a mask and stays 6; on a plain path it is an id, and id
    // 6 gives 1 << 5, which is 32.
    QCOMPARE(mask.maskFromIDForNext(6), 6u);
    QCOMPARE(path.maskFromIDForNext(6), 32u);
    // Searches for the first id in the given range that the mask contains. Mask 6 gives 2 from 1
    // upwards, 3 from 3 upwards, and 0 for "none" between 4 and 32.
    QCOMPARE(mask.firstChildIDFromIDForNext(6, 1, 255), 2);
    QCOMPARE(mask.firstChildIDFromIDForNext(6, 3, 255), 3);
    QCOMPARE(mask.firstChildIDFromIDForNext(6, 4, 32), 0);
    // Bit numbers wrap at 32: id 34 shares the bit of id 2.
    QCOMPARE(mask.firstChildIDFromIDForNext(6, 4, 255), 34);
    QCOMPARE(mask.firstChildIDFromIDForNext(0, 1, 255), 0);
    // On a plain path the 6 is itself the id and is returned as it is.
    QCOMPARE(path.firstChildIDFromIDForNext(6, 1, 255), 6);
    QVERIFY(mask.containsIDAtComponentIndex(0, 3));
    QVERIFY(!mask.containsIDAtComponentIndex(0, 1));
    QVERIFY(!mask.containsIDAtComponentIndex(4, 1));
    QVERIFY(path.containsIDAtComponentIndex(1, 2));
    QVERIFY(!path.containsIDAtComponentIndex(1, 3));
    QVERIFY(mask.idForNextContainsID(6, 2));
    QVERIFY(!path.idForNextContainsID(6, 2));
}

void TestRVProxyParamPath::relativeAndPartialPaths()
{
    const RVProxyParamPath path = P("channels.2.gain");
    bool ok = false;
    // Cuts the given path off the front. The second argument tells whether ids are ignored, and
    // the last reports whether the front matched, which an empty result alone would not tell.
    QCOMPARE(path.getParamPathRelativeToParamPath(P("channels.2"), false, &ok), P("gain"));
    QVERIFY(ok);
    QCOMPARE(path.getParamPathRelativeToParamPath(P("channels.3"), false, &ok), RVProxyParamPath());
    QVERIFY(!ok);
    QCOMPARE(path.getParamPathRelativeToParamPath(P("channels.3"), true, &ok), P("gain"));
    QVERIFY(ok);
    // The empty path is the beginning of any path, so the whole path comes back and the match
    // succeeds.
    QCOMPARE(path.getParamPathRelativeToParamPath(RVProxyParamPath(), false, &ok), path);
    QVERIFY(ok);
    // A front longer than the path cannot match, even with ids ignored.
    path.getParamPathRelativeToParamPath(P("channels.2.gain.level"), true, &ok);
    QVERIFY(!ok);
    QCOMPARE(
        path.getParamPathRelativeToParamPath(P("inputs.2"), true, nullptr), RVProxyParamPath());
    // The number 2 means channel 2 both as an id and as a mask, so the plain front matches the
    // mask path. The rest keeps the mask flag.
    const RVProxyParamPath rest
        = P("mask:channels.2.bands.4.gain").getParamPathRelativeToParamPath(P("channels.2"), false);
    QCOMPARE(rest.getStringValue(), QStringLiteral("mask:bands.4.gain"));

    const RVProxyParamPath deep = P("mask:channels.2.eq.bands.4.gain");
    // The index is the number of components kept. The mask flag survives even when none is left,
    // so the result equals "mask:" and not the empty plain path.
    QCOMPARE(deep.getParamPathToComponentIndex(0), RVProxyParamPath("mask:"));
    QCOMPARE(deep.getParamPathToComponentIndex(2).getStringValue(),
        QStringLiteral("mask:channels.2.eq"));
    QCOMPARE(deep.getParamPathToComponentIndex(9), deep);
    bool found = false;
    // Cutting up to a name leaves the named component out, whereas getParamPathFromName below
    // begins with it.
    QCOMPARE(deep.getParamPathToName(RVPPBands, &found).getStringValue(),
        QStringLiteral("mask:channels.2.eq"));
    QVERIFY(found);
    // When the name does not occur, the result is the plain empty path, without the mask flag.
    QCOMPARE(deep.getParamPathToName(RVPPInputs, &found), RVProxyParamPath());
    QVERIFY(!found);
    QCOMPARE(deep.getParamPathFromComponentIndex(2).getStringValue(),
        QStringLiteral("mask:bands.4.gain"));
    QCOMPARE(
        deep.getParamPathFromName(RVPPEQ).getStringValue(), QStringLiteral("mask:eq.bands.4.gain"));
    QCOMPARE(deep.getParamPathFromName(RVPPInputs), RVProxyParamPath());
}

void TestRVProxyParamPath::catalogueLookupsThroughPaths()
{
    const RVProxyParamDescr* descr = P("channels.2.gain").getParamDescription();
    QVERIFY(descr);
    QCOMPARE(RVProxyParamName(descr->name), RVPPGain);
    QCOMPARE(RVProxyType(descr->proxyType), RVProxyTypeChannel);
    QCOMPARE(P("channels.2").getParamDescription(), nullptr);
    // Compares pointers: a path lookup must yield the very catalogue entry that a direct lookup by
    // name and type finds.
    QCOMPARE(P("inputs.1.level").getParamDescription(),
        RVProxyParamDescrForName(RVPPLevel, RVProxyTypeInput));

    const RVProxyParamVariantDescr* variant
        = P("channels.2.gain").getVariantDescriptionForFamily(RVFamilyZrq);
    QVERIFY(variant);
    QCOMPARE(variant,
        RVProxyParamVariantDescrForName(
            RVPPGain, RVProxyTypeChannel, RVFamilyZrq, RVCardTypes(0xff), 0));
    QCOMPARE(P("channels.2.gain").getVariantDescriptionForFamily(RVFamilyUnknown), nullptr);
    QCOMPARE(RVProxyParamPath().getVariantDescriptionForFamily(RVFamilyZrq), nullptr);
    QCOMPARE(P("channels.2").getVariantDescriptionForFamily(RVFamilyZrq), nullptr);

    // A one-component path is taken on the device, or on a channel when asked.
    const RVProxyParamDescr* out = &kRVProxyParamDescrs[0];
    const RVProxyParamVariantDescr* asChannel = P("gain").getVariantAndParamDescriptionForFamily(
        &out, RVFamilyZrq, RVCardTypes(0xff), 0, true);
    // With the last argument set, a lone "gain" is looked up on a channel and finds the same entry
    // as "channels.2.gain" above. Without it, the device is used, as the lookup of "name" below
    // shows.
    QCOMPARE(asChannel, variant);
    QCOMPARE(out, RVProxyParamDescrForName(RVPPGain, RVProxyTypeChannel));
    QCOMPARE(RVProxyParamPath::getDescriptionForParamPathParamDescr(
                 P("name"), &out, RVFamilyZrq, RVCardTypes(0xff), 0, false),
        RVProxyParamVariantDescrForName(
            RVPPName, RVProxyTypeDevice, RVFamilyZrq, RVCardTypes(0xff), 0));
    QCOMPARE(out, RVProxyParamDescrForName(RVPPName, RVProxyTypeDevice));
    QCOMPARE(RVProxyParamPath::getDescriptionForParamPathParamDescr(
                 P("channels.2"), &out, RVFamilyZrq, RVCardTypes(0xff), 0, false),
        nullptr);
    // The output pointer still held the entry of the previous lookup, so this shows that a failed
    // lookup clears it.
    QCOMPARE(out, nullptr);
}

void TestRVProxyParamPath::flagsFollowTheLastName()
{
    const RVProxyParamPath gain = P("channels.2.gain");
    QVERIFY(!gain.isRemo());
    QVERIFY(gain.isGraphical());
    QVERIFY(P("channels.2.dspOutLevel").isRemo());
    QVERIFY(!P("name").isGraphical());
    // An unknown parameter has none of the flags; asking for them is allowed and gives false.
    QVERIFY(!P("unknown").isRemo());
    QVERIFY(!P("unknown").isGraphical());

    // A path whose flags were computed gets them anew for the new last parameter.
    const RVProxyParamPath remo = gain.replacingLastParamName(RVPPDSPOutLevel);
    QVERIFY(remo.isRemo());
    QVERIFY(!gain.isRemo());
    // The copy takes along the flags already computed for the gain, so a stale flag would show in
    // the next check.
    RVProxyParamPath changed = gain;
    changed.setLastName(RVPPDSPOutLevel);
    QVERIFY(changed.isRemo());
    changed.updateFlags();
    QVERIFY(changed.isRemo());
}

// Rows for the Zrq family partly spell out the registered channel names. Other rows build the
// child's part through RVProxyNames, so they check how the parts are put together, not the wording
// of that part.
void TestRVProxyParamPath::localizedNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("includeChild");
    QTest::addColumn<bool>("isShort");
    QTest::addColumn<QString>("expected");

    const auto channel = [](int id, RVDeviceFamily family) {
        return RVProxyNames::RVNameForChildID(id, RVProxyTypeChannel, family);
    };
    QTest::newRow("parameter key")
        << "channels.2.gain" << int(RVFamilyZrq) << false << false << "Gain";
    QTest::newRow("with the channel")
        << "channels.2.gain" << int(RVFamilyZrq) << true << false << "Gain Sub";
    QTest::newRow("with the Tarvo channel") << "channels.2.gain" << int(RVFamilyTarvo) << true
                                            << false << "Gain " + channel(2, RVFamilyTarvo);
    QTest::newRow("short with the channel")
        << "channels.2.gain" << int(RVFamilyTarvo) << true << true
        << "Gain " + RVProxyNames::RVShortNameForChildID(2, RVProxyTypeChannel, RVFamilyTarvo);
    QTest::newRow("info-table key")
        << "channels.2.level" << int(RVFamilyZrq) << false << false << "Output Level";
    QTest::newRow("short info-table key")
        << "channels.2.level" << int(RVFamilyZrq) << false << true << "Out Level";
    QTest::newRow("family key") << "channels.1.inpatch" << int(RVFamilyZrq) << false << false
                                << "Input Patch";
    QTest::newRow("short key") << "channels.1.delay" << int(RVFamilyZrq) << false << true << "Dly";
    QTest::newRow("key with the child id")
        << "inputs.3.level" << int(RVFamilyTarvo) << true << false << "Analogue Input Level C";
    // The mask changes the text of the key itself to the plural, and no channel names are added.
    QTest::newRow("key with a mask")
        << "mask:inputs.15.level" << int(RVFamilyTarvo) << true << false << "Analogue Input Levels";
    QTest::newRow("mask of channels")
        << "mask:channels.5.gain" << int(RVFamilyTarvo) << true << false
        << "Gain " + RVProxyNames::RVNameForChildMask(5, RVProxyTypeChannel, RVFamilyTarvo, true);
    // A path that ends at a child is named after its container followed by the child's short name,
    // even when the long form is asked for.
    QTest::newRow("container child") << "channels.2" << int(RVFamilyZrq) << true << false
                                     << "Output channel "
            + RVProxyNames::RVShortNameForChildID(2, RVProxyTypeChannel, RVFamilyZrq);
    QTest::newRow("container child, short")
        << "inputs.2" << int(RVFamilyZrq) << true << true
        << "Input channel " + RVProxyNames::RVShortNameForChildID(2, RVProxyTypeInput, RVFamilyZrq);
    QTest::newRow("container without child")
        << "channels.2" << int(RVFamilyZrq) << false << true << "Out";
    QTest::newRow("mask container child")
        << "mask:channels.5" << int(RVFamilyTarvo) << true << false
        << "Output channel "
            + RVProxyNames::RVNameForChildMask(5, RVProxyTypeChannel, RVFamilyTarvo, false);
    // There is no child to name on the device, so asking for one adds nothing.
    QTest::newRow("device parameter")
        << "device.name" << int(RVFamilyZrq) << true << false << "name";
    QTest::newRow("unknown key") << "unknown" << int(RVFamilyZrq) << false << false << "Unknown";
}

void TestRVProxyParamPath::localizedNames()
{
    QFETCH(QString, text);
    QFETCH(int, family);
    QFETCH(bool, includeChild);
    QFETCH(bool, isShort);
    QFETCH(QString, expected);
    QCOMPARE(RVProxyParamPath(text).getLocalizedNameForFamily(
                 RVDeviceFamily(family), includeChild, isShort),
        expected);
}

void TestRVProxyParamPath::localizedNameOfSeveralPaths()
{
    // The ids of the paths are gathered into one mask: channels 1 and 3 give 1 | 4, which is 5.
    const QList<RVProxyParamPath> paths = {P("channels.1.gain"), P("channels.3.gain")};
    QCOMPARE(RVProxyParamPath::getLocalizedNameForParamPaths(paths, RVFamilyZrq),
        "Gain " + RVProxyNames::RVNameForChildMask(5, RVProxyTypeChannel, RVFamilyZrq, true));
    QCOMPARE(RVProxyParamPath::getLocalizedNameForParamPaths(paths, RVFamilyUnknown),
        QStringLiteral("Gain"));
    QCOMPARE(RVProxyParamPath::getLocalizedNameForParamPaths({P("gain")}, RVFamilyZrq),
        QStringLiteral("Gain"));
    // No paths give no name. In the next check an empty first path has the same effect, although
    // the second path could be named.
    QCOMPARE(RVProxyParamPath::getLocalizedNameForParamPaths({}, RVFamilyZrq), QString());
    QCOMPARE(RVProxyParamPath::getLocalizedNameForParamPaths(
                 {RVProxyParamPath(), P("gain")}, RVFamilyZrq),
        QString());

    QCOMPARE(RVProxyParamPath::getStringByAppendingChilIdNameParent(
                 2, false, RVPPGain, RVPPChannels, RVFamilyZrq, false, "Gain"),
        QStringLiteral("Gain Sub"));
    // The second argument makes the 5 a mask for channels 1 and 3. The short form, asked for here,
    // corresponds to false as the last argument of RVNameForChildMask.
    QCOMPARE(RVProxyParamPath::getStringByAppendingChilIdNameParent(
                 5, true, RVPPGain, RVPPChannels, RVFamilyZrq, true, "Gain"),
        "Gain " + RVProxyNames::RVNameForChildMask(5, RVProxyTypeChannel, RVFamilyZrq, false));
}

// A parameter with a description of its own shows that. Otherwise the container right before the
// parameter chooses the text, so a gain below the bands gets none even though the path begins with
// channels.
void TestRVProxyParamPath::localizedDescriptions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("parameter key") << "channels.2.limitingOutput"
                                   << "Reduced output level for protection.";
    QTest::newRow("per output") << "channels.2.gain"
                                << "For each output";
    QTest::newRow("per input") << "inputs.1.gain"
                               << "For each input";
    QTest::newRow("per pre-processing") << "prepros.2.gain"
                                        << "For each preprocessing";
    QTest::newRow("device parameter") << "gain"
                                      << "";
    QTest::newRow("band") << "channels.2.eq.bands.1.gain"
                          << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestRVProxyParamPath::localizedDescriptions()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(RVProxyParamPath(text).getLocalizedDescriptionForFamily(RVFamilyZrq), expected);
}

void TestRVProxyParamPath::textOutputs()
{
    RVProxyParamPath path = P("mask:channels.3.gain");
    QString text = QStringLiteral("key: ");
    text << path;
    QCOMPARE(text, QStringLiteral("key: mask:channels.3.gain"));

    QString debugText;
    // The temporary stream ends with the statement and has written everything into the string by
    // then. The default spacing puts a blank after each item, including the last; without spacing,
    // the path must not add one itself.
    QDebug(&debugText) << path << "end";
    QCOMPARE(debugText, QStringLiteral("mask:channels.3.gain end "));
    debugText.clear();
    QDebug(&debugText).nospace() << path << "end";
    QCOMPARE(debugText, QStringLiteral("mask:channels.3.gainend"));

    QCOMPARE(path.xmlValue(), QVariant(QStringLiteral("mask:channels.3.gain")));
    // Restoring reports false and must leave the path as it was.
    QVERIFY(!path.xmlRestoreValueForKey(QStringLiteral("path"), {}));
    QCOMPARE(path.getStringValue(), QStringLiteral("mask:channels.3.gain"));

    RVProxyParamPath copy;
    copy.copyFrom(&path);
    QCOMPARE(copy, path);
    // Copying from a null pointer is allowed and changes nothing.
    copy.copyFrom(nullptr);
    QCOMPARE(copy, path);
    copy.copyFrom(P("gain"));
    QCOMPARE(copy, P("gain"));

    RVProxyParamPath moved(std::move(copy));
    QCOMPARE(moved, P("gain"));
    moved = std::move(path);
    QCOMPARE(moved.getStringValue(), QStringLiteral("mask:channels.3.gain"));
    // Assigning a path to itself through a reference must keep the data. An assignment that let go
    // of the old data first would lose its own source.
    const RVProxyParamPath& self = moved;
    moved = self;
    QCOMPARE(moved.getStringValue(), QStringLiteral("mask:channels.3.gain"));
}

void TestRVProxyParamPath::copySharesUntilWritten()
{
    const RVProxyParamPath original = P("channels.2.gain");
    RVProxyParamPath copy = original;
    // The cached string lives in the shared data, so equal addresses mean one block and different
    // addresses mean that a write has detached the copy.
    QCOMPARE(&copy.getStringValueRef(), &original.getStringValueRef());

    // Writing the same value changes nothing and shares on.
    copy.setIdForNext(0, 2);
    QCOMPARE(&copy.getStringValueRef(), &original.getStringValueRef());

    copy.setIdForNext(0, 3);
    QVERIFY(&copy.getStringValueRef() != &original.getStringValueRef());
    QCOMPARE(copy.getStringValue(), QStringLiteral("channels.3.gain"));
    QCOMPARE(original.getStringValue(), QStringLiteral("channels.2.gain"));
    // The column name is first asked for after the split, and each path must derive it from its
    // own ids.
    QCOMPARE(original.getSQLColumnName(), QStringLiteral("[channels.2.gain]"));
    QCOMPARE(copy.getSQLColumnName(), QStringLiteral("[channels.3.gain]"));

    // The detached copy takes the caches along and marks them stale with its change.
    RVProxyParamPath second = original;
    // Reading the flag first fills the cache that the copy then carries into the change.
    QVERIFY(second.isGraphical());
    second.setLastName(RVPPName);
    QVERIFY(!second.isGraphical());
    QVERIFY(original.isGraphical());

    // A writer through d_func detaches too.
    RVProxyParamPath third = original;
    // The non-const d_func gives direct access to the components, so it has to detach by itself,
    // without the help of a setter.
    third.d_func()->components[0].idForNext = 4;
    QCOMPARE(original, P("channels.2.gain"));
}

void TestRVProxyParamPath::readingACopyDoesNotDetachIt()
{
    const RVProxyParamPath original = P("mask:channels.6.eq.bands.3.gain");
    const RVProxyParamPath copy = original;
    // Both paths begin without a cached text, so what the original shows at the end can only have
    // come through the copy.
    QVERIFY(copy.needUpdateStringValue());
    QCOMPARE(copy.getStringValue(), QStringLiteral("mask:channels.6.eq.bands.3.gain"));
    QCOMPARE(copy.getSQLColumnName(), QStringLiteral("[mask:channels.6.eq.bands.3.gain]"));
    // None of these reads may change the components or detach, even though they compute and cache
    // values.
    copy.isRemo();
    copy.getLocalizedNameForFamily(RVFamilyZrq, true, true);
    copy.getParamPaths();
    copy.hash(0);
    // The original sees the cache its copy filled: the data are still one.
    QVERIFY(!original.needUpdateStringValue());
    QCOMPARE(&copy.getStringValueRef(), &original.getStringValueRef());
    QCOMPARE(&copy.getSQLColumnNameRef(), &original.getSQLColumnNameRef());
}

void TestRVProxyParamPath::copiesReadOnSeveralThreadsAtOnce()
{
    const RVProxyParamPath shared = P("mask:channels.6.eq.bands.3.gain");
    const QString expectedText = QStringLiteral("mask:channels.6.eq.bands.3.gain");
    // Taken from a path parsed separately, so that working out the expected name does not warm the
    // caches of the path under test.
    const QString expectedName = shared.getLocalizedNameForFamily(RVFamilyZrq, true, false);
    // Start from cold caches: the threads race to fill them.
    const RVProxyParamPath cold = P("mask:channels.6.eq.bands.3.gain");
    QVERIFY(cold.needUpdateStringValue());

    constexpr int kThreads = 6;
    constexpr int kRounds = 200;
    // Worker threads count failures because a QCOMPARE there would return from the lambda alone.
    // The test function checks the count once the threads have ended.
    QAtomicInt failures = 0;
    QAtomicInt ready = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        const RVProxyParamPath copy = cold;
        // The copy is captured by value, so each thread owns a handle to the one shared block. The
        // counters and the expected texts are captured by reference and remain valid because the
        // threads are joined below.
        threads.emplace_back([copy, t, &failures, &ready, &expectedText, &expectedName]() {
            ready.fetchAndAddOrdered(1);
            // Holds the threads back until all six have started, so that the first reads fall
            // together on empty caches.
            while (ready.loadAcquire() < kThreads)
                std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                RVProxyParamPath mine = copy;
                // Mask 6 gives ids 2 and 3 and mask 3 gives ids 1 and 2, hence four expanded
                // paths.
                if (mine.getStringValue() != expectedText
                    || mine.getSQLColumnName() != QLatin1Char('[') + expectedText + QLatin1Char(']')
                    || mine.isRemo() || !mine.isGraphical()
                    || mine.getLocalizedNameForFamily(RVFamilyZrq, true, false) != expectedName
                    || mine.getParamPaths().size() != 4)
                    failures.fetchAndAddOrdered(1);
                // Every other thread writes its own copy while the others read the shared data.
                if (t % 2 == 1) {
                    // In round 0 the value equals the id already there. From round 1 on the write
                    // detaches this thread's copy and adds, say, ".5" to the text, which is why
                    // only its beginning is compared.
                    mine.setLastIdForNext(round);
                    if (!mine.getStringValue().startsWith(expectedText))
                        failures.fetchAndAddOrdered(1);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(failures.loadAcquire(), 0);
    // The threads that wrote must have changed their own copies and not the shared data.
    QCOMPARE(cold.getStringValue(), expectedText);
}

void TestRVProxyParamPath::gadgetReadsFromQml()
{
    QQmlEngine engine;
    const RVProxyParamPath path = P("channels.2.gain");
    // The path goes to QML as a value in a QVariant, so the expressions below reach its properties
    // and methods by name through the meta-object.
    engine.rootContext()->setContextProperty(QStringLiteral("path"), QVariant::fromValue(path));

    const auto evaluate = [&engine](const char* code) {
        QQmlExpression expression(engine.rootContext(), nullptr, QString::fromLatin1(code));
        const QVariant value = expression.evaluate();
        // The error is logged because the value of a failed expression does not tell what went
        // wrong.
        if (expression.hasError())
            qWarning() << expression.error().toString();
        return value;
    };
    QCOMPARE(evaluate("path.stringValue").toString(), QStringLiteral("channels.2.gain"));
    QCOMPARE(evaluate("path.sqlColumnName").toString(), QStringLiteral("[channels.2.gain]"));
    QCOMPARE(evaluate("path.stringInfoTable").toString(), QStringLiteral("channels.gain"));
    QCOMPARE(evaluate("path.key").toString(), QStringLiteral("channels"));
    QCOMPARE(evaluate("path.proxyType").toInt(), int(RVProxyTypeChannel));
    QCOMPARE(evaluate("path.lastName").toInt(), int(RVPPGain));
    // The names above are read as properties; from here on methods are called, which needs the
    // parentheses.
    QCOMPARE(evaluate("path.count()").toInt(), 2);
    QCOMPARE(evaluate("path.isEmpty()").toBool(), false);
    QCOMPARE(evaluate("path.idsAreMasks()").toBool(), false);
    // The family is passed as the number 4. The calls with one, two and three arguments show that
    // the default arguments can be left out from QML as well.
    QCOMPARE(evaluate("path.getLocalizedNameForFamily(4)").toString(), QStringLiteral("Gain"));
    QCOMPARE(
        evaluate("path.getLocalizedNameForFamily(4, true)").toString(), QStringLiteral("Gain Sub"));
    QCOMPARE(evaluate("path.getLocalizedNameForFamily(4, true, true)").toString(),
        path.getLocalizedNameForFamily(RVFamilyZrq, true, true));
    QCOMPARE(evaluate("path.getLocalizedDescriptionForFamily(4)").toString(),
        QStringLiteral("For each output"));
    // The factories are reached through an existing path object, whose own content has no part in
    // the result.
    QCOMPARE(evaluate("path.RVPPathFromKeyPath('inputs.3.level').stringValue").toString(),
        QStringLiteral("inputs.3.level"));
    QCOMPARE(evaluate("path.RVPPathFromKey('gain').lastName").toInt(), int(RVPPGain));
    QCOMPARE(
        evaluate("path.isEqualToParamPath(path.RVPPathFromKeyPath('channels.2.gain'))").toBool(),
        true);
    QCOMPARE(
        evaluate("path.isEqualToParamPath(path.RVPPathFromKeyPath('channels.3.gain'))").toBool(),
        false);
}

// Supplies main() with an application object, which the QML engine needs. The moc output is
// included after it because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestRVProxyParamPath)
#include "tst_rvproxyparampath.moc"

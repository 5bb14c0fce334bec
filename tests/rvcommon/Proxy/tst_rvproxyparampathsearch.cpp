/*
 * Checks how a parameter path search turns a typed query into ranked results. Most tests fill a
 * search object with paths, run a query through a helper that captures the completion signal, and
 * compare the result texts in order. Others call the scoring and container checks directly with
 * hand-built data, so that exact numbers can be asserted. The registry of localised tables is the
 * state shared between tests, so a table is registered through a scope guard and removed again
 * before other queries run.
 */
#include "Corvan.h"
#include "RVIDUtils.h"
#include "RVProxyParamPathSearch.h"
#include "RVStringUtils.h"

#include <QtTest>

using namespace RVProxyParamConstants;
using namespace RVFamilyUtils;

namespace {

const QString kLocalizableName = QStringLiteral("RVLocalizable");

// Registers a localised-string table for the test's life.
class LocalizableTable
{
public:
    explicit LocalizableTable(const CorvanConstants::LocalizedTable* table)
    {
        // The registry is handed a pointer, so the tables are file-level constants that outlive
        // each guard.
        Corvan::addQLocalTable(kLocalizableName, table);
    }
    // Removal is by name and does not bring back an earlier table, so two guards must not overlap.
    // Copying is deleted because a copy's destructor would remove the entry while the original
    // still needs it.
    ~LocalizableTable() { Corvan::g_qLocalizedTables.remove(kLocalizableName); }
    LocalizableTable(const LocalizableTable&) = delete;
    LocalizableTable& operator=(const LocalizableTable&) = delete;
};

const CorvanConstants::LocalizedTable kAndAsQueried = {
    {QStringLiteral("CTXT"), "RVLocalizable"},
    {QStringLiteral("AND"), "and"},
};
const CorvanConstants::LocalizedTable kAndCapitalised = {
    {QStringLiteral("CTXT"), "RVLocalizable"},
    {QStringLiteral("AND"), "Und"},
};

// Family values of 0: only the text forms are searched.
const char* const kCandidates[] = {
    "channels.1.gain",
    "channels.2.gain",
    "channels.3.gain",
    "channels.1.delay",
    "channels.2.eqOn",
    "channels.2.level",
    "inputs.1.level",
    "inputs.2.level",
    "prepros.1.eq.bands.1.on",
    "prepros.2.eq.bands.1.on",
    "prepros.1.gain",
    "prepros.2.gain",
    "gain",
};

QStringList allCandidates()
{
    QStringList texts;
    for (const char* text : kCandidates)
        texts << QString::fromLatin1(text);
    return texts;
}

// Appends to the public list without prefetching, so whether a later search sees the new entries
// depends on what was prefetched before.
void fill(RVProxyParamPathSearch& search, int family = 0)
{
    for (const char* text : kCandidates)
        search.paramPathsAndFamilies.append({RVProxyParamPath(QString::fromLatin1(text)), family});
}

// The spy is created per call and connected before the search starts, so its count covers this
// query alone. If the signal did not fire exactly once, a single dummy entry with family -1 is
// returned; an empty list would let the isEmpty checks pass wrongly.
QList<RVProxyParamPathAndFamily> runSearch(RVProxyParamPathSearch& search, const QString& query)
{
    QSignalSpy completed(&search, &RVProxyParamPathSearch::searchCompleted);
    search.search(query);
    // Emitted before search returns.
    if (completed.count() != 1)
        return {{RVProxyParamPath(QStringLiteral("unknown")), -1}};
    return completed.at(0).at(0).value<QList<RVProxyParamPathAndFamily>>();
}

QStringList resultTexts(const QList<RVProxyParamPathAndFamily>& results)
{
    QStringList texts;
    for (const RVProxyParamPathAndFamily& result : results)
        texts << result.path.getStringValue();
    return texts;
}

} // namespace

class TestRVProxyParamPathSearch : public QObject
{
    Q_OBJECT

private slots:
    void shortQueriesGiveAllOrNothing();
    void ranksCandidatesByTokens_data();
    void ranksCandidatesByTokens();
    void andSeparatesOnlyAsTheTableWritesIt();
    void familyTextsComeAfterTheTextForm();
    void scoresOneCandidate();
    void validatesContainerIds();
    void searchUsesPrefetchedTextsUntilPrefetchedAgain();
    void resultsTravelThroughQueuedConnections();
};

void TestRVProxyParamPathSearch::shortQueriesGiveAllOrNothing()
{
    // An empty query returns the whole list in insertion order with families untouched, which is
    // why 5 is used here. One character returns nothing, even though "a" occurs in "gain"; "é" is
    // one QChar but two bytes in UTF-8.
    RVProxyParamPathSearch search;
    QVERIFY(runSearch(search, QString()).isEmpty());
    fill(search, 5);
    const QList<RVProxyParamPathAndFamily> all = runSearch(search, QString());
    QCOMPARE(resultTexts(all), allCandidates());
    QCOMPARE(all, search.paramPathsAndFamilies);
    QVERIFY(runSearch(search, QStringLiteral("a")).isEmpty());
    QVERIFY(runSearch(search, QStringLiteral("é")).isEmpty());
}

void TestRVProxyParamPathSearch::ranksCandidatesByTokens_data()
{
    // Each entry of groups is a set of results joined by " "; the groups come in order, the
    // members of one group (equal scores) in no fixed order.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("groups");

    // "ch" picks the container, 1 and 2 are its ids, and "gain" is left as the token. Both paths
    // have equal scores, so they share a group.
    QTest::newRow("channels 1 and 2")
        << "ch 1 & 2 gain" << QStringList {"channels.1.gain channels.2.gain"};
    QTest::newRow("upper case") << "CH 1 & 2 GAIN"
                                << QStringList {"channels.1.gain channels.2.gain"};
    QTest::newRow("separators") << "ch 1, 2;gain"
                                << QStringList {"channels.1.gain channels.2.gain"};
    QTest::newRow("plus") << "ch 1+2 gain" << QStringList {"channels.1.gain channels.2.gain"};
    QTest::newRow("container words after a token")
        << "gain ch l" << QStringList {"channels.1.gain"};
    QTest::newRow("input letter") << "in b level" << QStringList {"inputs.2.level"};
    QTest::newRow("pre-processing right") << "pre r eq" << QStringList {"prepros.2.eq.bands.1.on"};
    QTest::newRow("pre-processing left") << "pre l gain" << QStringList {"prepros.1.gain"};
    // The letter's id depends on the container: "r" is 3 for channels but 2 for pre-processing,
    // while "l" is 1 for both.
    QTest::newRow("channel right, no token") << "ch r" << QStringList {"channels.3.gain"};
    QTest::newRow("channel sub") << "ch sub"
                                 << QStringList {
                                        "channels.2.gain channels.2.eqOn channels.2.level"};
    QTest::newRow("unknown word ends the ids") << "ch x 2" << QStringList();
    // "level" comes before any id, so no container filter applies and "2" becomes a token.
    // "inputs.2.level" has 14 characters and leaves 9 + 13 = 22 unmatched; "channels.2.level" has
    // 16 and leaves 11 + 15 = 26, so it ranks second.
    QTest::newRow("word ends the ids, no filter")
        << "ch level 2" << QStringList {"inputs.2.level", "channels.2.level"};
    // Fewer characters left over rank higher: "gain" leaves 0, "prepros.1.gain" 10 and
    // "channels.1.gain" 11.
    QTest::newRow("exact text first") << "gain"
                                      << QStringList {"gain", "prepros.1.gain prepros.2.gain",
                                             "channels.1.gain channels.2.gain channels.3.gain"};
    QTest::newRow("whole text form") << "channels.1.gain" << QStringList {"channels.1.gain"};
    QTest::newRow("a missing token removes") << "gain zzz" << QStringList();
    // The query is lower-cased but the text form keeps its capitals, so "eqon" is not found in
    // "channels.2.eqOn".
    QTest::newRow("text form not lower-cased") << "eqon" << QStringList();
    // With no table registered, "and" is an ordinary token, and no candidate contains it.
    QTest::newRow("and without table") << "ch 1 and 2 gain" << QStringList();
}

void TestRVProxyParamPathSearch::ranksCandidatesByTokens()
{
    QFETCH(QString, query);
    QFETCH(QStringList, groups);
    RVProxyParamPathSearch search;
    fill(search);
    const QStringList results = resultTexts(runSearch(search, query));

    // Walks the results group by group, sorting each slice because ties have no fixed order. For
    // the "gain" row, from goes 0, 1, 3, 6. If results run short, mid returns a shorter list and
    // the comparison fails.
    int from = 0;
    for (const QString& group : groups) {
        QStringList expected = group.split(QLatin1Char(' '));
        QStringList actual = results.mid(from, expected.size());
        expected.sort();
        actual.sort();
        QCOMPARE(actual, expected);
        from += expected.size();
    }
    // Catches surplus results after the last group; for rows without groups it is the whole check.
    QCOMPARE(results.size(), from);
}

void TestRVProxyParamPathSearch::andSeparatesOnlyAsTheTableWritesIt()
{
    RVProxyParamPathSearch search;
    fill(search);
    const QStringList both = {"channels.1.gain", "channels.2.gain"};
    {
        // The block ends this guard before the next one registers another table under the same
        // name.
        const LocalizableTable table(&kAndAsQueried);
        QStringList results = resultTexts(runSearch(search, QStringLiteral("ch 1 and 2 gain")));
        results.sort();
        QCOMPARE(results, both);
    }
    {
        // The query is lower-cased, so "Und" never equals a token.
        const LocalizableTable table(&kAndCapitalised);
        QVERIFY(runSearch(search, QStringLiteral("ch 1 und 2 gain")).isEmpty());
        QVERIFY(runSearch(search, QStringLiteral("ch 1 Und 2 gain")).isEmpty());
        // "&" separates ids whatever the table says.
        QStringList results = resultTexts(runSearch(search, QStringLiteral("ch 1 & 2 gain")));
        results.sort();
        QCOMPARE(results, both);
    }
}

void TestRVProxyParamPathSearch::familyTextsComeAfterTheTextForm()
{
    RVProxyParamPathSearch search;
    const RVProxyParamPath path(QStringLiteral("channels.2.gain"));
    const int zrq = int(RVFamilyMask(RVFamilyZrq));
    const int tarvoAndZrq = int(RVFamilyMask(RVFamilyTarvo) | RVFamilyMask(RVFamilyZrq));
    // The family 0 entry has no family text, so "zrq" must drop it, leaving two results. Both
    // remaining entries match exactly, so the lower text index decides the order, against the
    // insertion order.
    search.paramPathsAndFamilies = {{path, tarvoAndZrq}, {path, 0}, {path, zrq}};

    // "zrq" is the family text: index 1 for the Zrq-only candidate, index 4 after Tarvo's three.
    const QList<RVProxyParamPathAndFamily> results = runSearch(search, QStringLiteral("zrq"));
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.at(0).family, zrq);
    QCOMPARE(results.at(1).family, tarvoAndZrq);

    // Localised names are searched lower-cased.
    const QList<RVProxyParamPathAndFamily> byName = runSearch(search, QStringLiteral("Gain tarvo"));
    QCOMPARE(byName.size(), 1);
    QCOMPARE(byName.at(0).family, tarvoAndZrq);

    RVProxyParamPathSearch::PrefetchedData data;
    data.path = path;
    data.family = zrq;
    // Same order as the search uses: text form, family text, then localised names. "zrq" matches
    // the family text exactly, giving index 1 and total 0, although the longer names follow.
    data.texts = QStringList {path.getStringValue(), QStringLiteral("zrq"),
        RVStringUtils::preparedForSearch(path.getLocalizedNameForFamily(RVFamilyZrq, true, false)),
        RVStringUtils::preparedForSearch(path.getLocalizedNameForFamily(RVFamilyZrq, true, true))};
    QVERIFY(data.texts.at(2).startsWith(QStringLiteral("gain ")));
    const RVProxyParamPathSearch::SearchScore score
        = search.searchScoreForPrefetchedData(data, {QStringLiteral("zrq")});
    QCOMPARE(score.firstTextIndex, 1);
    QCOMPARE(score.total, 0);
}

void TestRVProxyParamPathSearch::scoresOneCandidate()
{
    RVProxyParamPathSearch search;
    RVProxyParamPathSearch::PrefetchedData data;
    data.path = RVProxyParamPath(QStringLiteral("channels.2.gain"));
    data.family = 16;
    data.texts = QStringList {"channels.2.gain", "zrq", "gain sub"};

    // Without tokens a candidate scores a perfect 0, so a query of container words alone, such as
    // "ch r", still gives results.
    RVProxyParamPathSearch::SearchScore score = search.searchScoreForPrefetchedData(data, {});
    QCOMPARE(score.path, data.path);
    QCOMPARE(score.family, 16);
    QCOMPARE(score.firstTextIndex, 0);
    QCOMPARE(score.total, 0);

    // The index is the earliest text hit, here 0 for "gain". The total adds each token's smallest
    // leftover over the texts: in "gain sub", 8 - 4 = 4 for "gain" and 8 - 3 = 5 for "sub".
    score = search.searchScoreForPrefetchedData(data, {"gain", "sub"});
    QCOMPARE(score.firstTextIndex, 0);
    QCOMPARE(score.total, 4 + 5);

    // Empty tokens are skipped; otherwise "" would match text 0 and pull the index down from 1.
    score = search.searchScoreForPrefetchedData(data, {"", "zrq"});
    QCOMPARE(score.firstTextIndex, 1);
    QCOMPARE(score.total, 0);

    // One missing token rejects the candidate and discards what "gain" had added to the total.
    score = search.searchScoreForPrefetchedData(data, {"gain", "nope"});
    QCOMPARE(score.firstTextIndex, int(RVProxyParamPathSearch::kNoMatch));
    QCOMPARE(score.total, 0);

    data.texts.clear();
    score = search.searchScoreForPrefetchedData(data, {"gain"});
    QCOMPARE(score.firstTextIndex, int(RVProxyParamPathSearch::kNoMatch));
    QCOMPARE(score.total, 0);
    // A candidate without texts never matches, not even for an empty token.
    score = search.searchScoreForPrefetchedData(data, {""});
    QCOMPARE(score.firstTextIndex, int(RVProxyParamPathSearch::kNoMatch));
}

void TestRVProxyParamPathSearch::validatesContainerIds()
{
    RVProxyParamPathSearch search;
    const RVProxyParamPathAndFamily channel2 {
        RVProxyParamPath(QStringLiteral("channels.2.gain")), 0};
    const RVProxyParamPathAndFamily device {RVProxyParamPath(QStringLiteral("gain")), 0};
    // The ids are a bit mask, and one matching bit is enough if the container matches too.
    QVERIFY(search.paramPathAndFamilyIsValid(channel2, RVPPChannels, RVIDMask(2) | RVIDMask(3)));
    QVERIFY(!search.paramPathAndFamilyIsValid(channel2, RVPPChannels, RVIDMask(1)));
    QVERIFY(!search.paramPathAndFamilyIsValid(channel2, RVPPInputs, RVIDMask(2)));
    // A path outside any container fails a real id filter, but passes when the mask is 0 or the
    // container is unknown.
    QVERIFY(!search.paramPathAndFamilyIsValid(device, RVPPChannels, RVIDMask(2)));
    QVERIFY(search.paramPathAndFamilyIsValid(device, RVPPChannels, 0));
    QVERIFY(search.paramPathAndFamilyIsValid(device, RVPPUnknown, RVIDMask(2)));
}

void TestRVProxyParamPathSearch::searchUsesPrefetchedTextsUntilPrefetchedAgain()
{
    RVProxyParamPathSearch search;
    fill(search);
    QCOMPARE(runSearch(search, QStringLiteral("delay")).size(), 1);
    search.paramPathsAndFamilies.append({RVProxyParamPath(QStringLiteral("inputs.4.delay")), 0});
    // The first search prefetched the texts, so the appended path stays invisible until
    // prefetchData is called.
    QCOMPARE(runSearch(search, QStringLiteral("delay")).size(), 1);
    search.prefetchData();
    QCOMPARE(resultTexts(runSearch(search, QStringLiteral("delay"))),
        QStringList({"inputs.4.delay", "channels.1.delay"}));
}

void TestRVProxyParamPathSearch::resultsTravelThroughQueuedConnections()
{
    RVProxyParamPathSearch search;
    fill(search);
    QList<RVProxyParamPathAndFamily> received;
    connect(
        &search, &RVProxyParamPathSearch::searchCompleted, this,
        [&received](const QList<RVProxyParamPathAndFamily>& results) { received = results; },
        Qt::QueuedConnection);
    // The queued slot runs from the event loop, so received is still empty when search returns;
    // QTRY_COMPARE then spins the loop. Delivery needs the argument type known to the meta-type
    // system, because Qt copies it into the event.
    search.search(QStringLiteral("in b level"));
    QVERIFY(received.isEmpty());
    QTRY_COMPARE(resultTexts(received), QStringList({"inputs.2.level"}));
    QVERIFY(QMetaType::type("RVProxyParamPathAndFamily") != QMetaType::UnknownType);

    const QMetaObject& meta = RVProxyParamPathSearch::staticMetaObject;
    QCOMPARE(meta.className(), "RVProxyParamPathSearch");
    // The one method is the searchCompleted signal, so search and prefetchData cannot be invoked
    // by name through the meta-object.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 1);
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), 0);
}

// The main function creates the application object that queued delivery relies on. The moc output
// is included below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestRVProxyParamPathSearch)
#include "tst_rvproxyparampathsearch.moc"

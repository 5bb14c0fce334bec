/*
 * Checks that the values of a proxy tree survive being written out and read back, as nested
 * dictionaries and as XML. The tests change values in one tree, take its form, restore that into a
 * fresh tree from makeRoot and compare the two, or feed hand-made forms to fromVariant and look at
 * the channel gains. They fix which members a form contains, how items of a container find their
 * child, by id first and by position otherwise, and that unusable input leaves the tree as it was.
 * XML takes the same way back, because XmlReader turns a document into a dictionary for
 * fromVariant.
 */
#include "ProxyTreeFixture.h"
#include "XmlReader.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

using namespace RVProxyParamConstants;
using namespace RVFamilyUtils;

namespace {

// Keys are compared as a set because a hash has no dependable order. A null variant gives an empty
// set.
QSet<QString> keysOf(const QVariant& dictionary)
{
    const QStringList keys = dictionary.toHash().keys();
    return QSet<QString>(keys.cbegin(), keys.cend());
}

// A tree with a value changed at every depth.
void changeValues(RVProxy& root)
{
    // Each value differs from the one a fresh tree starts with, so a restore that misses a level
    // shows up in a comparison.
    setExpectedAt(root, "name", "Front fill");
    setExpectedAt(root, "digitalMuxStatus", 1);
    setExpectedAt(root, "channels.2.gain", 50);
    setExpectedAt(root, "channels.3.descriptor", "AB12");
    setExpectedAt(root, "channels.1.compressor.ratio", 7);
    setExpectedAt(root, "prepros.2.inpatch", 5);
    setExpectedAt(root, "prepros.1.eq.bands.8.frequency", 99);
}

// Gains in the order of the container, so index 0 is channel 1. A channel nobody has changed shows
// 36, and -1 is the fallback passed for a gain that cannot be read.
QList<int> channelGains(RVProxy& root)
{
    QList<int> gains;
    for (RVProxy* channel : root.getContainerNamed(RVPPChannels)->getProxies())
        gains << channel->getExpectedIntValue(RVPPGain, -1);
    return gains;
}

// A container element beside an attribute and stray children, and a bands element whose
// children carry none of the bands' own element name.
const char kMixedChildrenDocument[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<device>
	<channels note="kept aside">
		<strip><gain>9</gain></strip>
		<channel id="2"><gain>50</gain></channel>
		<zone id="1"><gain>11</gain></zone>
	</channels>
	<prepros>
		<preproc id="1">
			<eq>
				<bands>
					<b id="2"><frequency>20</frequency></b>
					<a id="3"><frequency>30</frequency></a>
				</bands>
			</eq>
		</preproc>
	</prepros>
</device>
)";

// Index of the first line at or after "from" that contains the text, or -1. Where the search
// starts at an earlier hit, a missing text yields a smaller number than that hit, so an ordering
// check on the two fails.
int lineOf(const QStringList& lines, const QString& text, int from = 0)
{
    for (int i = from; i < lines.size(); ++i) {
        if (lines.at(i).contains(text))
            return i;
    }
    return -1;
}

} // namespace

class TestRVProxySerialization : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { closeTreeLogger(); }

    void dictionaryOfAZrqRoot()
    {
        const auto root = makeRoot(RVFamilyZrq);
        const QVariant form = root->toVariant();

        // Parameters, and containers such as "channels", sit side by side in the root's
        // dictionary. The root has no "id" key.
        const QSet<QString> keys {"serialNumber", "bootMode", "mainFirmwareVersion",
            "dspFirmwareVersion", "prsFirmwareVersion", "mainFirmwareUpdateStatus",
            "dspFirmwareUpdateStatus", "revision", "deviceID", "name", "password", "lockedRemote",
            "digitalMuxStatus", "setupMode", "inputs", "prepros", "channels"};
        QCOMPARE(keysOf(form), keys);

        const QVariantList channels = form.toHash().value("channels").toList();
        QCOMPARE(channels.size(), 3);
        // Children of a container carry their id, counted from 1, so list index 0 holds id 1.
        for (int i = 0; i < channels.size(); ++i)
            QCOMPARE(channels.at(i).toHash().value("id"), QVariant(i + 1));
        const QVariantHash compressor = channels.at(1).toHash().value("compressor").toHash();
        QCOMPARE(compressor.value("threshold"), QVariant(120u));
        // The compressor is a single sub-proxy found by its name. With no siblings to tell apart,
        // it gets no id.
        QVERIFY(!compressor.contains("id"));
        const QVariantList bands = form.toHash()
                                       .value("prepros")
                                       .toList()
                                       .at(1)
                                       .toHash()
                                       .value("eq")
                                       .toHash()
                                       .value("bands")
                                       .toList();
        QCOMPARE(bands.size(), 8);
        QCOMPARE(bands.at(7).toHash().value("id"), QVariant(8));
        QCOMPARE(channels.at(1).toHash().value("descriptor"), QVariant("YY00"));
    }

    void emptyNodesDropOut()
    {
        const auto root = makeRoot(RVFamilyZrq);
        // Only meters: the pre-processing channels and the compressors have none.
        const QVariant meters = root->toVariantForScope(
            RVProxyParamScopeMeter, RVHandlerTypeNone, RVApplyingTypes(), RVProxyValueTypeActual);
        QCOMPARE(keysOf(meters), QSet<QString>({"inputs", "channels"}));
        const QVariantHash channel = meters.toHash().value("channels").toList().at(0).toHash();
        // The id is added to a child that has something to write, although it is not a meter
        // itself. The compressor is left out altogether, as it has no meter.
        QCOMPARE(keysOf(channel),
            QSet<QString>(
                {"level", "userCompLevel", "orviCompLevel", "sense", "identifying", "id"}));
        // A container whose children all come out empty gives a null variant and not an empty
        // list, which is how the parent knows to leave out the key.
        QVERIFY(root->getContainerNamed(RVPPPrepros)
                    ->toVariantForScope(RVProxyParamScopeMeter, RVHandlerTypeNone,
                        RVApplyingTypes(), RVProxyValueTypeActual)
                    .isNull());

        // Handler and applying types select too.
        const QVariant named = root->toVariantForScope(RVProxyParamScopeAll, RVHandlerTypeGlobal,
            RVApplyingTypeNameAndID | RVApplyingTypeInputSetting, RVProxyValueTypeExpected);
        // The applying types combine as flags, so a parameter matching either one is taken,
        // provided that its handler type fits as well.
        QCOMPARE(keysOf(named), QSet<QString>({"name", "deviceID", "digitalMuxStatus"}));

        // This family's root has no parameters, proxies or containers, so the rule for empty nodes
        // reaches the top and the whole form is null. In the description the first 0 is the child
        // id.
        const auto empty = makeRoot(RVFamilyVesk);
        QVERIFY(empty->toVariant().isNull());
        QCOMPARE(empty->getDescription(),
            QStringLiteral("device vesk 0 0 params, 0 proxies, 0 containers"));
    }

    void dictionaryRestoresAFreshTree()
    {
        const auto root = makeRoot(RVFamilyZrq);
        changeValues(*root);
        const auto fresh = makeRoot(RVFamilyZrq);
        // Makes sure that the trees differ beforehand. Without this, the equality after the
        // restore would prove nothing.
        QVERIFY(!fresh->isEqualToProxy(root.get(), RVProxyParamScopeAll));

        fresh->fromVariant(root->toVariant());
        QVERIFY(fresh->isEqualToProxy(root.get(), RVProxyParamScopeAll));
        QCOMPARE(expectedAt(*fresh, "channels.3.descriptor"), QVariant("AB12"));
        QCOMPARE(expectedAt(*fresh, "prepros.1.eq.bands.8.frequency").toInt(), 99);
        // Restored values are the device's too, as nothing is awaited.
        QCOMPARE(
            fresh->getValueForParamPath(RVProxyParamPath("channels.2.gain"), RVProxyValueTypeActual)
                .value.toInt(),
            50);
    }

    // The items here carry no ids, so their position in the list decides the channel. A 36 in the
    // expected gains marks a channel that was not touched.
    void containerValueShapes_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QList<int>>("gains");

        const QVariantHash first {{"gain", 10}};
        const QVariantHash second {{"gain", 20}};
        const QVariantHash third {{"gain", 30}};
        // As the XML reader gives one child element, and several.
        QTest::newRow("one element")
            << QVariant(QVariantHash {{"__name", "channels"}, {"channel", first}})
            << QList<int>({10, 36, 36});
        QTest::newRow("elements") << QVariant(
            QVariantHash {{"channel", QVariantList {first, second}}})
                                  << QList<int>({10, 20, 36});
        // The fourth item has no channel to go to and is dropped without affecting the first
        // three.
        QTest::newRow("longer list")
            << QVariant(QVariantList {first, second, third, QVariantHash {{"gain", 40}}})
            << QList<int>({10, 20, 30});
        // The text item is passed over but still uses up position 1, so the second item goes to
        // channel 2 and does not move up.
        QTest::newRow("not a dictionary item")
            << QVariant(QVariantList {QStringLiteral("x"), second}) << QList<int>({36, 20, 36});
    }

    void containerValueShapes()
    {
        QFETCH(QVariant, value);
        QFETCH(QList<int>, gains);

        const auto root = makeRoot(RVFamilyZrq);
        root->fromVariant(QVariantHash {{"channels", value}});
        for (int i = 0; i < gains.size(); ++i)
            QCOMPARE(root->getProxyNamed(RVPPChannels, i + 1)->getExpectedIntValue(RVPPGain, -1),
                gains.at(i));
    }

    // An id takes precedence over the position in the list. An item with id 2 standing first must
    // reach channel 2 and leave channel 1 at 36.
    void itemsWithIDsRestoreTheirOwnChild_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QList<int>>("gains");

        const auto item = [](const QVariant& id, int gain) {
            return QVariant(QVariantHash {{"id", id}, {"gain", gain}});
        };
        QTest::newRow("id 2") << QVariant(QVariantList {item(2, 20)}) << QList<int>({36, 20, 36});
        QTest::newRow("id 3 alone")
            << QVariant(QVariantList {item(3, 30)}) << QList<int>({36, 36, 30});
        QTest::newRow("ids 3 and 1 reversed")
            << QVariant(QVariantList {item(3, 30), item(1, 10)}) << QList<int>({10, 36, 30});
        // As the XML reader gives them: texts, and one element alone as a dictionary.
        QTest::newRow("id as text")
            << QVariant(QVariantList {QVariantHash {{"id", "2"}, {"gain", "21"}}})
            << QList<int>({36, 21, 36});
        QTest::newRow("one element with its id")
            << QVariant(QVariantHash {{"channel", QVariantHash {{"id", "3"}, {"gain", "31"}}}})
            << QList<int>({36, 36, 31});
        // An id that fits no child drops its item. There is no falling back to the position, or
        // the first item would have set channel 1 to gain 1.
        QTest::newRow("ids naming no child")
            << QVariant(QVariantList {item(4, 1), item(0, 2), item(-1, 3), item("x", 4)})
            << QList<int>({36, 36, 36});
        // Both kinds may be mixed: the first item has no id and goes to channel 1 by position, the
        // second goes to channel 3 by its id although it stands second.
        QTest::newRow("items without ids keep their position")
            << QVariant(QVariantList {QVariantHash {{"gain", 10}}, item(3, 30)})
            << QList<int>({10, 36, 30});
    }

    void itemsWithIDsRestoreTheirOwnChild()
    {
        QFETCH(QVariant, value);
        QFETCH(QList<int>, gains);

        const auto root = makeRoot(RVFamilyZrq);
        root->fromVariant(QVariantHash {{"channels", value}});
        QCOMPARE(channelGains(*root), gains);
    }

    void partialFormsGoBackWhereTheyCameFrom()
    {
        const auto root = makeRoot(RVFamilyZrq);
        changeValues(*root);
        const RVProxyContainer* channels = root->getContainerNamed(RVPPChannels);

        const auto fresh = makeRoot(RVFamilyZrq);
        // The form holds channel 2 alone, in a list of one item. Its id keeps the gain of 50 from
        // landing on channel 1.
        fresh->fromVariant(QVariantHash {{"channels", channels->toVariantForKeys({"2"})}});
        QCOMPARE(channelGains(*fresh), QList<int>({36, 50, 36}));
        // Channel 3 was changed in the source too, but it was not part of the form, so the fresh
        // tree keeps its initial text.
        QCOMPARE(expectedAt(*fresh, "channels.3.descriptor"), QVariant("XX00"));
        // Asks for the ids out of order, and the second restore adds to the first. After both,
        // each of the three channels matches the source.
        fresh->fromVariant(QVariantHash {{"channels", channels->toVariantForChildIDs({3, 1})}});
        QCOMPARE(expectedAt(*fresh, "channels.3.descriptor"), QVariant("AB12"));
        QCOMPARE(expectedAt(*fresh, "channels.1.compressor.ratio").toInt(), 7);
        for (int id = 1; id <= 3; ++id)
            QVERIFY(
                fresh->getProxyNamed(RVPPChannels, id)
                    ->isEqualToProxy(root->getProxyNamed(RVPPChannels, id), RVProxyParamScopeAll));

        // A document holding one channel element restores that channel only.
        XmlReader reader;
        QVERIFY(reader.readWithString(QStringLiteral(
            "<device><channels><channel id=\"3\"><gain>70</gain></channel></channels></device>")));
        // One channel element arrives as a dictionary and not as a list. Its id still directs it
        // to channel 3.
        const auto fromXml = makeRoot(RVFamilyZrq);
        fromXml->fromVariant(reader.getXmlDictionaryRef());
        QCOMPARE(channelGains(*fromXml), QList<int>({36, 36, 70}));
    }

    void containerElementWithMixedChildren()
    {
        XmlReader reader;
        QVERIFY(reader.readWithString(QString::fromUtf8(kMixedChildrenDocument)));
        const auto root = makeRoot(RVFamilyZrq);
        root->fromVariant(reader.getXmlDictionaryRef());
        // The children's own element name wins; without it the first key in code-unit order.
        QCOMPARE(channelGains(*root), QList<int>({36, 50, 36}));
        // "a" sorts before "b", so the a element supplies band 3 although b comes first in the
        // document. The b element is not used, and band 2 keeps the value of a fresh tree.
        QCOMPARE(expectedAt(*root, "prepros.1.eq.bands.3.frequency").toInt(), 30);
        QCOMPARE(expectedAt(*root, "prepros.1.eq.bands.2.frequency"),
            expectedAt(*makeRoot(RVFamilyZrq), "prepros.1.eq.bands.2.frequency"));
    }

    // The mixed document makes fromVariant choose among several keys of a hash, whose order may
    // change with the hash seed. Qt settles the seed once per process, so each seed needs a helper
    // process of its own, and the trees they print are compared.
    void restoreDoesNotDependOnTheHashSeed()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile document(folder.filePath(QStringLiteral("mixed.xml")));
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write(kMixedChildrenDocument);
        // Closing writes out buffered data, so that the helpers find the complete document.
        document.close();

        QByteArrayList trees;
        for (const char* seed : {"0", "1", "2", "3"}) {
            QProcess helper;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_HASH_SEED"), QString::fromLatin1(seed));
            helper.setProcessEnvironment(environment);
            helper.start(QStringLiteral(PROXYRESTORE_HELPER_PATH), {document.fileName()});
            // Waits for one minute at most, so a hanging helper fails the test and does not block
            // it.
            QVERIFY(helper.waitForFinished(60000));
            // On failure the helper's own error output becomes the message of the test.
            QVERIFY2(helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0,
                helper.readAllStandardError().constData());
            trees << helper.readAllStandardOutput();
        }
        // Equal outputs alone could all be empty or unrestored. The gain of 50 shows that the
        // document was applied.
        QVERIFY(trees.first().contains("<gain>50</gain>"));
        for (const QByteArray& tree : trees)
            QCOMPARE(tree, trees.first());
    }

    // Values are not forced into another type: a number is not turned into text for the name, nor
    // a list into a number for the setup mode.
    void unusableValuesChangeNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");

        QTest::newRow("number without digits") << "setupMode" << QVariant("none");
        QTest::newRow("list for a number") << "setupMode" << QVariant(QVariantList {1});
        QTest::newRow("number for a text") << "name" << QVariant(42);
        QTest::newRow("dictionary for a text") << "name" << QVariant(QVariantHash {{"a", 1}});
        QTest::newRow("number for a container") << "channels" << QVariant(3);
    }

    void unusableValuesChangeNothing()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);

        const auto root = makeRoot(RVFamilyZrq);
        // Comparing the full form before and after also catches a side effect on some other
        // member.
        const QVariant before = root->toVariant();
        if (key == QLatin1String("channels"))
            QTest::ignoreMessage(QtWarningMsg,
                "RVXMLUtils, xmlArrayOfDictionaries<QVariant>: unable to get array from: 3");
        // The two extra keys go along in each row. An unknown key is skipped, and an "id" given to
        // the root does not change the tree either.
        root->fromVariant(QVariantHash {{key, value}, {"unknownKey", 1}, {"id", 9}});
        QCOMPARE(root->toVariant(), before);
    }

    void restoringFromNothing()
    {
        const auto root = makeRoot(RVFamilyZrq);
        QTest::ignoreMessage(
            QtWarningMsg, "RVProxy, fromVariant: zrq the variant to restore is null.");
        // A null variant is reported by a warning. The text in the next call is no dictionary and
        // has no keys to restore from. The root keeps child id 0 through both.
        root->fromVariant(QVariant());
        root->fromVariant(QVariant(QStringLiteral("name")));
        QCOMPARE(root->getChildID(), 0);
    }

    void selectedNamesAndKeys()
    {
        const auto root = makeRoot(RVFamilyZrq);
        RVProxy* channel = root->getProxyNamed(RVPPChannels, 2);

        // Names that the channel does not have, "volume" and "nokey", are skipped. The key of a
        // sub-proxy brings its whole dictionary along.
        const QVariant named = channel->toVariantForKeys({"gain", "volume", "compressor", "nokey"});
        QCOMPARE(keysOf(named), QSet<QString>({"gain", "compressor"}));
        QCOMPARE(named.toHash().value("compressor").toHash().value("ratio"), QVariant(0u));
        // When none of the names exists, the result is null and not an empty dictionary.
        QVERIFY(channel->toVariantForParamNames({RVPPVolume}).isNull());

        const RVProxyContainer* channels = root->getContainerNamed(RVPPChannels);
        // For a container the keys are child ids written as text, so "x" matches nothing and one
        // item remains. That item is identical to the channel's own full form.
        const QVariant byKeys = channels->toVariantForKeys({"2", "x"});
        QCOMPARE(byKeys.toList().size(), 1);
        QCOMPARE(byKeys.toList().at(0), channel->toVariant());
        QCOMPARE(channels->toVariantForChildIDs({3, 9, 1}).toList().size(), 2);
        // Ids run from 1 to 3 here. With both keys outside that range nothing is selected, and the
        // result is null.
        QVERIFY(channels->toVariantForKeys({"0", "4"}).isNull());
        QCOMPARE(channels->toVariant().toList().size(), 3);
    }

    void xmlChildrenInOrder()
    {
        const auto root = makeRoot(RVFamilyZrq);
        // The checks compare line numbers, which works because each start tag and each parameter
        // element is on a line of its own.
        const QStringList lines = root->xmlRepresentation().split(QLatin1Char('\n'));

        QVERIFY(lines.at(1).startsWith(QLatin1String("<device>")));
        // Parameters, then sub-proxies, then containers.
        const int channel = lineOf(lines, QStringLiteral("<channel id=\"2\">"));
        // The searches below start from this index, so it has to be a real line and not the -1 of
        // a missing text.
        QVERIFY(channel > 0);
        const int gain = lineOf(lines, QStringLiteral("<gain>36</gain>"), channel);
        const int descriptor
            = lineOf(lines, QStringLiteral("<descriptor>YY00</descriptor>"), channel);
        const int compressor = lineOf(lines, QStringLiteral("<compressor>"), channel);
        QVERIFY(channel < gain && gain < descriptor && descriptor < compressor);
        QCOMPARE(lineOf(lines, QStringLiteral("<level>"), channel), -1); // not saved

        const int preproc = lineOf(lines, QStringLiteral("<preproc id=\"1\">"));
        const int eqOn = lineOf(lines, QStringLiteral("<eqOn>"), preproc);
        const int eq = lineOf(lines, QStringLiteral("<eq>"), preproc);
        const int bands = lineOf(lines, QStringLiteral("<bands>"), preproc);
        const int band = lineOf(lines, QStringLiteral("<eqBand id=\"1\">"), preproc);
        // The same order one level deeper: the parameter eqOn, then the sub-proxy eq, and inside
        // it the bands container with its first child.
        QVERIFY(preproc < eqOn && eqOn < eq && eq < bands && bands < band);

        const int revision = lineOf(lines, QStringLiteral("<revision>"));
        const int inputs = lineOf(lines, QStringLiteral("<inputs>"));
        QVERIFY(revision < inputs && inputs < lineOf(lines, QStringLiteral("<prepros>"))
            && lineOf(lines, QStringLiteral("<prepros>"))
                < lineOf(lines, QStringLiteral("<channels>")));
        // An input has nothing saved to write, yet its element stays, closed at once and carrying
        // its id.
        QVERIFY(lineOf(lines, QStringLiteral("<input id=\"6\"/>")) > inputs);

        // Looks up a property by name and gives the number as text. An empty key, or the name of a
        // method such as toVariant, gives a null variant, while a container's name gives the list
        // of its children.
        QCOMPARE(root->xmlValueForKey(QStringLiteral("childID")), QVariant("0"));
        QVERIFY(root->xmlValueForKey(QString()).isNull());
        QVERIFY(root->xmlValueForKey(QStringLiteral("toVariant")).isNull());
        QCOMPARE(root->xmlValueForKey(QStringLiteral("channels")).toList().size(), 3);
    }

    void xmlReadBackRestoresAFreshTree()
    {
        const auto root = makeRoot(RVFamilyZrq);
        changeValues(*root);
        setExpectedAt(*root, "inputs.2.level", 200); // not saved: not written

        XmlReader reader;
        QVERIFY(reader.readWithString(root->xmlRepresentation()));
        const QVariantHash document = reader.getXmlDictionaryRef();
        // The reader stores the name of the root element as an additional key in the dictionary.
        // Restoring from the dictionary with this key still in it must work.
        QCOMPARE(document.value(XmlReader::g_XMLDictionaryNodeNameKey), QVariant("device"));

        const auto fresh = makeRoot(RVFamilyZrq);
        fresh->fromVariant(document);
        QVERIFY(fresh->isEqualToProxy(root.get(), RVProxyParamScopeSaved));
        // The input level of 200 was never written, so the trees have to differ in the meters
        // while agreeing on all that is saved.
        QVERIFY(!fresh->isEqualToProxy(root.get(), RVProxyParamScopeMeter));
        QCOMPARE(expectedAt(*fresh, "name"), QVariant("Front fill"));
        // Compared as numbers, because the XML reader supplies texts.
        QCOMPARE(expectedAt(*fresh, "channels.1.compressor.ratio").toInt(), 7);
        QCOMPARE(expectedAt(*fresh, "prepros.1.eq.bands.8.frequency").toInt(), 99);
    }

    void longDescriptionListsEveryMember()
    {
        const auto root = makeRoot(RVFamilyZrq);
        const QStringList lines = root->getLongDescription().split(QLatin1Char('\n'));
        // The list is searched for whole lines, so the padding has to match exactly. Names are
        // filled up on the left until the colons line up: "name" has four more leading spaces than
        // "channels", which is four letters longer.
        QVERIFY(lines.contains(QStringLiteral("                    name: RVProxyParameter name=")));
        // A parameter inside a sub-proxy is listed with its full path from the root, so its line
        // can be found without knowing the lines around it.
        QVERIFY(lines.contains(QStringLiteral("\t\t\t[channels.2.compressor.ratio]")));
        QVERIFY(
            lines.contains(QStringLiteral("\tchannel zrq 3 11 params, 1 proxies, 0 containers")));
        QVERIFY(
            lines.contains(QStringLiteral("                channels: RVProxyContainer 3 proxies")));
    }
};

QTEST_GUILESS_MAIN(TestRVProxySerialization)
#include "tst_rvproxyserialization.moc"

/*
 * Checks two ways of showing a number as text. The string transformer makes a key from a format,
 * or picks a string by its position or by a matching int value, and can send the result through
 * the global text look-up. The patch transformer reads the number as a bit mask and joins the
 * names of the channels whose bits are set. Tests that need translated texts register them through
 * a guard object, and the others rely on raw keys coming back.
 */
#include "Corvan.h"
#include "RVArrayUtils.h"
#include "RVPatchTransformer.h"
#include "RVStringTransformer.h"
#include "TransformerTestSupport.h"

#include <QtTest>

using namespace RVFamilyUtils;
using namespace RVProxyParamConstants;
using Options = QHash<QString, QVariant>;

namespace {

const QString kLocalizableName = QStringLiteral("RVLocalizable");
// "B" is both a key here and one of the strings from abc(), which lets a test tell a stored string
// from its translation.
const CorvanConstants::LocalizedTable kTexts = {
    {QStringLiteral("CTXT"), "RVLocalizable"},
    {QStringLiteral("outMode_2"), "Bridged"},
    {QStringLiteral("B"), "Bee"},
};

// Registers the texts for one test; Corvan's look-up falls back to every registered table, so
// nothing may stay behind.
class LocalizableTexts
{
public:
    LocalizableTexts() { Corvan::addQLocalTable(kLocalizableName, &kTexts); }
    // Runs on an early return from a failed check too, so later tests see the raw keys again.
    ~LocalizableTexts() { Corvan::g_qLocalizedTables.remove(kLocalizableName); }
    LocalizableTexts(const LocalizableTexts&) = delete;
    LocalizableTexts& operator=(const LocalizableTexts&) = delete;
};

Options options(const QString& text)
{
    return RVArrayUtils::dictionaryFromTransformOptions(text);
}

QStringList abc()
{
    return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
}

} // namespace

class TestRVStringTransformers : public QObject
{
    Q_OBJECT

private slots:
    void localizedFormat()
    {
        RVStringTransformer t(options(QStringLiteral("localizedFormat: outMode_%d, count: 3")));
        QCOMPARE(t.getCount(), 3);
        // The value fills the format, giving the key outMode_2. As no text is registered yet, the
        // key itself is shown.
        QCOMPARE(t.getStringFromFloat(2.0f), QStringLiteral("outMode_2"));
        {
            // The block limits the registration, so the checks after it work without texts.
            LocalizableTexts texts;
            QCOMPARE(t.getStringFromFloat(2.0f), QStringLiteral("Bridged"));
            // The value is truncated before it is formatted: 2.9 becomes 2.
            QCOMPARE(t.getStringFromFloat(2.9f, true, true), QStringLiteral("Bridged"));
        }
        QCOMPARE(t.getStringFromFloat(-1.0f), QString());
        QCOMPARE(t.getStringFromInternal(1.0f, false, false), QStringLiteral("outMode_1"));
        bool ok = true;
        // The format form has no strings to search, so reading fails and clears the flag, even for
        // a key it has just produced.
        QCOMPARE(t.getFloatFromString(QStringLiteral("outMode_2"), &ok), 0.0f);
        QVERIFY(!ok);
    }

    // A format is used when it holds exactly one int conversion; otherwise it comes back
    // unchanged. Handing an int to %s or %ld would be undefined behaviour in printf-style
    // formatting.
    void formatTakesOnlyOneIntConversion_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("key");
        QTest::newRow("int") << QStringLiteral("mode_%d") << QStringLiteral("mode_7");
        QTest::newRow("width and percent") << QStringLiteral("%03d%%") << QStringLiteral("007%");
        QTest::newRow("hex") << QStringLiteral("m%x") << QStringLiteral("m7");
        QTest::newRow("a text conversion") << QStringLiteral("m%s") << QStringLiteral("m%s");
        QTest::newRow("two conversions") << QStringLiteral("%d_%d") << QStringLiteral("%d_%d");
        QTest::newRow("long") << QStringLiteral("%ld") << QStringLiteral("%ld");
        QTest::newRow("no conversion") << QStringLiteral("mode") << QStringLiteral("mode");
    }

    void formatTakesOnlyOneIntConversion()
    {
        QFETCH(QString, format);
        QFETCH(QString, key);
        RVStringTransformer t(format, QString(), 1);
        // The count of 1 does not bound the value: 7 still yields a key.
        QCOMPARE(t.getStringFromFloat(7.0f), key);
    }

    void stringsWithIntValues()
    {
        RVStringTransformer t(abc(), QVector<int>({10, 20, 30}), false);
        QCOMPARE(t.getCount(), 3);
        QCOMPARE(t.getStringFromFloat(20.0f), QStringLiteral("B"));
        // Int values must match exactly. 25 is not moved to 20 or 30, and the 1 below is not taken
        // as a position.
        QCOMPARE(t.getStringFromFloat(25.0f), QString());
        QCOMPARE(t.getStringFromFloat(1.0f), QString());
        bool ok = false;
        QCOMPARE(t.getFloatFromString(QStringLiteral("C"), &ok), 30.0f);
        QVERIFY(ok);
        // Case counts, so "b" is not found. The result is 0 either way, and the flag alone tells a
        // failure from a real 0.
        QCOMPARE(t.getFloatFromString(QStringLiteral("b"), &ok), 0.0f);
        QVERIFY(!ok);

        // A string beyond the int values reads as its position.
        RVStringTransformer fewer(abc(), QVector<int>({10}), false);
        QCOMPARE(fewer.getFloatFromString(QStringLiteral("C"), &ok), 2.0f);
        QVERIFY(ok);
    }

    void stringsByPosition()
    {
        RVStringTransformer t(abc(), false);
        QCOMPARE(t.getCount(), 3);
        // Without int values the number is the position itself, and positions outside the list
        // give an empty text.
        QCOMPARE(t.getStringFromFloat(1.0f), QStringLiteral("B"));
        QCOMPARE(t.getStringFromFloat(3.0f), QString());
        QCOMPARE(t.getStringFromFloat(-2.0f), QString());
        bool ok = false;
        QCOMPARE(t.getFloatFromString(QStringLiteral("A"), &ok), 0.0f);
        QVERIFY(ok);

        RVStringTransformer translated(abc(), true);
        LocalizableTexts texts;
        QCOMPARE(translated.getStringFromFloat(1.0f), QStringLiteral("Bee"));
        // Reading searches the stored strings, not their translations, so the displayed "Bee"
        // cannot be read back while "B" gives its position, 1.
        QCOMPARE(translated.getFloatFromString(QStringLiteral("Bee"), &ok), 0.0f);
        QVERIFY(!ok);
        QCOMPARE(translated.getFloatFromString(QStringLiteral("B"), &ok), 1.0f);
    }

    // The trailing underscore keeps this slot from hiding the helper options() inside the class.
    void options_()
    {
        RVStringTransformer t(options(QStringLiteral("stringValues: ZrqCompRatioStrings")));
        QCOMPARE(t.getCount(), 11);
        QCOMPARE(t.getStringFromFloat(10.0f), QStringLiteral("∞:1"));

        // These options name no strings, and the ones set before stay in use beside the new int
        // values.
        t.setOptions(options(QStringLiteral("intValues: TarvoSlopes, count: 3, shouldLocalize: 1, "
                                            "localTable: Other")));
        // A count given in the options wins over the sizes of the lists, here 11 strings and 2 int
        // values.
        QCOMPARE(t.getCount(), 3);
        QCOMPARE(t.getIntValues(), QVector<int>({6, 12}));
        QVERIFY(t.shouldLocalize());
        QCOMPARE(t.getLocalTable(), QStringLiteral("Other"));
        // 12 is the second int value, so it picks the second string. No table is registered, and
        // the string is shown as it stands.
        QCOMPARE(t.getStringFromFloat(12.0f), QStringLiteral("1.1:1"));

        // Absent keys reset their fields; the lists stay.
        t.setOptions(Options());
        // Without a count in the options it falls back to the number of strings.
        QCOMPARE(t.getCount(), 11);
        QVERIFY(!t.shouldLocalize());
        QVERIFY(t.getLocalTable().isEmpty());
        QCOMPARE(t.getStringValues().size(), 11);

        // Float entries are truncated; offsets drop the first entries.
        RVStringTransformer offsetInts(options(QStringLiteral("intValues: Dedazir2SaverTimeouts")));
        QCOMPARE(offsetInts.getIntValues().size(), 8);
        QCOMPARE(offsetInts.getIntValues().first(), 60);
        RVStringTransformer unknown(options(QStringLiteral("stringValues: NoSuchTable")));
        QCOMPARE(unknown.getCount(), 0);
    }

    void stringValueSemantics()
    {
        checkValueSemantics<RVStringTransformer>(
            [](QObject* parent) {
                return new RVStringTransformer(QString(), QString(), 0, parent);
            },
            [](RVStringTransformer& t) {
                // The whole object is replaced first, so the assignment cannot undo the settings
                // that follow. The format and table name are then written through references.
                t = RVStringTransformer(abc(), QVector<int>({1, 2, 3}), true);
                configureBaseSettings(t);
                t.getLocalizedFormatRef() = QStringLiteral("k_%d");
                t.getLocalTableRef() = QStringLiteral("T");
            });
        const RVStringTransformer t(abc(), false);
        QVERIFY(t.getDescription().startsWith(QStringLiteral("<RVTransformer ")));
    }

    // Patch

    void zrqPreprocPatch_data()
    {
        QTest::addColumn<float>("mask");
        QTest::addColumn<QString>("text");
        QTest::newRow("first") << 1.0f << QStringLiteral("L");
        QTest::newRow("second") << 2.0f << QStringLiteral("R");
        QTest::newRow("both") << 3.0f << QStringLiteral("L, R");
        QTest::newRow("none") << 0.0f << QString();
        // Bit 2 stands for a third channel, and this patch has two, so the bit is ignored.
        QTest::newRow("beyond the channels") << 4.0f << QString();
        QTest::newRow("truncated") << 3.7f << QStringLiteral("L, R");
        // -1 has the bits of both channels set, so both are named.
        QTest::newRow("negative") << -1.0f << QStringLiteral("L, R");
    }

    void zrqPreprocPatch()
    {
        QFETCH(float, mask);
        QFETCH(QString, text);
        RVPatchTransformer t(options(QStringLiteral("proxyType: preproc, family: zrq")));
        QCOMPARE(t.getChannelCount(), 2);
        QCOMPARE(t.getStringFromInternal(mask, true, true), text);
        QCOMPARE(t.getStringFromFloat(mask), text);
        QCOMPARE(t.getStringFromFloat(mask, false, true), text);
    }

    void inputPatches()
    {
        RVPatchTransformer zrq(options(QStringLiteral("proxyType: input, family: zrq")));
        QCOMPARE(zrq.getProxyType(), RVProxyTypeInput);
        QCOMPARE(zrq.getChannelCount(), 6);
        // 5 sets bits 0 and 2. The names repeat for each pair of inputs, so both are L and the
        // text alone does not identify the mask.
        QCOMPARE(zrq.getStringFromFloat(5.0f), QStringLiteral("L, L"));

        RVPatchTransformer tarvo(options(QStringLiteral("proxyType: input")));
        // Options without a family select Tarvo, while the default constructor further down leaves
        // the family unknown.
        QCOMPARE(tarvo.getFamily(), RVFamilyTarvo);
        QCOMPARE(tarvo.getStringFromFloat(5.0f), QStringLiteral("A, C"));
        bool ok = false;
        // Reading takes the mask as a plain number; channel names play no part in this check.
        QCOMPARE(tarvo.getFloatFromString(QStringLiteral("5"), &ok), 5.0f);
        QVERIFY(ok);

        // An unknown type counts the inputs but names pre-processing channels.
        RVPatchTransformer odd(options(QStringLiteral("proxyType: output, family: zrq")));
        QCOMPARE(int(odd.getProxyType()), -1);
        QCOMPARE(odd.getChannelCount(), 6);
        // 7 sets three bits, but pre-processing has two names, so the third channel is shown by
        // its number, counted from 1.
        QCOMPARE(odd.getStringFromFloat(7.0f), QStringLiteral("L, R, 3"));
    }

    void patchDefaults()
    {
        const RVPatchTransformer t;
        QCOMPARE(t.getFamily(), RVFamilyUnknown);
        QCOMPARE(t.getChannelCount(), 0);
        QCOMPARE(t.getProxyType(), RVProxyTypeInput);
        QVERIFY(!t.parent());
        QVERIFY(t.getDescription().startsWith(QStringLiteral("<RVPatchTransformer ")));
    }

    void patchValueSemantics()
    {
        checkValueSemantics<RVPatchTransformer>(
            [](QObject* parent) {
                auto* t = new RVPatchTransformer();
                // The parent is set after construction, since this constructor is called without
                // one.
                t->setParent(parent);
                return t;
            },
            [](RVPatchTransformer& t) {
                t.setOptions(options(QStringLiteral("proxyType: preproc, family: zrq")));
                configureBaseSettings(t);
            });
        const RVPatchTransformer given(RVFamilyZrq, 9, RVProxyTypePreproc);
        // A count passed to the constructor is kept, although the options form gives this type and
        // family 2 channels.
        QCOMPARE(given.getChannelCount(), 9);
    }
};

QTEST_GUILESS_MAIN(TestRVStringTransformers)
#include "tst_rvstringtransformers.moc"

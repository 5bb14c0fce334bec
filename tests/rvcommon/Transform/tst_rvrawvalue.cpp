/*
 * Checks a value type that pairs a QVariant with a kind tag. The text and byte constructors and
 * validateValue() turn null content into empty content, valueFromValue() accepts or refuses input
 * according to the kind, and toChunks() and fromChunks() convert to and from lists of integers.
 * The tag steers these conversions but is ignored by comparison, so type and value are checked
 * separately where both matter. Data tables that hold the kind store it as an int, which is cast
 * back to RVRawType before use.
 */
#include "QRawData.h"
#include "RVRawValue.h"

#include <QBitArray>
#include <QtTest>

using namespace RVTransformConstants;

using Chunks = QList<unsigned int>;

class TestRVRawValue : public QObject
{
    Q_OBJECT

private slots:
    // The null value is an invalid variant tagged RVRawTypeInt, so the tag alone cannot reveal it;
    // value.isValid() can.
    void nullRawValue()
    {
        QVERIFY(!RVRawValue::kRVNullRawValue.value.isValid());
        QCOMPARE(RVRawValue::kRVNullRawValue.type, RVRawTypeInt);
    }

    void textConstructorsStoreNullAsEmpty()
    {
        // The braces matter: with parentheses, this line would declare a function instead of
        // creating an object.
        const RVRawValue plain {QString()};
        QCOMPARE(plain.type, RVRawTypeString);
        QCOMPARE(plain.value.userType(), int(QMetaType::QString));
        QVERIFY(!plain.value.isNull());
        QVERIFY(!plain.value.toString().isNull());
        QVERIFY(plain.value.toString().isEmpty());

        // A named string is passed here and a temporary further down, so both ways of handing over
        // a null string are covered.
        const QString null;
        const RVRawValue typed(RVRawTypeColor, null);
        QCOMPARE(typed.type, RVRawTypeColor);
        QVERIFY(!typed.value.toString().isNull());

        const RVRawValue moved(RVRawTypeString, QString());
        QVERIFY(!moved.value.isNull());
        QVERIFY(moved.value.toString().isEmpty());

        const RVRawValue kept(RVRawTypeString, QStringLiteral("abc"));
        QCOMPARE(kept.value, QVariant(QStringLiteral("abc")));
    }

    void byteConstructorsKeepOnlyTheBytes()
    {
        // The locked length is a setting of QRawData and not part of its bytes. The raw value
        // stores a plain QByteArray, so the setting does not travel with it.
        QRawData data(QByteArray("\x01\x02", 2), 0);
        data.setByteLenIsLocked(true);
        const RVRawValue plain(data);
        QCOMPARE(plain.type, RVRawTypeData);
        QCOMPARE(plain.value, QVariant(QByteArray("\x01\x02", 2)));
        QCOMPARE(plain.value.userType(), int(QMetaType::QByteArray));

        // Even a default QRawData must be stored as a byte array that is empty but not null.
        const RVRawValue empty(RVRawTypeData, QRawData());
        QCOMPARE(empty.value.userType(), int(QMetaType::QByteArray));
        QVERIFY(!empty.value.isNull());
        QVERIFY(!empty.value.toByteArray().isNull());

        const RVRawValue fromNullArray(RVRawTypeData, QByteArray());
        QVERIFY(!fromNullArray.value.toByteArray().isNull());

        // The type is not checked against what is stored.
        const RVRawValue mismatched(RVRawTypeDB, QByteArray("x"));
        QCOMPARE(mismatched.type, RVRawTypeDB);
        QCOMPARE(mismatched.value, QVariant(QByteArray("x")));
    }

    // Two raw values are equal when their variants are: 5 as RVRawTypeDB equals 5 as
    // RVRawTypeFreq. Code that needs the kinds to match has to compare type as well.
    void equalityAndOrderIgnoreTheType()
    {
        const RVRawValue dB(QVariant(5), RVRawTypeDB);
        const RVRawValue freq(QVariant(5), RVRawTypeFreq);
        const RVRawValue six(QVariant(6), RVRawTypeDB);
        QVERIFY(dB == freq);
        // This runs operator!= itself, so it catches a pair of operators that disagree.
        QVERIFY(!(dB != freq));
        QVERIFY(dB != six);
        QVERIFY(dB != QVariant(4));
        QVERIFY(!(dB != QVariant(5)));

        QVERIFY(dB < six);
        QVERIFY(dB <= freq);
        QVERIFY(six > freq);
        QVERIFY(freq >= dB);
        QVERIFY(!(six < dB));
        QVERIFY(dB < QVariant(6));
        QVERIFY(dB <= QVariant(5));
        QVERIFY(six > QVariant(5));
        QVERIFY(six >= QVariant(6));
        QVERIFY(!(six >= QVariant(7)));

        const RVRawValue a(RVRawTypeString, QStringLiteral("a"));
        const RVRawValue b(RVRawTypeColor, QStringLiteral("b"));
        QVERIFY(a < b);
        QVERIFY(a != b);
    }

    // For the number kinds tested, integers and doubles keep their own type, text is searched for
    // its first integer, and float or byte array input is refused. The string kind refuses a
    // number rather than formatting it. A refusal shows as an invalid variant, not as 0.
    void valueFromValue_data()
    {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("expected");

        const QVariant null;
        QTest::newRow("int kept") << QVariant(7) << int(RVRawTypeInt) << QVariant(7);
        QTest::newRow("uint kept") << QVariant(7u) << int(RVRawTypeFreq) << QVariant(7u);
        // 1 << 40 does not fit in 32 bits, so this row fails if the value is narrowed to int.
        QTest::newRow("long long kept")
            << QVariant(qlonglong(1) << 40) << int(RVRawTypeInt) << QVariant(qlonglong(1) << 40);
        QTest::newRow("unsigned long long kept")
            << QVariant(qulonglong(9)) << int(RVRawTypeInt) << QVariant(qulonglong(9));
        QTest::newRow("double stays a double")
            << QVariant(3.7) << int(RVRawTypeDB) << QVariant(3.7);
        QTest::newRow("integer text")
            << QVariant(QStringLiteral("-12")) << int(RVRawTypeDB) << QVariant(-12);
        // The letters before the number are skipped, 12 is taken, and the 3 after it is ignored.
        QTest::newRow("first integer of a text")
            << QVariant(QStringLiteral("ch 12 of 3")) << int(RVRawTypeInt) << QVariant(12);
        QTest::newRow("letter fails") << QVariant(QStringLiteral("x")) << int(RVRawTypeInt) << null;
        QTest::newRow("bool fails") << QVariant(true) << int(RVRawTypeBool) << null;
        QTest::newRow("float fails") << QVariant(1.5f) << int(RVRawTypeDB) << null;
        QTest::newRow("byte array for int fails")
            << QVariant(QByteArray("1")) << int(RVRawTypeInt) << null;
        QTest::newRow("text kept") << QVariant(QStringLiteral("#fff")) << int(RVRawTypeColor)
                                   << QVariant(QStringLiteral("#fff"));
        QTest::newRow("number for text fails") << QVariant(3) << int(RVRawTypeString) << null;
        // Two hex digits make a byte and the space is skipped: "0a ff" becomes 0x0a, 0xff.
        QTest::newRow("hex text to bytes")
            << QVariant(QStringLiteral("0a ff")) << int(RVRawTypeData)
            << QVariant(QByteArray("\x0a\xff", 2));
        QTest::newRow("bytes kept")
            << QVariant(QByteArray("ab")) << int(RVRawTypeData) << QVariant(QByteArray("ab"));
        QTest::newRow("bits kept")
            << QVariant(QBitArray(3, true)) << int(RVRawTypeData) << QVariant(QBitArray(3, true));
        QTest::newRow("number for bytes fails") << QVariant(3) << int(RVRawTypeData) << null;
        QTest::newRow("dictionary fails") << QVariant(3) << int(RVRawTypeDictionary) << null;
        QTest::newRow("array fails")
            << QVariant(QStringLiteral("3")) << int(RVRawTypeArray) << null;
        QTest::newRow("proxy fails") << QVariant(3) << int(RVRawTypeProxy) << null;
    }

    void valueFromValue()
    {
        QFETCH(QVariant, input);
        QFETCH(int, type);
        QFETCH(QVariant, expected);

        const RVRawValue raw = RVRawValue::valueFromValue(input, static_cast<RVRawType>(type));
        // The requested kind is kept even when the conversion fails.
        QCOMPARE(int(raw.type), type);
        QCOMPARE(raw.value.isValid(), expected.isValid());
        if (expected.isValid()) {
            // Needed besides the value check, since QVariant treats 7 and 7u as equal.
            QCOMPARE(raw.value.userType(), expected.userType());
            QCOMPARE(raw.value, expected);
        }
    }

    void toChunks_data()
    {
        QTest::addColumn<RVRawValue>("raw");
        QTest::addColumn<int>("count");
        QTest::addColumn<char>("fill");
        QTest::addColumn<Chunks>("chunks");

        // 258 is 0x102, so split into bytes, lowest first, it is 2, 1, 0, 0. With one chunk there
        // is no split and the whole 258 is returned.
        const RVRawValue v258(QVariant(258), RVRawTypeInt);
        QTest::newRow("int, 4 chunks") << v258 << 4 << ' ' << Chunks {2, 1, 0, 0};
        QTest::newRow("int, one chunk is the whole value") << v258 << 1 << ' ' << Chunks {258};
        QTest::newRow("int, none") << v258 << 0 << ' ' << Chunks {};
        QTest::newRow("int, negative count") << v258 << -3 << ' ' << Chunks {};
        // Negative numbers give zeros and not their two's complement bytes.
        QTest::newRow("negative int")
            << RVRawValue(QVariant(-5), RVRawTypeDB) << 3 << ' ' << Chunks {0, 0, 0};
        QTest::newRow("negative int, one chunk")
            << RVRawValue(QVariant(-5), RVRawTypeDB) << 1 << ' ' << Chunks {0};
        // A 32-bit value has four bytes. Further chunks are 0 and not the fill character 9, which
        // serves text and bytes.
        QTest::newRow("int, chunks past the fourth are 0") << RVRawValue(QVariant(0x7f030201),
            RVRawTypeInt) << 6 << '\x09' << Chunks {1, 2, 3, 0x7f, 0, 0};
        QTest::newRow("text with fill") << RVRawValue(RVRawTypeString, QStringLiteral("AB")) << 4
                                        << ' ' << Chunks {65, 66, 32, 32};
        QTest::newRow("text cut") << RVRawValue(RVRawTypeColor, QStringLiteral("ABC")) << 2 << ' '
                                  << Chunks {65, 66};
        // Text goes out as Latin-1: 233 fits, while 300 has no code there and becomes 0.
        QTest::newRow("text, codes 233 and 300")
            << RVRawValue(RVRawTypeString, QString(QChar(233)) + QChar(300)) << 3 << '\xe9'
            << Chunks {233, 0, 233};
        // Where char is signed, 0x80 is negative, so it has to be widened as an unsigned byte to
        // give 128 and not a huge number.
        QTest::newRow("bytes with fill") << RVRawValue(RVRawTypeData, QByteArray("\x80\x01", 2))
                                         << 4 << '\xff' << Chunks {128, 1, 255, 255};
        // The kind, not the stored type, selects the path: "AB" tagged as a number does not read
        // as an integer, so zeros come out.
        QTest::newRow("text value of an int kind")
            << RVRawValue(RVRawTypeDB, QStringLiteral("AB")) << 2 << ' ' << Chunks {0, 0};
    }

    void toChunks()
    {
        QFETCH(RVRawValue, raw);
        QFETCH(int, count);
        QFETCH(char, fill);
        QFETCH(Chunks, chunks);

        QCOMPARE(raw.toChunks(count, fill), chunks);
    }

    void fromChunks_data()
    {
        QTest::addColumn<Chunks>("chunks");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("expected");

        // A 0 ends text, so the 66 after it is dropped, while the data kind keeps all three bytes.
        QTest::newRow("text stops at 0")
            << Chunks {65, 0, 66} << int(RVRawTypeString) << QVariant(QStringLiteral("A"));
        // The low byte alone counts: 0x1e9 becomes 0xe9.
        QTest::newRow("text, Latin-1 low bytes") << Chunks {0x1e9,
            0x41} << int(RVRawTypeColor) << QVariant(QString(QChar(0xe9)) + QLatin1Char('A'));
        QTest::newRow("bytes keep zeros")
            << Chunks {65, 0, 66} << int(RVRawTypeData) << QVariant(QByteArray("A\0B", 3));
        QTest::newRow("bytes, low bytes")
            << Chunks {0x1ff} << int(RVRawTypeData) << QVariant(QByteArray("\xff", 1));
        QTest::newRow("int little-endian") << Chunks {1, 2} << int(RVRawTypeInt) << QVariant(513);
        // A single chunk is not cut to a byte, which mirrors toChunks() with a count of 1.
        QTest::newRow("single chunk is the value")
            << Chunks {70000} << int(RVRawTypeDB) << QVariant(70000);
        // Chunks are added at their byte positions without masking: 256 + 1 * 256 = 512, where a
        // bitwise OR would give 256.
        QTest::newRow("chunk above 255 carries")
            << Chunks {256, 1} << int(RVRawTypeInt) << QVariant(512);
        QTest::newRow("chunks past the fourth ignored")
            << Chunks {1, 0, 0, 0, 9, 9} << int(RVRawTypeInt) << QVariant(1);
        QTest::newRow("no chunk") << Chunks {} << int(RVRawTypeInt) << QVariant(0);
    }

    void fromChunks()
    {
        QFETCH(Chunks, chunks);
        QFETCH(int, type);
        QFETCH(QVariant, expected);

        const RVRawValue raw = RVRawValue::fromChunks(chunks, static_cast<RVRawType>(type));
        QCOMPARE(int(raw.type), type);
        QCOMPARE(raw.value.userType(), expected.userType());
        QCOMPARE(raw.value, expected);
    }

    void chunksRoundTrip()
    {
        const RVRawValue number(QVariant(0x12345678), RVRawTypeInt);
        // The number splits into 0x78, 0x56, 0x34, 0x12 and is rebuilt from them. Equality ignores
        // the tag, so this compares the number alone.
        QCOMPARE(RVRawValue::fromChunks(number.toChunks(4, 0), RVRawTypeInt), number);
        const RVRawValue text(RVRawTypeString, QStringLiteral("XX00"));
        // The fill has to be 0: four zeros follow the text, and reading stops at the first. With a
        // space as fill, the text would come back with four trailing spaces.
        QCOMPARE(RVRawValue::fromChunks(text.toChunks(8, 0), RVRawTypeString), text);
    }

    // Null is replaced for the string, color and data kinds. The dB and array rows stay invalid,
    // so a call to validateValue() does not guarantee a valid variant.
    void validateValue_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");

        QTest::newRow("null color")
            << int(RVRawTypeColor) << QVariant() << QVariant(QString(QLatin1String("")));
        QTest::newRow("null string held")
            << int(RVRawTypeString) << QVariant(QString()) << QVariant(QString(QLatin1String("")));
        QTest::newRow("null data") << int(RVRawTypeData) << QVariant() << QVariant(QByteArray(""));
        QTest::newRow("null dB left alone") << int(RVRawTypeDB) << QVariant() << QVariant();
        QTest::newRow("null array left alone") << int(RVRawTypeArray) << QVariant() << QVariant();
        QTest::newRow("text kept") << int(RVRawTypeString) << QVariant(QStringLiteral("x"))
                                   << QVariant(QStringLiteral("x"));
    }

    void validateValue()
    {
        QFETCH(int, type);
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);

        RVRawValue raw(before, static_cast<RVRawType>(type));
        raw.validateValue();
        QCOMPARE(int(raw.type), type);
        // Null is compared separately because a null QString equals an empty one, so the value
        // check cannot tell them apart.
        QCOMPARE(raw.value.isNull(), after.isNull());
        QCOMPARE(raw.value.isValid(), after.isValid());
        if (after.isValid()) {
            QCOMPARE(raw.value.userType(), after.userType());
            QCOMPARE(raw.value, after);
        }
    }

    void travelsInAVariant()
    {
        const RVRawValue raw(RVRawTypeColor, QStringLiteral("#429bff"));
        const QVariant carried = QVariant::fromValue(raw);
        // The type name shows that the variant carries the whole raw value and not just its inner
        // variant.
        QCOMPARE(QByteArray(carried.typeName()), QByteArray("RVRawValue"));
        const RVRawValue back = carried.value<RVRawValue>();
        // Both members are checked, since comparing the raw values with == would miss a changed
        // tag.
        QCOMPARE(back.type, RVRawTypeColor);
        QCOMPARE(back.value, raw.value);
    }
};

// Runs without an application object, so tests here must not rely on an event loop or other
// services of QCoreApplication.
QTEST_APPLESS_MAIN(TestRVRawValue)
#include "tst_rvrawvalue.moc"

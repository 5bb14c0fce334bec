/*
 * Pins down how RVVariantUtils classifies variants, how it describes them as text, and which hash
 * value qHash gives a QVariant. The classification test runs each sample through the whole table
 * of predicates and compares the names of those that hold, so a predicate that wrongly accepts a
 * value fails the row just like one that wrongly refuses it. The hash tests first fix exact values
 * per type and then use variants as set members and hash keys, where equality has to separate
 * values whose hashes collide.
 */
#include "RVVariantUtils.h"

#include <QBitArray>
#include <QDateTime>
#include <QPoint>
#include <QSet>
#include <QUrl>
#include <QVector>
#include <QtTest>

using Predicate = bool (*)(const QVariant&);

class TestRVVariantUtils : public QObject
{
    Q_OBJECT

private:
    // Calls each predicate of the table on the variant and collects the names of those that return
    // true. The names come out in table order, whatever the type of the variant.
    static QStringList predicatesThatHold(const QVariant& variant)
    {
        // The order matters: QCOMPARE on string lists is order-sensitive, so the expected lists in
        // the data function must name the predicates in this same sequence. A new predicate also
        // needs adding to the expectation of each row it accepts.
        static const QList<QPair<QString, Predicate>> predicates = {
            {"isString", &RVVariantUtils::isString},
            {"isNumber", &RVVariantUtils::isNumber},
            {"isTemporal", &RVVariantUtils::isTemporal},
            {"isData", &RVVariantUtils::isData},
            {"isVariantPointer", &RVVariantUtils::isVariantPointer},
            {"isStringList", &RVVariantUtils::isStringList},
            {"isVariantArray", &RVVariantUtils::isVariantArray},
            {"isVariantDict", &RVVariantUtils::isVariantDict},
            {"isList", &RVVariantUtils::isList},
            {"isVector", &RVVariantUtils::isVector},
            {"isSet", &RVVariantUtils::isSet},
            {"isArray", &RVVariantUtils::isArray},
            {"isHash", &RVVariantUtils::isHash},
            {"isMap", &RVVariantUtils::isMap},
            {"isMultiHash", &RVVariantUtils::isMultiHash},
            {"isMultiMap", &RVVariantUtils::isMultiMap},
            {"isDict", &RVVariantUtils::isDict},
        };
        QStringList holding;
        for (const auto& predicate : predicates) {
            if (predicate.second(variant))
                holding << predicate.first;
        }
        return holding;
    }

private slots:
    // Each row pairs a variant with the full list of predicates that accept it. Rows named "is no
    // number" and those expecting none mark the edges of the supported types.
    void eachVariantPassesExactlyItsTests_data()
    {
        QTest::addColumn<QVariant>("variant");
        QTest::addColumn<QStringList>("expected");

        const QStringList none;
        const QStringList number {"isNumber"};
        const QStringList temporal {"isTemporal"};
        // A container passes the test for its own kind and also the general one, isArray for
        // sequences or isDict for key-value types.
        const QStringList list {"isList", "isArray"};
        const QStringList vector {"isVector", "isArray"};
        const QStringList set {"isSet", "isArray"};
        const QStringList hash {"isHash", "isDict"};
        const QStringList map {"isMap", "isDict"};

        QTest::newRow("invalid") << QVariant() << none;
        QTest::newRow("string") << QVariant(QString("a")) << QStringList {"isString"};
        QTest::newRow("int") << QVariant(1) << number;
        QTest::newRow("uint") << QVariant(1u) << number;
        QTest::newRow("qlonglong") << QVariant(qlonglong(1)) << number;
        QTest::newRow("qulonglong") << QVariant(qulonglong(1)) << number;
        QTest::newRow("double") << QVariant(1.5) << number;
        // QVariant could convert bool, float, short and char to a number, but isNumber goes by the
        // stored type, and of the types tried here it accepts int, uint, qlonglong, qulonglong and
        // double.
        QTest::newRow("bool is no number") << QVariant(true) << none;
        QTest::newRow("float is no number") << QVariant(1.5f) << none;
        QTest::newRow("short is no number") << QVariant::fromValue(short(1)) << none;
        QTest::newRow("char is no number") << QVariant::fromValue(char(1)) << none;
        QTest::newRow("date") << QVariant(QDate(2020, 1, 2)) << temporal;
        QTest::newRow("time") << QVariant(QTime(1, 2)) << temporal;
        QTest::newRow("datetime") << QVariant(QDateTime::currentDateTime()) << temporal;
        QTest::newRow("bytes") << QVariant(QByteArray("x")) << QStringList {"isData"};
        QTest::newRow("bits") << QVariant(QBitArray(3)) << QStringList {"isData"};
        // isVariantPointer accepts an untyped pointer as well as a QObject pointer. The test
        // object itself serves as a valid address for both.
        QTest::newRow("void*") << QVariant::fromValue(static_cast<void*>(this))
                               << QStringList {"isVariantPointer"};
        QTest::newRow("QObject*") << QVariant::fromValue(static_cast<QObject*>(this))
                                  << QStringList {"isVariantPointer"};
        // A QStringList is an array but not a list here: isList stays false, although the
        // QList<QString> row below passes it. The two have different meta type ids, even though
        // they hold the same kind of elements.
        QTest::newRow("string list") << QVariant(QStringList {"a"})
                                     << QStringList {"isStringList", "isVariantArray", "isArray"};
        // QVariantList passes isVariantArray and isList together, while the other QList types
        // below pass isList without isVariantArray.
        QTest::newRow("variant list")
            << QVariant(QVariantList {1}) << QStringList {"isVariantArray", "isList", "isArray"};
        QTest::newRow("list of QString") << QVariant::fromValue(QList<QString> {"a"}) << list;
        QTest::newRow("list of int") << QVariant::fromValue(QList<int> {1}) << list;
        QTest::newRow("list of float") << QVariant::fromValue(QList<float> {1}) << list;
        // The element type decides too: a list of float is recognised but a list of double is not,
        // and then even isArray is false.
        QTest::newRow("list of double") << QVariant::fromValue(QList<double> {1}) << none;
        QTest::newRow("vector of QVariant") << QVariant::fromValue(QVector<QVariant> {1}) << vector;
        QTest::newRow("vector of QString") << QVariant::fromValue(QVector<QString> {"a"}) << vector;
        QTest::newRow("vector of int") << QVariant::fromValue(QVector<int> {1}) << vector;
        QTest::newRow("vector of float") << QVariant::fromValue(QVector<float> {1}) << vector;
        // As with the list of double, an element type outside the supported ones makes each
        // predicate fail.
        QTest::newRow("vector of uint") << QVariant::fromValue(QVector<uint> {1}) << none;
        QTest::newRow("set of float") << QVariant::fromValue(QSet<float> {1}) << set;
        // QSet needs a qHash for its element type, so this row compiles only with the QVariant
        // overload that the hash tests below examine.
        QTest::newRow("set of QVariant") << QVariant::fromValue(QSet<QVariant> {1}) << set;
        QTest::newRow("set of QString") << QVariant::fromValue(QSet<QString> {"a"}) << set;
        QTest::newRow("set of int") << QVariant::fromValue(QSet<int> {1}) << set;
        QTest::newRow("variant hash") << QVariant(QVariantHash {{"a", 1}})
                                      << QStringList {"isVariantDict", "isHash", "isDict"};
        QTest::newRow("variant map")
            << QVariant(QVariantMap {{"a", 1}}) << QStringList {"isVariantDict", "isMap", "isDict"};
        QTest::newRow("hash int to float")
            << QVariant::fromValue(QHash<int, float> {{1, 2}}) << hash;
        QTest::newRow("hash QVariant to QString")
            << QVariant::fromValue(QHash<QVariant, QString> {{1, "a"}}) << hash;
        // float is accepted as a key but double is not, as the next row shows.
        QTest::newRow("hash float to int")
            << QVariant::fromValue(QHash<float, int> {{1, 2}}) << hash;
        QTest::newRow("hash double to int")
            << QVariant::fromValue(QHash<double, int> {{1, 2}}) << none;
        QTest::newRow("map float to int") << QVariant::fromValue(QMap<float, int> {{1, 2}}) << map;
        QTest::newRow("map QString to QString")
            << QVariant::fromValue(QMap<QString, QString> {{"a", "b"}}) << map;
        // double is refused as a mapped type as well as a key type.
        QTest::newRow("map int to double")
            << QVariant::fromValue(QMap<int, double> {{1, 2}}) << none;
        // A multi-hash passes isMultiHash and isDict but not isHash, so code that branches on
        // isHash does not see it. Multi-maps behave the same way towards isMap.
        QTest::newRow("multi-hash QString to int") << QVariant::fromValue(
            QMultiHash<QString, int> {{"a", 1}}) << QStringList {"isMultiHash", "isDict"};
        QTest::newRow("multi-hash QVariant to QVariant") << QVariant::fromValue(
            QMultiHash<QVariant, QVariant> {{1, 2}}) << QStringList {"isMultiHash", "isDict"};
        QTest::newRow("multi-map QString to int") << QVariant::fromValue(
            QMultiMap<QString, int> {{"a", 1}}) << QStringList {"isMultiMap", "isDict"};
        QTest::newRow("multi-map int to float") << QVariant::fromValue(
            QMultiMap<int, float> {{1, 2}}) << QStringList {"isMultiMap", "isDict"};
        QTest::newRow("point") << QVariant(QPoint(1, 2)) << none;
    }

    void eachVariantPassesExactlyItsTests()
    {
        QFETCH(QVariant, variant);
        QFETCH(QStringList, expected);
        // Comparing whole lists proves both directions at once: the expected predicates hold, and
        // the others in the table do not.
        QCOMPARE(predicatesThatHold(variant), expected);
    }

    void multiContainersIterateThroughVariant()
    {
        // The declared multi-hash and multi-map types come with their iteration converter.
        const QVariant variant = QVariant::fromValue(QMultiMap<QString, int> {{"a", 1}, {"a", 2}});
        QVERIFY(variant.canConvert<QVariantMap>());
        // The iterable counts both entries stored under "a", so going through the variant does not
        // merge duplicate keys.
        QCOMPARE(variant.value<QAssociativeIterable>().size(), 2);
        QVERIFY(variant.value<QVariantMap>().contains("a"));
        // The registered name has no space after the comma, and the comparison is by exact text.
        QCOMPARE(QMetaType::typeName(variant.userType()), "QMultiMap<QString,int>");
    }

    // The text holds the numeric type id and the type name: 2 for int, 11 for QStringList and 0
    // for an invalid variant. The invalid variant has no name, so its text ends with the space
    // after the last colon.
    void logVariantTypeNamesIdAndTypeName()
    {
        QCOMPARE(RVVariantUtils::logVariantType(QVariant(7)),
            QString("# QVariant: type: 2 , typeName: int"));
        QCOMPARE(RVVariantUtils::logVariantType(QVariant(QStringList())),
            QString("# QVariant: type: 11 , typeName: QStringList"));
        QCOMPARE(RVVariantUtils::logVariantType(QVariant()),
            QString("# QVariant: type: 0 , typeName: "));
    }

    void hashFollowsTheVariantType_data()
    {
        QTest::addColumn<QVariant>("variant");
        QTest::addColumn<uint>("expected");

        const QDate date(2021, 3, 4);
        // 0xFFFFFFFF is -1 as a uint. Invalid variants and types without a hash of their own, such
        // as the list, point and user type below, share this one value.
        QTest::newRow("invalid") << QVariant() << 0xFFFFFFFFu;
        QTest::newRow("variant list") << QVariant(QVariantList {1, 2}) << 0xFFFFFFFFu;
        QTest::newRow("point") << QVariant(QPoint(1, 2)) << 0xFFFFFFFFu;
        QTest::newRow("user type") << QVariant::fromValue(QList<int> {1}) << 0xFFFFFFFFu;
        QTest::newRow("int 5") << QVariant(5) << 5u;
        // A negative int is reinterpreted as unsigned: 2^32 - 2 = 0xFFFFFFFE.
        QTest::newRow("int -2") << QVariant(-2) << 0xFFFFFFFEu;
        QTest::newRow("bool") << QVariant(true) << 1u;
        QTest::newRow("uint") << QVariant(7u) << 7u;
        QTest::newRow("double") << QVariant(3.0) << 3u;
        // Low 32 bits of v XOR (v >> 31).
        QTest::newRow("qlonglong 2^32") << QVariant(qlonglong(1) << 32) << 2u;
        // For -1 the low 32 bits of both operands are ones, so the XOR gives 0.
        QTest::newRow("qlonglong -1") << QVariant(qlonglong(-1)) << 0u;
        // 0x80000000 >> 31 is 1, and 0x80000000 XOR 1 is 0x80000001.
        QTest::newRow("qulonglong 2^31") << QVariant(qulonglong(0x80000000u)) << 0x80000001u;
        QTest::newRow("char") << QVariant(QChar(0x263A)) << 0x263Au;
        // Text is hashed with seed 0, so the value does not change from one run to the next as it
        // would with Qt's random hash seed.
        QTest::newRow("string") << QVariant(QString("abc")) << qHash(QString("abc"), 0);
        // The string list is hashed through its toString() form, not element by element.
        QTest::newRow("string list")
            << QVariant(QStringList {"abc"}) << qHash(QVariant(QStringList {"abc"}).toString(), 0);
        // A date is hashed as its ISO text, here "2021-03-04".
        QTest::newRow("date") << QVariant(date) << qHash(date.toString(Qt::ISODate), 0);
        QTest::newRow("url") << QVariant(QUrl("http://h/p")) << qHash(QString("http://h/p"), 0);
        QTest::newRow("bytes") << QVariant(QByteArray("xyz")) << qHash(QByteArray("xyz"), 0);
    }

    void hashFollowsTheVariantType()
    {
        QFETCH(QVariant, variant);
        QFETCH(uint, expected);
        QCOMPARE(qHash(variant), expected);
    }

    void variantsServeAsSetMembersAndHashKeys()
    {
        // Five values go in, but the second 1 and the second "a" equal earlier members, so three
        // remain.
        QSet<QVariant> set {1, QString("a"), 1, QString("a"), 2.5};
        QCOMPARE(set.size(), 3);
        QVERIFY(set.contains(QString("a")));
        QVERIFY(!set.contains(QString("b")));

        // The three keys used here all have the hash 0xFFFFFFFF according to the table above. They
        // stay separate entries because QHash compares colliding keys for equality, so the lookup
        // of the second list must still find 3.
        QHash<QVariant, int> hash;
        hash.insert(QVariant(), 1);
        hash.insert(QVariantList {1}, 2);
        hash.insert(QVariantList {2}, 3);
        QCOMPARE(hash.size(), 3);
        QCOMPARE(hash.value(QVariantList {2}), 3);
    }
};

QTEST_GUILESS_MAIN(TestRVVariantUtils)
#include "tst_rvvariantutils.moc"

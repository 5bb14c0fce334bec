/*
 * Checks how a QObjectXML subclass maps its Qt properties to and from XML keys, and how
 * RVDataUtils turns hex text into bytes. Settings offers a property for each value type the tests
 * need, and one key whose element name differs from it. The tests set a member or property and
 * read it through the xml methods, or restore from a hash and read the property back. A slot
 * ending in _data fills the rows that the slot of the same name fetches by column name. No objects
 * are shared between tests.
 */
#include "QObjectXML.h"
#include "RVDataUtils.h"

#include <QDateTime>
#include <QtTest>

// Each property is bound straight to a member, so a test can set the member and read it by key, or
// restore by key and inspect the member.
class Settings : public QObjectXML
{
    Q_OBJECT
    Q_PROPERTY(double ratio MEMBER m_ratio)
    Q_PROPERTY(QString title MEMBER m_title)
    Q_PROPERTY(QString newName MEMBER m_newName)
    Q_PROPERTY(int count MEMBER m_count)
    Q_PROPERTY(QVariant any MEMBER m_any)
    Q_PROPERTY(QDateTime stamp MEMBER m_stamp)
    Q_PROPERTY(QDate day MEMBER m_day)
    Q_PROPERTY(QTime time MEMBER m_time)

public:
    // Only "count" gets a different element name, differing just in case. That is enough to show
    // whether a lookup goes by key or by child name.
    QString xmlChildNameForKey(const QString& key) const override
    {
        return key == "count" ? QStringLiteral("Count") : key;
    }

    // The numeric members start at zero because the rows for refused restores expect 0 and 0.0 as
    // the untouched value.
    double m_ratio = 0;
    QString m_title;
    QString m_newName;
    int m_count = 0;
    QVariant m_any;
    QDateTime m_stamp;
    QDate m_day;
    QTime m_time;
};

// Q_OBJECT gives this class a meta-object with its own class name. Without it the meta-object
// would still report Settings, although nothing else is added here.
class DerivedSettings : public Settings
{
    Q_OBJECT
};

class TestQObjectXML : public QObject
{
    Q_OBJECT

private slots:
    void elementIsNamedAfterTheMostDerivedClass()
    {
        Settings settings;
        DerivedSettings derived;
        QCOMPARE(settings.xmlNodeName(), QString("Settings"));
        QCOMPARE(derived.xmlNodeName(), QString("DerivedSettings"));
        QCOMPARE(derived.xmlRepresentation(),
            QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DerivedSettings/>\n"));
        QCOMPARE(QObjectXML().xmlNodeName(), QString("QObjectXML"));
    }

    void valueOfAKeyIsItsProperty()
    {
        Settings settings;
        settings.m_count = 4;
        QCOMPARE(settings.xmlValueForKey("count"), QVariant(4));
        // An unknown key yields an invalid variant, which differs from a valid one holding zero or
        // an empty string.
        QVERIFY(!settings.xmlValueForKey("missing").isValid());

        // A nested object held as "QObjectXML*" yields itself, ready to be written as an element.
        Settings nested;
        settings.m_any = QVariant::fromValue<QObjectXML*>(&nested);
        const QVariant value = settings.xmlValueForKey("any");
        QCOMPARE(value.typeName(), "QObjectXML*");
        QCOMPARE(value.value<QObjectXML*>(), &nested);
        // Any other pointer type is passed on as it is.
        settings.m_any = QVariant::fromValue<QObject*>(&nested);
        QCOMPARE(settings.xmlValueForKey("any").typeName(), "QObject*");
    }

    void restoresOneKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantHash>("xml");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<QVariant>("value");

        QTest::newRow("double from text")
            << "ratio" << QVariantHash {{"ratio", "1.5"}} << true << QVariant(1.5);
        // Entities in the hash count as plain text, since decoding belongs to the reading step.
        // Decoding again here would turn "A&amp;B" into "A&B".
        QTest::newRow("string as read, decoded once")
            << "title" << QVariantHash {{"title", "A&amp;B &lt;x&gt;"}} << true
            << QVariant("A&amp;B &lt;x&gt;");
        QTest::newRow("child name")
            << "count" << QVariantHash {{"Count", "12"}} << true << QVariant(12);
        // The hash is searched by child name, "Count", so an entry under the key itself is not
        // found and the count stays 0.
        QTest::newRow("key is not the child name")
            << "count" << QVariantHash {{"count", "12"}} << false << QVariant(0);
        QTest::newRow("missing") << "ratio" << QVariantHash {{"other", "1"}} << false
                                 << QVariant(0.0);
        // An entry that exists but holds a null variant counts as not restored, just like a
        // missing one.
        QTest::newRow("null entry")
            << "ratio" << QVariantHash {{"ratio", QVariant()}} << false << QVariant(0.0);
        QTest::newRow("does not convert")
            << "ratio" << QVariantHash {{"ratio", "abc"}} << false << QVariant(0.0);
        // A QVariant property takes the nested hash whole, with no conversion to text.
        QTest::newRow("not a string") << "any" << QVariantHash {{"any", QVariantHash {{"x", "1"}}}}
                                      << true << QVariant(QVariantHash {{"x", "1"}});
    }

    void restoresOneKey()
    {
        QFETCH(QString, key);
        QFETCH(QVariantHash, xml);
        QFETCH(bool, restored);
        QFETCH(QVariant, value);

        Settings settings;
        QCOMPARE(settings.xmlRestoreValueForKey(key, xml), restored);
        // This is checked for failing rows too: a refused restore must leave the property at its
        // initial value.
        QCOMPARE(settings.property(qPrintable(key)), value);
    }

    void restorationValue()
    {
        Settings settings;
        QCOMPARE(settings.xmlRestorationValueForKey("title", {{"title", "a&amp;b"}}),
            QVariant("a&amp;b"));
        // The value comes back with the type it has in the hash, and again only the child name
        // finds it.
        QCOMPARE(settings.xmlRestorationValueForKey("count", {{"Count", 3}}), QVariant(3));
        QVERIFY(!settings.xmlRestorationValueForKey("count", {{"count", 3}}).isValid());
    }

    void oldAndNewKeyNames()
    {
        Settings settings;
        // Setting an undeclared property makes QObject create a dynamic one and report false. So
        // "oldName" does not end the search, and "newName" gets the value next.
        QVERIFY(settings.xmlRestoreValueForKeys({"oldName", "newName"}, {{"oldName", "v&w"}}));
        QCOMPARE(settings.m_newName, QString("v&w"));
        // The old name was offered first and became a dynamic property.
        QVERIFY(settings.dynamicPropertyNames().contains("oldName"));
        QCOMPARE(settings.property("oldName"), QVariant("v&w"));

        Settings fresh;
        // Even when only the new name is in the hash, its value is offered to "oldName" first,
        // which leaves the dynamic property behind.
        QVERIFY(fresh.xmlRestoreValueForKeys({"oldName", "newName"}, {{"newName", "n"}}));
        QCOMPARE(fresh.m_newName, QString("n"));
        QVERIFY(fresh.dynamicPropertyNames().contains("oldName"));

        Settings none;
        // With no value found nothing is offered, so no dynamic property appears.
        QVERIFY(!none.xmlRestoreValueForKeys({"oldName", "newName"}, {{"other", "n"}}));
        QVERIFY(none.dynamicPropertyNames().isEmpty());

        // The first value found is offered to every key; none accepts it.
        Settings refused;
        // "x" converts neither to double nor to int. The "2" under "Count" would fit but is not
        // tried, so the count stays 0.
        QVERIFY(
            !refused.xmlRestoreValueForKeys({"ratio", "count"}, {{"ratio", "x"}, {"Count", "2"}}));
        QCOMPARE(refused.m_count, 0);
    }

    void dateFormat_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");

        // One fixed moment feeds the rows, and its text form reads "Tue Jan 2 03:04:05 2024".
        const QDateTime stamp(QDate(2024, 1, 2), QTime(3, 4, 5));
        QTest::newRow("text date string")
            << "title" << QVariant(stamp.toString(Qt::TextDate)) << "2024-01-02";
        QTest::newRow("empty string") << "title" << QVariant(QString("")) << "";
        // Only text in the Qt::TextDate form is recognised; an ISO date gives an empty result.
        QTest::newRow("other text") << "title" << QVariant("2024-01-02") << "";
        QTest::newRow("date-time") << "stamp" << QVariant(stamp) << "2024-01-02";
        // A bare date or time is not formatted either: only a full date-time, or its text form,
        // gives output.
        QTest::newRow("date") << "day" << QVariant(stamp.date()) << "";
        QTest::newRow("time") << "time" << QVariant(stamp.time()) << "";
        QTest::newRow("number") << "count" << QVariant(3) << "";
    }

    void dateFormat()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);

        Settings settings;
        // Guards the rows themselves: a value that does not fit its property would otherwise leave
        // the default in place and test the wrong thing.
        QVERIFY(settings.setProperty(qPrintable(key), value));
        const QVariant result = settings.xmlValueForKeyUsingDateFormat(key, "yyyy-MM-dd");
        QCOMPARE(result.userType(), int(QMetaType::QString));
        QCOMPARE(result.toString(), expected);
        // QString compares null and empty as equal, so the comparison above cannot tell them
        // apart. This requires an empty string that is not null.
        QVERIFY(!result.isNull());
    }

    void dataFromXMLString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        // The lengths are given explicitly so that the expected bytes do not depend on a
        // terminating zero.
        QTest::newRow("groups") << "0A 1b FF" << QByteArray("\x0a\x1b\xff", 3);
        // A group of one digit gives no byte and does not borrow from its neighbour: "A 0B" is
        // 0x0b, not 0xa0 followed by a leftover.
        QTest::newRow("short group skipped") << "A 0B" << QByteArray("\x0b", 1);
        QTest::newRow("one group of two bytes") << "0A0B" << QByteArray("\x0a\x0b", 2);
        QTest::newRow("empty") << "" << QByteArray();
        QTest::newRow("double blanks") << "01  02 " << QByteArray("\x01\x02", 2);
        // Dropping "x" and "G" leaves the digits 0 and 1, which make the single byte 0x01.
        QTest::newRow("non-hex ignored") << "0x1G" << QByteArray("\x01", 1);
    }

    void dataFromXMLString()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        const QByteArray data = RVDataUtils::dataFromXMLString(text);
        QCOMPARE(data, expected);
        // The result must carry no spare capacity, whatever was skipped in the text.
        QCOMPARE(data.capacity(), data.size());
    }
};

// The moc output is included below because the Q_OBJECT classes are defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestQObjectXML)
#include "tst_qobjectxml.moc"

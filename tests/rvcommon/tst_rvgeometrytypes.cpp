/*
 * Checks the colour and inset structures, mainly how they are written as text and read back, and a
 * strict overlap test for rectangles. The two readers treat bad input differently: the colour
 * reader fills what it can by position and leaves 0 elsewhere, while the inset reader collects
 * numbers and gives all zeros unless it finds four. The writers differ too, with six significant
 * digits for colours and six decimals for insets. A text round trip therefore keeps a value only
 * up to that rounding, and the checks allow for it.
 */
#include "RVGeometryTypes.h"

#include <QMetaProperty>
#include <QtTest>

class TestRVGeometryTypes : public QObject
{
    Q_OBJECT

private slots:
    void colourText_data()
    {
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("g");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("a");
        QTest::addColumn<QString>("text");

        QTest::newRow("simple") << 1.0 << 0.5 << 0.0 << 1.0 << "{1; 0.5; 0; 1}";
        // With six significant digits, 10000000 switches to the exponent form 1e+07, while 255 is
        // still written out. The reader has to accept both forms.
        QTest::newRow("negative and large")
            << -1.0 << 255.0 << 1e7 << 0.25 << "{-1; 255; 1e+07; 0.25}";
        QTest::newRow("six significant digits")
            << 0.123456789 << 0.0 << 0.0 << 0.0 << "{0.123457; 0; 0; 0}";
    }

    void colourText()
    {
        QFETCH(double, r);
        QFETCH(double, g);
        QFETCH(double, b);
        QFETCH(double, a);
        QFETCH(QString, text);

        const RVRGBColor color = RVRGBColorMake(r, g, b, a);
        QCOMPARE(RVStringFromRVRGBColor(color), text);
        // The text holds six significant digits; it reads back into that rounding.
        const RVRGBColor back = RVRGBColorFromString(text);
        // Writing the value read back must give the same text, so the rounding happens once and
        // does not add up over repeated trips.
        QCOMPARE(RVStringFromRVRGBColor(back), text);
        // The tolerance is absolute up to 1 and relative above it. For 0.123456789 read back as
        // 0.123457 the difference is about 2.1e-7, within 1e-6.
        QVERIFY(qAbs(back.r - r) <= 1e-6 * qMax(1.0, qAbs(r)));
    }

    void colourFromShortOrMalformedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("g");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("a");

        QTest::newRow("empty") << "" << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("two numbers") << "{0.25; 0.75}" << 0.25 << 0.75 << 0.0 << 0.0;
        // Empty parts vanish before positions are counted, so the 2 becomes the second component
        // and not the third.
        QTest::newRow("empty parts dropped") << "{1;;2}" << 1.0 << 2.0 << 0.0 << 0.0;
        // A part that is no number still takes its place, as 0, so the parts after it do not move.
        // The inset reader skips such a part instead.
        QTest::newRow("not a number gives 0") << "{x; 1; 2; 3}" << 0.0 << 1.0 << 2.0 << 3.0;
        QTest::newRow("no braces") << "1; 2; 3; 4" << 1.0 << 2.0 << 3.0 << 4.0;
        QTest::newRow("extra parts ignored") << "{1; 2; 3; 4; 5}" << 1.0 << 2.0 << 3.0 << 4.0;
    }

    void colourFromShortOrMalformedText()
    {
        QFETCH(QString, text);
        QFETCH(double, r);
        QFETCH(double, g);
        QFETCH(double, b);
        QFETCH(double, a);

        const RVRGBColor color = RVRGBColorFromString(text);
        QCOMPARE(color.r, r);
        QCOMPARE(color.g, g);
        QCOMPARE(color.b, b);
        QCOMPARE(color.a, a);
    }

    // The results are those of a tolerance relative to the smaller value. Against 0 that tolerance
    // is itself 0, so even 1e-20 counts as different, whereas 1 and 1 + 1e-13 are equal.
    void colourEqualityIsFuzzy()
    {
        const RVRGBColor zero = RVRGBColorMake(0, 0.5, 1, 1);
        QVERIFY(RVRGBColorEqualsColor(zero, zero));
        QVERIFY(!RVRGBColorEqualsColor(zero, RVRGBColorMake(1e-20, 0.5, 1, 1)));
        QVERIFY(RVRGBColorEqualsColor(zero, RVRGBColorMake(0, 0.5, 1 + 1e-13, 1)));
        QVERIFY(!RVRGBColorEqualsColor(zero, RVRGBColorMake(0, 0.5, 1, 1.001)));
    }

    void colourIsAGadget()
    {
        const QMetaObject& meta = RVRGBColor::staticMetaObject;
        QCOMPARE(meta.propertyCount(), 4);
        QCOMPARE(QByteArray(meta.property(0).name()), QByteArray("r"));
        QCOMPARE(QByteArray(meta.property(3).name()), QByteArray("a"));
        RVRGBColor color;
        // Properties are numbered in the order r, g, b, a, so index 2 has to reach b.
        QVERIFY(meta.property(2).writeOnGadget(&color, 0.75));
        QCOMPARE(color.b, 0.75);
        QCOMPARE(QVariant::fromValue(color).value<RVRGBColor>().b, 0.75);
    }

    // Values stand in the order top, left, bottom, right, both in the text and in the arguments of
    // RVRectInsetsMake.
    void insetsText()
    {
        const RVRectInsets insets = RVRectInsetsMake(1.5, 2, -3.25, 0);
        const QString text = qStringFromRVRectInsets(insets);
        QCOMPARE(text, QStringLiteral("{1.500000; 2.000000; -3.250000; 0.000000}"));
        // These four values fit into six decimals, so they survive the trip. The next case loses
        // its seventh decimal.
        QVERIFY(RVRectInsetsEqualsRectInsets(RVRectInsetsFromString(text), insets));

        const RVRectInsets fine = RVRectInsetsMake(0.1234567, 10, 20, 30);
        const RVRectInsets back = RVRectInsetsFromString(qStringFromRVRectInsets(fine));
        QCOMPARE(back.top, 0.123457);
        QCOMPARE(back.right, 30.0);
    }

    void insetsFromMalformedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("right");

        QTest::newRow("empty") << "" << 0.0 << 0.0 << 0.0 << 0.0;
        // Fewer than four numbers discard the whole text, where the colour reader would have kept
        // the ones it found.
        QTest::newRow("three numbers") << "{1; 2; 3}" << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("no numbers") << "{a; b; c; d}" << 0.0 << 0.0 << 0.0 << 0.0;
        // The word is passed over and the later numbers move up: 2 becomes left, although it
        // stands third in the text.
        QTest::newRow("words between are skipped")
            << "{1.5; x; 2; 3; 4}" << 1.5 << 2.0 << 3.0 << 4.0;
        // Reading starts at the second character, where a brace is expected before it. Here that
        // loses the 5, three numbers remain, and the result is all zeros.
        QTest::newRow("first character is never read") << "5; 1; 2; 3" << 0.0 << 0.0 << 0.0 << 0.0;
        // The minus sign must be read as part of the number and not as a separator.
        QTest::newRow("negative") << "{-1; -2; -3; -4}" << -1.0 << -2.0 << -3.0 << -4.0;
    }

    void insetsFromMalformedText()
    {
        QFETCH(QString, text);
        QFETCH(double, top);
        QFETCH(double, left);
        QFETCH(double, bottom);
        QFETCH(double, right);

        const RVRectInsets insets = RVRectInsetsFromString(text);
        QCOMPARE(insets.top, top);
        QCOMPARE(insets.left, left);
        QCOMPARE(insets.bottom, bottom);
        QCOMPARE(insets.right, right);
    }

    // Insets follow the same relative tolerance as colours, so an inset of exactly 0 equals
    // nothing but 0.
    void insetsEqualityIsFuzzy()
    {
        const RVRectInsets a = RVRectInsetsMake(0, 1, 2, 3);
        QVERIFY(RVRectInsetsEqualsRectInsets(a, RVRectInsetsMake(0, 1, 2 + 1e-13, 3)));
        QVERIFY(!RVRectInsetsEqualsRectInsets(a, RVRectInsetsMake(1e-20, 1, 2, 3)));
    }

    // Sharing an edge or a corner is not an intersection: a rectangle starting at x = 10 fails
    // against one that ends at 10, because the comparisons are strict.
    void strictIntersection_data()
    {
        QTest::addColumn<QRectF>("first");
        QTest::addColumn<QRectF>("second");
        QTest::addColumn<bool>("intersects");

        const QRectF square(0, 0, 10, 10);
        QTest::newRow("touching on the right") << square << QRectF(10, 0, 5, 5) << false;
        QTest::newRow("touching below") << square << QRectF(0, 10, 5, 5) << false;
        QTest::newRow("touching at a corner") << square << QRectF(10, 10, 5, 5) << false;
        QTest::newRow("overlapping corner") << square << QRectF(9.5, 9.5, 1, 1) << true;
        QTest::newRow("inside") << square << QRectF(2, 2, 1, 1) << true;
        QTest::newRow("apart") << square << QRectF(20, 0, 1, 1) << false;
        // The ranges on x overlap, 5 to 6 within 0 to 10, but on y 11 lies beyond 10. Both axes
        // have to overlap.
        QTest::newRow("overlapping on x only") << square << QRectF(5, 11, 1, 1) << false;
        // A rectangle without any area still counts when its point lies inside, since 0 < 5 and 5
        // < 10 hold on both axes. QRectF::intersects answers false here, so it cannot replace this
        // function.
        QTest::newRow("empty inside") << square << QRectF(5, 5, 0, 0) << true;
    }

    void strictIntersection()
    {
        QFETCH(QRectF, first);
        QFETCH(QRectF, second);
        QFETCH(bool, intersects);

        QCOMPARE(qRectFStrictlyIntersectsQRectF(first, second), intersects);
        // The answer must not depend on the order of the arguments, so each row is checked both
        // ways.
        QCOMPARE(qRectFStrictlyIntersectsQRectF(second, first), intersects);
    }
};

QTEST_GUILESS_MAIN(TestRVGeometryTypes)
#include "tst_rvgeometrytypes.moc"

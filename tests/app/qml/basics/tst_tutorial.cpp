/*
 * Drives the tutorial page with clicks and property writes and checks what it shows. The root's
 * tutorialIndex is the central state: the list's scroll position, the pictures' opacity and the
 * visibility of the two buttons are checked against it. Each test starts from a freshly loaded
 * page, and showPicture() brings it to the picture a test row needs. The index is compared at once
 * after a step, while scrolling and fading are mostly awaited.
 */
#include "ViewFixture.h"

#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QStringList kPictures = {"Quil_Step_0_Windows.png", "Quil_Step_1.png", "Quil_Step_2.png",
    "Quil_Step_3.png", "Quil_Step_4.png", "Quil_Step_5.png"};
// Index of the last entry in kPictures, so the two have to change together.
constexpr int kLast = 5;

} // namespace

class tst_Tutorial : public ViewTestBase
{
    Q_OBJECT

private slots:
    void init();
    void picturesOfThisPlatform();
    void clickMovesBetweenPictures_data();
    void clickMovesBetweenPictures();
    void buttonsEndTheTutorial_data();
    void buttonsEndTheTutorial();
    void restartShowsTheFirstPicture();

private:
    QQuickItem* demo() const { return m_fx->root(); }
    int index() const { return demo()->property("tutorialIndex").toInt(); }
    void showPicture(int index);
};

void tst_Tutorial::init()
{
    ViewTestBase::init();
    // The width of 480 matters: one picture takes 480 pixels of contentX, and clicks are split at
    // 240.
    QVERIFY2(
        m_fx->load("qrc:/QuilDemo.qml", QSize(480, 320)), qPrintable(m_fx->errors().join('\n')));
}

void tst_Tutorial::showPicture(int target)
{
    demo()->setProperty("tutorialIndex", target);
    QCOMPARE(index(), target);
    QQuickItem* list = m_fx->item("tutorialPictures");
    // Waits until the list has come to rest, for example at 1440 for picture 3, so that a
    // following click meets a settled page.
    QTRY_COMPARE(list->property("contentX").toReal(), target * 480.0);
}

void tst_Tutorial::picturesOfThisPlatform()
{
    QCOMPARE(m_fx->eval("pictureNames").toStringList(), kPictures);
    for (const QString& picture : kPictures)
        QVERIFY2(QFile::exists(":/images/Presenter/" + picture), qPrintable(picture));
    QCOMPARE(index(), 0);
    QQuickItem* first = m_fx->item("tutorialPicture0");
    // Loading and fading in may take several frames; grabbing earlier could catch an empty or
    // half-faded picture.
    QTRY_COMPARE(first->property("status").toInt(), 1); // Image.Ready
    QTRY_COMPARE(first->opacity(), 1.0);
    QVERIFY(ViewFixture::hasContent(m_fx->grab()));
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("first")));
}

void tst_Tutorial::clickMovesBetweenPictures_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<qreal>("x");
    QTest::addColumn<int>("to");

    // Nothing precedes the first picture, so its left half goes forward too.
    QTest::newRow("first, left half") << 0 << 60.0 << 1;
    QTest::newRow("first, right half") << 0 << 420.0 << 1;
    QTest::newRow("second, left half") << 1 << 60.0 << 0;
    // 239 and 240 straddle the middle of the page: 240 already belongs to the right half.
    QTest::newRow("middle, left half") << 3 << 239.0 << 2;
    QTest::newRow("middle, right half") << 3 << 240.0 << 4;
    QTest::newRow("last, right half") << kLast << 420.0 << kLast;
}

void tst_Tutorial::clickMovesBetweenPictures()
{
    QFETCH(int, from);
    QFETCH(qreal, x);
    QFETCH(int, to);

    showPicture(from);
    m_fx->click(demo(), Qt::LeftButton, QPointF(x, 100));
    QCOMPARE(index(), to);
    QTRY_COMPARE(m_fx->item("tutorialPictures")->property("contentX").toReal(), to * 480.0);
    QQuickItem* picture = m_fx->item(QStringLiteral("tutorialPicture%1").arg(to));
    QVERIFY(picture);
    QTRY_COMPARE(picture->opacity(), 1.0);
}

void tst_Tutorial::buttonsEndTheTutorial_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<bool>("skipShown");
    QTest::addColumn<bool>("doneShown");

    QTest::newRow("first") << 0 << false << false;
    QTest::newRow("second") << 1 << true << false;
    QTest::newRow("fifth") << 4 << true << false;
    QTest::newRow("last") << kLast << false << true;
}

void tst_Tutorial::buttonsEndTheTutorial()
{
    QFETCH(int, picture);
    QFETCH(bool, skipShown);
    QFETCH(bool, doneShown);

    showPicture(picture);
    QQuickItem* skip = m_fx->item("skipButton");
    QQuickItem* done = m_fx->item("doneButton");
    QCOMPARE(skip->isVisible(), skipShown);
    QCOMPARE(done->isVisible(), doneShown);

    if (picture == kLast) {
        QTRY_COMPARE(m_fx->item("tutorialPicture5")->opacity(), 1.0);
        QVERIFY(m_fx->saveScreenshot(QStringLiteral("last")));
    }

    // Created after showPicture(), so it counts only what the click emits.
    QSignalSpy completed(demo(), SIGNAL(demoCompleted()));
    // No row shows both buttons, and the first picture shows neither, so there is nothing to
    // click.
    if (skipShown || doneShown) {
        m_fx->click(skipShown ? skip : done);
        QCOMPARE(completed.count(), 1);
        // The button takes the click: the tutorial stays on its picture.
        QCOMPARE(index(), picture);
    }
}

void tst_Tutorial::restartShowsTheFirstPicture()
{
    // Five clicks in the right half, with no wait between them, have to take the index from 0 to 5
    // even if the list is still moving.
    for (int step = 0; step < kLast; ++step)
        m_fx->click(demo(), Qt::LeftButton, QPointF(400, 100));
    QCOMPARE(index(), kLast);
    QTRY_COMPARE(m_fx->item("tutorialPicture5")->opacity(), 1.0);

    // As the settings page restarts it.
    demo()->setProperty("tutorialIndex", 0);
    QCOMPARE(index(), 0);
    // Compared without waiting, unlike the other scroll checks: going back to the start has to be
    // a jump, not a scroll through the pictures.
    QCOMPARE(m_fx->item("tutorialPictures")->property("contentX").toReal(), 0.0);
    QTRY_COMPARE(m_fx->item("tutorialPicture0")->opacity(), 1.0);
    QVERIFY(!m_fx->item("skipButton")->isVisible());
    QVERIFY(!m_fx->item("doneButton")->isVisible());
}

QTEST_MAIN(tst_Tutorial)
#include "tst_tutorial.moc"

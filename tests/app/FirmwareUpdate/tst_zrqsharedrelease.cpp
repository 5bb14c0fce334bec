#include "ZrqSharedRelease.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

// An object held by several holders on several threads is released once, by the last to let go,
// on its own thread.
class tst_ZrqSharedRelease : public QObject
{
    Q_OBJECT

private slots:
    void lastHolderReleases_data();
    void lastHolderReleases();
};

void tst_ZrqSharedRelease::lastHolderReleases_data()
{
    QTest::addColumn<int>("holders");

    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    QTest::newRow("eight") << 8;
}

void tst_ZrqSharedRelease::lastHolderReleases()
{
    QFETCH(int, holders);

    auto* object = new QObject;
    int destroyed = 0;
    connect(object, &QObject::destroyed, this, [&destroyed] { ++destroyed; });
    const ZrqSharedRelease release(object, holders);

    // All but one let go at once, each on a thread of its own.
    QSemaphore go;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 1; i < holders; ++i) {
        threads.emplace_back(QThread::create([release, &go] {
            go.acquire();
            release.letGo();
        }));
        threads.back()->start();
    }
    go.release(holders - 1);
    for (const auto& thread : threads)
        QVERIFY(thread->wait(30000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(destroyed, 0);

    std::unique_ptr<QThread> last(QThread::create([release] { release.letGo(); }));
    last->start();
    QVERIFY(last->wait(30000));
    QTRY_COMPARE(destroyed, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(destroyed, 1);
}

QTEST_GUILESS_MAIN(tst_ZrqSharedRelease)
#include "tst_zrqsharedrelease.moc"

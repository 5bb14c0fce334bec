// Queries queued behind the value lists' query thread, as at a close while the views still read
// their lists: once withdrawn, none of them is read before the thread ends.

#include "QuilListQueries.h"

#include <QAbstractItemModel>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

constexpr int kModels = 4;
// The thread and the lists are slow under the sanitizers on a loaded machine.
constexpr int kWaitMs = 120000;

// Counts the query thread's results, on that thread.
class QueryCount : public QObject
{
    Q_OBJECT

public:
    std::atomic<int> count {0};

public slots:
    void onQueryCompleted() { ++count; }
};

QThread* queryThreadOf(const QQmlEngine& engine)
{
    for (QThread* thread : engine.findChildren<QThread*>()) {
        if (qstrcmp(thread->metaObject()->className(), "QQuickXmlQueryEngine") == 0)
            return thread;
    }
    return nullptr;
}

} // namespace

class tst_QuilListQueries : public QObject
{
    Q_OBJECT

private slots:
    void queuedQueriesAreReadOnlyWhenKept_data();
    void queuedQueriesAreReadOnlyWhenKept();
};

void tst_QuilListQueries::queuedQueriesAreReadOnlyWhenKept_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<int>("read");
    QTest::newRow("kept") << false << kModels;
    QTest::newRow("dropped") << true << 0;
}

void tst_QuilListQueries::queuedQueriesAreReadOnlyWhenKept()
{
    QFETCH(bool, dropped);
    QFETCH(int, read);

    const auto lists = [](int count) {
        QString qml
            = QStringLiteral("import QtQuick 2.10\nimport QtQuick.XmlListModel 2.0\nItem {\n");
        for (int i = 0; i < count; ++i)
            qml += QStringLiteral("    XmlListModel { source: \"qrc:/xml/gainList.xml\"; "
                                  "query: \"/paramList/paramValue\"; XmlRole { name: "
                                  "\"deviceValue\"; query: \"deviceValue/number()\" } }\n");
        return (qml + QStringLiteral("}\n")).toUtf8();
    };

    auto* engine = new QQmlEngine;
    // The first list makes the engine's query thread.
    QQmlComponent first(engine);
    first.setData(lists(1), QUrl());
    std::unique_ptr<QObject> firstRoot(first.create());
    QQmlComponent queued(engine);
    queued.setData(lists(kModels), QUrl());
    std::unique_ptr<QObject> root;
    QSemaphore entered;
    QSemaphore released;
    // The engine's end waits for its query thread: released first, whatever the test's outcome.
    bool joined = false;
    const auto join = [&] {
        if (joined)
            return;
        joined = true;
        released.release();
        root.reset();
        firstRoot.reset();
        delete engine;
    };
    const auto guard = qScopeGuard(join);
    QVERIFY2(firstRoot, qPrintable(first.errorString()));
    QThread* queryThread = queryThreadOf(*engine);
    QVERIFY(queryThread);

    // Held busy, as while it reads a long list.
    auto* holder = new QObject;
    holder->moveToThread(queryThread);
    QMetaObject::invokeMethod(
        holder,
        [&entered, &released, holder] {
            entered.release();
            released.acquire();
            holder->deleteLater();
        },
        Qt::QueuedConnection);
    QVERIFY(entered.tryAcquire(1, kWaitMs));

    QueryCount results;
    QVERIFY(QObject::connect(queryThread, SIGNAL(queryCompleted(QQuickXmlQueryResult)), &results,
        SLOT(onQueryCompleted()), Qt::DirectConnection));
    root.reset(queued.create());
    QVERIFY2(root, qPrintable(queued.errorString()));
    // Each list fetched, and its query queued behind the held thread.
    const QList<QAbstractItemModel*> models = root->findChildren<QAbstractItemModel*>();
    QCOMPARE(models.size(), kModels);
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(models.cbegin(), models.cend(),
                                 [](const QAbstractItemModel* model) {
                                     return model->property("progress").toReal() == 1.0;
                                 }),
        kWaitMs);
    QCOMPARE(results.count.load(), 0);

    if (dropped)
        QCOMPARE(QuilListQueries::dropQueued(root.get()), kModels);
    join();
    QCOMPARE(results.count.load(), read);
}

QTEST_MAIN(tst_QuilListQueries)
#include "tst_quillistqueries.moc"

// Queries queued behind the value lists' query thread, as at a close while the views still read
// their lists: once withdrawn, none of them is read before the thread ends.

#include "QuilListQueries.h"
#include "ThreadHold.h"

#include <QAbstractItemModel>
#include <QPair>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>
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
    QTest::addColumn<QString>("shape");
    // How many of the models are the root's QObject children.
    QTest::addColumn<int>("children");
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<int>("read");

    const QList<QPair<const char*, int>> shapes {{"children", kModels}, {"list view delegates", 0},
        {"repeater delegates", 0}, {"repeater delegates in list view delegates", 0}};
    for (const auto& shape : shapes) {
        const QString name = QString::fromLatin1(shape.first);
        QTest::addRow("%s, kept", shape.first) << name << shape.second << false << kModels;
        QTest::addRow("%s, dropped", shape.first) << name << shape.second << true << 0;
    }
}

void tst_QuilListQueries::queuedQueriesAreReadOnlyWhenKept()
{
    QFETCH(QString, shape);
    QFETCH(int, children);
    QFETCH(bool, dropped);
    QFETCH(int, read);

    // count lists below an item, each counting itself in the root's "fetched" once its text is
    // in (its query is then queued).
    const auto lists = [](int count, const QString& shape) {
        const QString model = QStringLiteral(
            "XmlListModel { source: \"qrc:/xml/gainList.xml\"; query: \"/paramList/paramValue\"; "
            "XmlRole { name: \"deviceValue\"; query: \"deviceValue/number()\" } "
            "onProgressChanged: if (progress === 1) root.fetched += 1 }\n");
        QString body;
        if (shape == QLatin1String("children")) {
            for (int i = 0; i < count; ++i)
                body += model;
        } else if (shape == QLatin1String("list view delegates")) {
            body = QStringLiteral("ListView { width: 100; height: 100; model: %1; "
                                  "delegate: Item { width: 100; height: 10; %2 } }\n")
                       .arg(count)
                       .arg(model);
        } else if (shape == QLatin1String("repeater delegates")) {
            body = QStringLiteral("Repeater { model: %1; Item { %2 } }\n").arg(count).arg(model);
        } else {
            body = QStringLiteral("ListView { width: 100; height: 100; model: %1; delegate: Item "
                                  "{ width: 100; height: 10; Repeater { model: 2; Item { %2 } } } "
                                  "}\n")
                       .arg(count / 2)
                       .arg(model);
        }
        return (QStringLiteral("import QtQuick 2.10\nimport QtQuick.XmlListModel 2.0\n"
                               "Item { id: root; property int fetched: 0\n")
            + body + QStringLiteral("}\n"))
            .toUtf8();
    };

    auto* engine = new QQmlEngine;
    // The first list makes the engine's query thread.
    QQmlComponent first(engine);
    first.setData(lists(1, QStringLiteral("children")), QUrl());
    std::unique_ptr<QObject> firstRoot(first.create());
    QQmlComponent queued(engine);
    queued.setData(lists(kModels, shape), QUrl());
    std::unique_ptr<QObject> root;
    std::unique_ptr<ThreadHold> hold;
    // The engine's end waits for its query thread: released first, whatever the test's outcome.
    bool joined = false;
    const auto join = [&] {
        if (joined)
            return;
        joined = true;
        hold.reset();
        root.reset();
        firstRoot.reset();
        delete engine;
    };
    const auto guard = qScopeGuard(join);
    QVERIFY2(firstRoot, qPrintable(first.errorString()));
    QThread* queryThread = queryThreadOf(*engine);
    QVERIFY(queryThread);

    // Held busy, as while it reads a long list.
    hold = std::make_unique<ThreadHold>(queryThread);
    QVERIFY(hold->waitHeld(kWaitMs));

    QueryCount results;
    QVERIFY(QObject::connect(queryThread, SIGNAL(queryCompleted(QQuickXmlQueryResult)), &results,
        SLOT(onQueryCompleted()), Qt::DirectConnection));
    root.reset(queued.create());
    QVERIFY2(root, qPrintable(queued.errorString()));
    const QList<QAbstractItemModel*> models = root->findChildren<QAbstractItemModel*>();
    QCOMPARE(
        int(std::count_if(models.cbegin(), models.cend(),
            [](const QAbstractItemModel* model) { return model->inherits("QQuickXmlListModel"); })),
        children);
    // Each list fetched, and its query queued behind the held thread.
    QTRY_COMPARE_WITH_TIMEOUT(root->property("fetched").toInt(), kModels, kWaitMs);
    QCOMPARE(results.count.load(), 0);

    if (dropped)
        QCOMPARE(QuilListQueries::dropQueued(root.get()), kModels);
    join();
    QCOMPARE(results.count.load(), read);
}

QTEST_MAIN(tst_QuilListQueries)
#include "tst_quillistqueries.moc"

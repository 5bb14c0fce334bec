// The program's threads keep its scheduling policy where Qt would start one at the idle policy:
// the value lists' query thread gets its share of a busy machine.

#include <QAbstractItemModel>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QThread>
#include <QtTest>

#include <memory>

#include <sched.h>

namespace {

// The list is slow to read under the sanitizers on a loaded machine.
constexpr int kWaitMs = 120000;
constexpr int kReady = 1;

} // namespace

class tst_QuilSchedulingPolicy : public QObject
{
    Q_OBJECT

private slots:
    void listQueryThreadRunsAtTheProgramsPolicy();
};

void tst_QuilSchedulingPolicy::listQueryThreadRunsAtTheProgramsPolicy()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick.XmlListModel 2.0\n"
                      "XmlListModel { source: \"qrc:/xml/qList.xml\"; "
                      "query: \"/paramList/paramValue\"; "
                      "XmlRole { name: \"deviceValue\"; query: \"deviceValue/number()\" } }\n",
        QUrl());
    std::unique_ptr<QObject> model(component.create());
    QVERIFY2(model, qPrintable(component.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(model->property("status").toInt(), kReady, kWaitMs);

    QThread* queryThread = nullptr;
    for (QThread* thread : engine.findChildren<QThread*>()) {
        if (qstrcmp(thread->metaObject()->className(), "QQuickXmlQueryEngine") == 0)
            queryThread = thread;
    }
    QVERIFY(queryThread);

    // Asked on the thread itself.
    int policy = -1;
    auto* probe = new QObject;
    probe->moveToThread(queryThread);
    QVERIFY(QMetaObject::invokeMethod(
        probe,
        [&policy, probe] {
            policy = sched_getscheduler(0);
            probe->deleteLater();
        },
        Qt::BlockingQueuedConnection));
    QCOMPARE(policy, sched_getscheduler(0));
}

QTEST_MAIN(tst_QuilSchedulingPolicy)
#include "tst_quilschedulingpolicy.moc"

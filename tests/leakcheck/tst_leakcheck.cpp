// Leaks on purpose. ctest passes this test only when LeakSanitizer's report names each leak and
// the function that made it, so a suppression broad enough to hide leaks made under Qt (the
// test runner, the event loop, the platform plugin) breaks the suite.
#include <QObject>
#include <QTimer>
#include <QtTest>

namespace {

// Written through a volatile pointer so that the optimiser keeps the allocation.
template<typename T>
void touch(T* volatile pointer)
{
    pointer[0] = T();
}

} // namespace

class tst_LeakCheck : public QObject
{
    Q_OBJECT

public:
    // Out of line and never inlined, so the report names them in a release build too.
    Q_NEVER_INLINE static void dropArrayInSlot();
    Q_NEVER_INLINE static void dropArrayInEventLoop();
    Q_NEVER_INLINE static void dropParentlessObject();

private slots:
    void arrayDroppedInSlot() { dropArrayInSlot(); }

    void parentlessObjectDropped() { dropParentlessObject(); }

    void arrayDroppedInEventLoop()
    {
        bool ran = false;
        QTimer::singleShot(0, this, [&ran] {
            dropArrayInEventLoop();
            ran = true;
        });
        QVERIFY(QTest::qWaitFor([&ran] { return ran; }));
    }
};

void tst_LeakCheck::dropArrayInSlot()
{
    touch(new int[100]);
}

void tst_LeakCheck::dropArrayInEventLoop()
{
    touch(new int[50]);
}

void tst_LeakCheck::dropParentlessObject()
{
    auto* object = new QObject;
    object->setObjectName(QStringLiteral("dropped"));
}

QTEST_MAIN(tst_LeakCheck)
#include "tst_leakcheck.moc"

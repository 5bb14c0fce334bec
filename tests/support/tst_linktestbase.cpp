#include "HidSimulator.h"
#include "LinkTestBase.h"

#include <hidapi.h>

#include <QtTest>

namespace {
hid_device* openBridge()
{
    const HidSimulatorBridge bridge;
    HidSimulator::addBridge(bridge);
    return hid_open(bridge.vendorId, bridge.productId, nullptr);
}

// Reads from a handle after closing it, as a link that forgot its handle would.
void readAfterClose()
{
    hid_device* handle = openBridge();
    QVERIFY(handle);
    hid_close(handle);
    unsigned char buffer[64] = {};
    QCOMPARE(hid_read_timeout(handle, buffer, sizeof buffer, 0), -1);
}
} // namespace

// The base's check on handles misused on purpose.
class tst_LinkTestBase : public LinkTestBase
{
    Q_OBJECT

private slots:
    void misuseIsNamedInTheFailure();
    void closedHandleUseFailsTheTest();
    void cleanTestPasses();
};

void tst_LinkTestBase::misuseIsNamedInTheFailure()
{
    QCOMPARE(misuseFailure(), QString());
    readAfterClose();
    QCOMPARE(
        misuseFailure(), QStringLiteral("hidapi handle misused: hid_read_timeout after hid_close"));
    HidSimulator::reset();
    QCOMPARE(misuseFailure(), QString());
}

void tst_LinkTestBase::closedHandleUseFailsTheTest()
{
    readAfterClose();
    // The base's cleanup, run here under an expected failure: were it not to fail, the
    // expectation would be left over and fail this test instead.
    QEXPECT_FAIL("", "a closed handle was used", Continue);
    LinkTestBase::cleanup();
    HidSimulator::reset();
}

void tst_LinkTestBase::cleanTestPasses()
{
    hid_device* handle = openBridge();
    QVERIFY(handle);
    hid_close(handle);
    QVERIFY(misuseFailure().isEmpty());
}

QTEST_GUILESS_MAIN(tst_LinkTestBase)
#include "tst_linktestbase.moc"

#pragma once

#include <QObject>
#include <QString>

// Base of the tests that cross the simulated bridge (orvi_add_test links it into every test that
// links the simulator). Each test starts from a reset simulator, and a test that used a hidapi
// handle as real hidapi does not allow (after hid_close, closed during another call, two reads or
// two writes at once) fails in cleanup. A derived test with an init() or cleanup() of its own
// calls LinkTestBase::init() first and LinkTestBase::cleanup() last.
class LinkTestBase : public QObject
{
    Q_OBJECT

public:
    // The failure text for the misuses the simulator recorded since its last reset; empty when
    // there were none.
    static QString misuseFailure();

protected slots:
    void init();
    void cleanup();
};

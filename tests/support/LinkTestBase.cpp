/*
 * Joins the simulator's recorded misuses into one message; an empty list gives the empty string
 * that cleanup() takes as a pass.
 */
#include "LinkTestBase.h"

#include "HidSimulator.h"

#include <QStringList>
#include <QtTest>

QString LinkTestBase::misuseFailure()
{
    const QStringList misuses = HidSimulator::misuses();
    if (misuses.isEmpty()) {
        return QString();
    }
    return QStringLiteral("hidapi handle misused: %1").arg(misuses.join(QStringLiteral("; ")));
}

void LinkTestBase::init()
{
    HidSimulator::reset();
}

void LinkTestBase::cleanup()
{
    const QString failure = misuseFailure();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

/*
 * Prepares firmware tests on the simulated link: types are registered and log capture starts once
 * per test class, then each test begins with the base's setup and an emptied log.
 */
#include "FirmwareLinkTestBase.h"

#include "FirmwareTestSupport.h"
#include "HidSimulator.h"
#include "LogCapture.h"
#include "QuilTypes.h"

#include <QtTest>

QString FirmwareLinkTestBase::write(const QByteArray& bytes)
{
    return FirmwareTestSupport::writeNumberedImage(m_dir, QStringLiteral("image"), m_files, bytes);
}

void FirmwareLinkTestBase::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QuilTypes::registerTypes();
    LogCapture::install();
}

void FirmwareLinkTestBase::init()
{
    LinkTestBase::init();
    // Closing the link waits for the listener's blocked read; keep that short.
    HidSimulator::setReadTimeoutCap(20);
    // A failed sync() returns here, leaving the log uncleared.
    QVERIFY(LogCapture::sync());
    LogCapture::clear();
}

void FirmwareLinkTestBase::cleanupTestCase()
{
    LogCapture::uninstall();
}

#pragma once

#include "LinkTestBase.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Base of the tests that run the firmware update on the simulated link: the program's types
// registered, the log captured (the tests read the worker's and the controller's lines), a short
// listener read so that closing the link is quick, and a folder for the images the tests write.
// A derived test with an initTestCase() or init() of its own calls the base's first, one with a
// cleanupTestCase() of its own calls the base's last.
class FirmwareLinkTestBase : public LinkTestBase
{
    Q_OBJECT

protected:
    // Writes bytes to a new numbered image file of the folder; the test stops if it cannot.
    QString write(const QByteArray& bytes);

    QTemporaryDir m_dir;

protected slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

private:
    int m_files = 0;
};

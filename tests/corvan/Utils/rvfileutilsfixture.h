#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QScopedPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Base of the RVFileUtils tests: every test function gets a fresh temporary folder, removed
// after it.
class RVFileUtilsFixture : public QObject
{
    Q_OBJECT

protected:
    QScopedPointer<QTemporaryDir> dir;

    QString path(const QString& relative) const { return dir->filePath(relative); }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        dir.reset(new QTemporaryDir);
        QVERIFY(dir->isValid());
    }

    void cleanup() { dir.reset(); }
};

// Creates the folders on the way.
inline void writeFile(const QString& path, const QByteArray& data = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(data), qint64(data.size()));
}

// The generated protocol tables in the tree are what their generator writes today.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestRVProtocolGenerator : public QObject
{
    Q_OBJECT

private slots:
    void generatorRerunGivesTheSameFiles()
    {
        if (QStringLiteral(ORVI_PYTHON).isEmpty())
            QSKIP("No Python 3 interpreter was found at configure time");
        const QString source = QStringLiteral(ORVI_SOURCE_DIR);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        QProcess generator;
        // Forwarding passes the generator's own output on to the test log, so a Python traceback
        // shows next to the check that fails.
        generator.setProcessChannelMode(QProcess::ForwardedChannels);
        generator.start(QStringLiteral(ORVI_PYTHON),
            {source + "/tools/generate_protocol_tables.py", "--root", dir.path()});
        // False covers a failed start as well as a run over 60 seconds. The exit status is checked
        // before the code, which means nothing after a crash.
        QVERIFY(generator.waitForFinished(60000));
        QCOMPARE(generator.exitStatus(), QProcess::NormalExit);
        QCOMPARE(generator.exitCode(), 0);

        QStringList written;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            written << QDir(dir.path()).relativeFilePath(it.next());
        // QDirIterator promises no order, so the paths are sorted. ORVI_GENERATED_FILES must list
        // them in that same order; an extra file fails here just as a missing one does.
        written.sort();
        QCOMPARE(written, QStringList(ORVI_GENERATED_FILES));
        for (const QString& relative : written) {
            QFile made(dir.filePath(relative));
            QFile kept(source + "/" + relative);
            // Neither file is opened in text mode, so a changed line ending counts as a
            // difference.
            QVERIFY(made.open(QIODevice::ReadOnly));
            QVERIFY2(kept.open(QIODevice::ReadOnly), qPrintable(relative));
            QVERIFY2(made.readAll() == kept.readAll(), qPrintable(relative));
        }
    }
};

QTEST_MAIN(TestRVProtocolGenerator)
#include "tst_rvprotocolgenerator.moc"

/*
 * Tests the guard that lets one instance per key run at a time. Two guards in one process show
 * refusal and release, and a helper program started through QProcess shows the same between
 * processes. The helper answers with one line, "acquired" or "refused", and one that got the guard
 * keeps running until its input is closed.
 */
#include "RunGuard.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>
#include <QtTest>

#include <memory>

class TestRunGuard : public QObject
{
    Q_OBJECT

private:
    static QString uniqueKey()
    {
        // A new UUID per call keeps a test clear of segments left by an earlier or parallel run.
        return QStringLiteral("tst_runguard_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    // Starts the helper on the key and returns it once it has said whether it got the guard.
    static std::unique_ptr<QProcess> startHelper(const QString& key, QByteArray* answer)
    {
        auto process = std::make_unique<QProcess>();
        process->setProgram(QStringLiteral(RUNGUARD_HELPER_PATH));
        process->setArguments({key});
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start();
        // If the helper doesn't start, answer stays untouched, so the caller's comparison with the
        // expected word fails.
        if (!process->waitForStarted(10000))
            return process;
        // A chunk of output may hold part of a line, hence the test for a full one; the state
        // check ends the loop if the helper exits early.
        while (!process->canReadLine() && process->state() == QProcess::Running)
            process->waitForReadyRead(10000);
        *answer = process->readLine().trimmed();
        return process;
    }

    static bool stopHelper(QProcess* process)
    {
        // Closing its standard input tells the helper to finish. A crash, a timeout or a non-zero
        // code counts as failure.
        process->closeWriteChannel();
        return process->waitForFinished(30000) && process->exitStatus() == QProcess::NormalExit
            && process->exitCode() == 0;
    }

private slots:
    void keysAreSha1OfKeyAndSuffix()
    {
        // The accented letter makes the encoding matter: the hash is taken over UTF-8, where it is
        // two bytes.
        const QString key = QStringLiteral("Quil\u00e9");
        RunGuard guard(key);
        const auto sha1 = [](const QString& text) {
            return QString::fromLatin1(
                QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
        };
        QCOMPARE(guard.semaphoreKey(), sha1(key + "_semaGuardX"));
        QCOMPARE(guard.sharedMemoryKey(), sha1(key + "_zoneFieldTag"));

        const QRegularExpression lowerHex40(QStringLiteral("^[0-9a-f]{40}$"));
        QVERIFY(lowerHex40.match(guard.semaphoreKey()).hasMatch());
        QVERIFY(lowerHex40.match(guard.sharedMemoryKey()).hasMatch());
        QVERIFY(guard.semaphoreKey() != guard.sharedMemoryKey());
    }

    void sameKeyInOneProcessRunsOnce()
    {
        const QString key = uniqueKey();
        RunGuard first(key);
        RunGuard second(key);
        QVERIFY(first.tryToRun());
        QVERIFY(!second.tryToRun());
    }

    void differentKeysDoNotBlockEachOther()
    {
        RunGuard first(uniqueKey());
        RunGuard second(uniqueKey());
        QVERIFY(first.tryToRun());
        QVERIFY(second.tryToRun());
    }

    void segmentIsFreedWithItsHolder()
    {
        const QString key = uniqueKey();
        RunGuard waiting(key);
        {
            RunGuard holder(key);
            QVERIFY(holder.tryToRun());
            QVERIFY(!waiting.tryToRun());
        }
        // The refused attempt doesn't spoil the guard object: it can try again once the holder is
        // destroyed.
        QVERIFY(waiting.tryToRun());
    }

    void secondProcessIsRefusedWhileFirstRuns()
    {
        const QString key = uniqueKey();
        // Created first, so that this process owns the semaphore and removes it at the end.
        RunGuard local(key);

        QByteArray firstAnswer;
        const auto first = startHelper(key, &firstAnswer);
        QCOMPARE(firstAnswer, QByteArray("acquired"));

        QVERIFY(!local.tryToRun());

        QByteArray secondAnswer;
        const auto second = startHelper(key, &secondAnswer);
        QCOMPARE(secondAnswer, QByteArray("refused"));
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitCode(), 1);

        QVERIFY(stopHelper(first.get()));
        QVERIFY(local.tryToRun());

        // Now this process holds it, and a helper is refused.
        QByteArray thirdAnswer;
        const auto third = startHelper(key, &thirdAnswer);
        QCOMPARE(thirdAnswer, QByteArray("refused"));
        QVERIFY(third->waitForFinished(30000));
    }

    void segmentOfAKilledInstanceIsReclaimed()
    {
        const QString key = uniqueKey();
        RunGuard local(key);

        QByteArray answer;
        const auto crashed = startHelper(key, &answer);
        QCOMPARE(answer, QByteArray("acquired"));
        crashed->kill();
        QVERIFY(crashed->waitForFinished(30000));
        QCOMPARE(crashed->exitStatus(), QProcess::CrashExit);

        // The killed holder never detached; a new guard frees the orphan when it is constructed.
        RunGuard next(key);
        QVERIFY(next.tryToRun());
        // The segment now belongs to next, so reclaiming it did not open it to a second guard.
        QVERIFY(!local.tryToRun());
    }
};

// No widgets or images are used, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestRunGuard)
#include "tst_runguard.moc"

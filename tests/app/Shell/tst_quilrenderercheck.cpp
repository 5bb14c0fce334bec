#include "QuilRendererCheck.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

// Set for the test program run as process 1 of a process namespace of its own.
const char kProcessOneVariable[] = "QUIL_RENDERER_CHECK_AS_PROCESS_ONE";

// As process 1: the program's own check, on the offscreen platform, must answer that it makes no
// OpenGL context. Exit code 0 when it does.
int runAsProcessOne(char* program)
{
    if (::getpid() != 1) {
        std::fprintf(stderr, "not process 1 but %d\n", int(::getpid()));
        return 3;
    }
    qunsetenv("QT_QUICK_BACKEND");
    qunsetenv("QMLSCENE_DEVICE");
    QByteArray option("-platform");
    QByteArray platform("offscreen");
    char* arguments[] = {program, option.data(), platform.data()};
    QuilRendererCheck::begin(3, arguments);
    const QuilRendererCheck::Result result = QuilRendererCheck::takeResult();
    if (result.outcome != QuilRendererCheck::Outcome::NoContext) {
        std::fprintf(stderr, "no answer: %s\n", qPrintable(result.failure));
        return 1;
    }
    return 0;
}

} // namespace

// The renderer check's child process and what the program makes of its answer. The real check
// runs this test program as the child (main hands it to the check); the others put a shell
// script in its place that answers, hangs, crashes or floods.
class tst_QuilRendererCheck : public QObject
{
    Q_OBJECT

private slots:
    void childIsTheProgramItself();
    void childAnswersWhenTheProgramIsProcessOne();
    void childAnswersAreRead_data();
    void childAnswersAreRead();
    void childHasMesaDiskCachesOff();
};

using Outcome = QuilRendererCheck::Outcome;
Q_DECLARE_METATYPE(Outcome)

// Begun as main begins it, with the program's own arguments: the offscreen platform the
// arguments choose makes no OpenGL context. Taken a second time, a check runs anew.
void tst_QuilRendererCheck::childIsTheProgramItself()
{
    qunsetenv("QT_QUICK_BACKEND");
    QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    QByteArray option("-platform");
    QByteArray platform("offscreen");
    char* argv[] = {program.data(), option.data(), platform.data()};
    QuilRendererCheck::begin(3, argv);
    for (int round = 0; round < 2; ++round) {
        const QuilRendererCheck::Result result = QuilRendererCheck::takeResult();
        QCOMPARE(result.outcome, Outcome::NoContext);
        QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
    }
}

// The first process of a container: the check's child has process 1 for its parent from the
// start, which is no sign of a parent gone.
void tst_QuilRendererCheck::childAnswersWhenTheProgramIsProcessOne()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kProcessOneVariable), QStringLiteral("1"));
    // LeakSanitizer cannot stop the world in a namespace of its own.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    QProcess namespaced;
    namespaced.setProcessEnvironment(environment);
    namespaced.setProcessChannelMode(QProcess::ForwardedChannels);
    // A user namespace as well, so that no privilege is needed for the process namespace.
    namespaced.start(QStringLiteral("unshare"),
        {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--pid"),
            QStringLiteral("--fork"), QStringLiteral("--kill-child"),
            QCoreApplication::applicationFilePath()});
    QVERIFY2(namespaced.waitForFinished(60000), qPrintable(namespaced.errorString()));
    QCOMPARE(namespaced.exitStatus(), QProcess::NormalExit);
    QCOMPARE(namespaced.exitCode(), 0);
}

void tst_QuilRendererCheck::childAnswersAreRead_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<Outcome>("outcome");
    // The renderer text (empty without one), or the start of the failure's text.
    QTest::addColumn<QString>("text");

    const int enough = 10000;
    const int shortWait = 300;
    QTest::newRow("renderer") << "printf 'GL_RENDERER llvmpipe (LLVM 15.0.6, 256 bits)\\n'"
                              << enough << Outcome::Renderer << "llvmpipe (LLVM 15.0.6, 256 bits)";
    QTest::newRow("driver lines first")
        << "printf 'libGL: warning\\nGL_RENDERER Mesa Intel(R) UHD Graphics 620\\n'" << enough
        << Outcome::Renderer << "Mesa Intel(R) UHD Graphics 620";
    QTest::newRow("no context") << "printf 'NO_CONTEXT\\n'" << enough << Outcome::NoContext << "";
    QTest::newRow("line ends in CR LF")
        << "printf 'NO_CONTEXT\\r\\n'" << enough << Outcome::NoContext << "";
    QTest::newRow("answer, then hangs")
        << "printf 'NO_CONTEXT\\n'; exec sleep 30" << enough << Outcome::NoContext << "";
    QTest::newRow("hangs") << "exec sleep 30" << shortWait << Outcome::Failed << "no answer within";
    QTest::newRow("hangs within its answer") << "printf 'GL_RENDERER llvm'; exec sleep 30"
                                             << shortWait << Outcome::Failed << "no answer within";
    QTest::newRow("closes its output and hangs")
        << "exec >&-; exec sleep 30" << shortWait << Outcome::Failed << "no answer within";
    QTest::newRow("crashes") << "kill -SEGV $$" << enough << Outcome::Failed
                             << "ended without an answer: crashed";
    QTest::newRow("ends without an answer")
        << "exit 3" << enough << Outcome::Failed << "ended without an answer, exit code 3";
    QTest::newRow("answer without its line end")
        << "printf 'NO_CONTEXT'" << enough << Outcome::Failed << "ended without an answer";
    QTest::newRow("program missing")
        << "" << enough << Outcome::Failed << "could not be started: No such file";
    QTest::newRow("floods") << "exec yes GL_RENDERER" << enough << Outcome::Failed
                            << "no answer in the first 4096 bytes";
    QTest::newRow("control characters") << "printf 'GL_RENDERER bad\\033[2Jtext\\n'" << enough
                                        << Outcome::Failed << "renderer text not understood";
    QTest::newRow("renderer text too long")
        << QStringLiteral("printf 'GL_RENDERER %1\\n'").arg(QString(300, QLatin1Char('x')))
        << enough << Outcome::Failed << "renderer text not understood";
    QTest::newRow("another encoding")
        << "printf 'N\\000O\\000_\\000C\\000O\\000N\\000T\\000E\\000X\\000T\\000\\n\\000'" << enough
        << Outcome::Failed << "ended without an answer";
}

void tst_QuilRendererCheck::childAnswersAreRead()
{
    QFETCH(QString, script);
    QFETCH(int, timeoutMs);
    QFETCH(Outcome, outcome);
    QFETCH(QString, text);

    QElapsedTimer clock;
    clock.start();
    // Without a script, a program that is not there.
    const QString program
        = script.isEmpty() ? QStringLiteral("/nonexistent/orvi-quil") : QStringLiteral("/bin/sh");
    const QuilRendererCheck::Result result
        = QuilRendererCheck(program, {QStringLiteral("-c"), script}, timeoutMs).result();
    QCOMPARE(result.outcome, outcome);
    if (outcome == Outcome::Failed)
        QVERIFY2(result.failure.startsWith(text), qPrintable(result.failure));
    else
        QCOMPARE(QString::fromLatin1(result.renderer), text);
    // A child that does not end by itself is stopped, not waited for.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

// The check compiles no shader: Mesa's disk caches are off in the child (Mesa made or resized its
// cache index under the user's cache folder at every start), whatever the program's environment
// says, and set once; the program's own environment keeps Mesa's defaults.
void tst_QuilRendererCheck::childHasMesaDiskCachesOff()
{
    qputenv("MESA_SHADER_CACHE_DISABLE", "false");
    qunsetenv("MESA_GLSL_CACHE_DISABLE");
    const auto restore = qScopeGuard([] { qunsetenv("MESA_SHADER_CACHE_DISABLE"); });
    const QString script = QStringLiteral(
        "printf 'GL_RENDERER shader %s glsl %s entries %s\\n' \"$MESA_SHADER_CACHE_DISABLE\" "
        "\"$MESA_GLSL_CACHE_DISABLE\" \"$(env | grep -c '^MESA_.*_CACHE_DISABLE=')\"");
    const QuilRendererCheck::Result result
        = QuilRendererCheck(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}).result();
    QCOMPARE(result.outcome, Outcome::Renderer);
    QCOMPARE(result.renderer, QByteArray("shader true glsl true entries 2"));
    QCOMPARE(qgetenv("MESA_SHADER_CACHE_DISABLE"), QByteArray("false"));
    QVERIFY(!qEnvironmentVariableIsSet("MESA_GLSL_CACHE_DISABLE"));
}

int main(int argc, char** argv)
{
    if (QuilRendererCheck::isCheckRun())
        QuilRendererCheck::runCheck(argc, argv);
    if (qEnvironmentVariableIsSet(kProcessOneVariable))
        return runAsProcessOne(argv[0]);
    QGuiApplication application(argc, argv);
    tst_QuilRendererCheck test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quilrenderercheck.moc"

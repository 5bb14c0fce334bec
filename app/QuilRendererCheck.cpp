#include "QuilRendererCheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#else
#include <QProcess>
#endif

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

// The answer lines the child prints.
constexpr char kRendererPrefix[] = "GL_RENDERER ";
constexpr char kNoContext[] = "NO_CONTEXT";

// The check begun by main, taken by the application manager.
std::unique_ptr<QuilRendererCheck> begunCheck;

// Set in the child's environment besides the check's own variable, over any value the program
// has: Mesa's disk caches off (MESA_GLSL_CACHE_DISABLE for older Mesa). The check compiles
// no shader, yet Mesa makes or resizes its cache index under the user's cache folder at every
// context it makes, through whatever stands at that name. The program's own process keeps
// Mesa's defaults.
const char* const kChildVariables[][2] = {
    {"MESA_SHADER_CACHE_DISABLE", "true"},
    {"MESA_GLSL_CACHE_DISABLE", "true"},
};

// The GL_RENDERER text of a context made on this platform; empty when none can be made current.
QByteArray currentRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return QByteArray();
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return QByteArray();
    const auto* text = context.functions()->glGetString(GL_RENDERER);
    const QByteArray renderer
        = text ? QByteArray(reinterpret_cast<const char*>(text)) : QByteArray();
    context.doneCurrent();
    return renderer;
}

bool isPrintable(const QByteArray& text)
{
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

QuilRendererCheck::Result failed(const QString& failure)
{
    QuilRendererCheck::Result result;
    result.failure = failure;
    return result;
}

#ifdef Q_OS_UNIX
QString describeExit(int status)
{
    if (WIFSIGNALED(status))
        return QStringLiteral("ended without an answer: crashed (signal %1)").arg(WTERMSIG(status));
    return QStringLiteral("ended without an answer, exit code %1").arg(WEXITSTATUS(status));
}

// The texts' own pointers, null-terminated, as exec takes them.
std::vector<char*> pointersTo(std::vector<QByteArray>& texts)
{
    std::vector<char*> pointers;
    for (QByteArray& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts path with arguments, its standard output into a pipe whose reading end goes to
// *output; the reason when it cannot be started.
QString spawnChild(const QByteArray& path, const QStringList& arguments, qint64* pid, int* output)
{
    std::vector<QByteArray> argumentTexts {path};
    for (const QString& argument : arguments)
        argumentTexts.push_back(argument.toLocal8Bit());
    // The parent as the child is to see it: any other parent means this one has gone.
    std::vector<QByteArray> assignments {QByteArray(QuilRendererCheck::kCheckVariable) + '='
        + QByteArray::number(qint64(::getpid()))};
    for (const auto& variable : kChildVariables)
        assignments.push_back(QByteArray(variable[0]) + '=' + variable[1]);
    // Each once: the program's own entries of these names are left out.
    const auto isSet = [&assignments](const QByteArray& entry) {
        for (const QByteArray& assignment : assignments) {
            if (entry.startsWith(assignment.left(assignment.indexOf('=') + 1)))
                return true;
        }
        return false;
    };
    std::vector<QByteArray> environmentTexts;
    for (char** entry = environ; *entry; ++entry) {
        if (!isSet(QByteArray(*entry)))
            environmentTexts.emplace_back(*entry);
    }
    environmentTexts.insert(environmentTexts.end(), assignments.begin(), assignments.end());

    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0)
        return QStringLiteral("could not be started: %1").arg(qt_error_string(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = -1;
    const int error = posix_spawn(&child, path.constData(), &actions, nullptr,
        pointersTo(argumentTexts).data(), pointersTo(environmentTexts).data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipe[1]);
    if (error != 0) {
        close(pipe[0]);
        return QStringLiteral("could not be started: %1").arg(qt_error_string(error));
    }
    *pid = child;
    *output = pipe[0];
    return QString();
}

// Reaps the child within timeoutMs; false when it has not ended by then.
bool reap(pid_t pid, int timeoutMs, int* status)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const pid_t reaped = waitpid(pid, status, WNOHANG);
        if (reaped == pid || (reaped < 0 && errno != EINTR))
            return true;
        if (clock.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(QuilConstants::kRendererCheckExitPollMs);
    }
}
#endif

} // namespace

QuilRendererCheck::QuilRendererCheck(
    const QString& program, const QStringList& arguments, int timeoutMs)
    : m_timeoutMs(timeoutMs)
{
    m_clock.start();
#ifdef Q_OS_UNIX
    // Without a program this very program, even when its file has been replaced or removed
    // since it started.
#ifdef Q_OS_LINUX
    const QByteArray ownPath("/proc/self/exe");
#else
    const QByteArray ownPath = QFile::encodeName(QCoreApplication::applicationFilePath());
#endif
    const QByteArray path = program.isEmpty() ? ownPath : QFile::encodeName(program);
    m_startFailure = spawnChild(path, arguments, &m_pid, &m_output);
#else
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        QLatin1String(kCheckVariable), QString::number(QCoreApplication::applicationPid()));
    for (const auto& variable : kChildVariables)
        environment.insert(QLatin1String(variable[0]), QLatin1String(variable[1]));
    m_process->setProcessEnvironment(environment);
    // The driver's complaints go where the program's own go.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(program.isEmpty() ? QCoreApplication::applicationFilePath() : program,
        arguments, QIODevice::ReadOnly);
#endif
}

QuilRendererCheck::~QuilRendererCheck()
{
    stop();
}

QuilRendererCheck::Result QuilRendererCheck::result()
{
    const Result answer = readAnswer();
    stop();
    return answer;
}

QuilRendererCheck::Result QuilRendererCheck::readAnswer()
{
    if (!m_startFailure.isEmpty())
        return failed(m_startFailure);
    QByteArray output;
    for (;;) {
        if (const std::optional<Result> answer = parseOutput(output))
            return *answer;
        if (output.size() >= QuilConstants::kRendererCheckMaxOutputBytes)
            return failed(QStringLiteral("no answer in the first %1 bytes it wrote")
                              .arg(QuilConstants::kRendererCheckMaxOutputBytes));
        const qint64 remainingMs = m_timeoutMs - m_clock.elapsed();
        if (remainingMs <= 0)
            return failed(timedOut());
        QString failure;
        if (!readMore(output, int(remainingMs), &failure))
            return failed(failure);
    }
}

QString QuilRendererCheck::timedOut() const
{
    return QStringLiteral("no answer within %1 ms").arg(m_timeoutMs);
}

#ifdef Q_OS_UNIX
bool QuilRendererCheck::readMore(QByteArray& output, int waitMs, QString* failure)
{
    pollfd ready {m_output, POLLIN, 0};
    if (poll(&ready, 1, waitMs) <= 0)
        return true;
    char buffer[512];
    const ssize_t count = read(m_output, buffer,
        std::min(
            sizeof buffer, size_t(QuilConstants::kRendererCheckMaxOutputBytes - output.size())));
    if (count > 0) {
        output.append(buffer, int(count));
        return true;
    }
    if (count < 0) {
        if (errno == EINTR || errno == EAGAIN)
            return true;
        *failure = QStringLiteral("output not readable: %1").arg(qt_error_string(errno));
        return false;
    }
    // Its output closed: it has ended, or ends now.
    int status = 0;
    if (!reap(pid_t(m_pid), waitMs, &status)) {
        *failure = timedOut();
        return false;
    }
    m_pid = -1;
    *failure = describeExit(status);
    return false;
}

void QuilRendererCheck::stop()
{
    if (m_output >= 0) {
        close(m_output);
        m_output = -1;
    }
    if (m_pid < 0)
        return;
    kill(pid_t(m_pid), SIGKILL);
    int status = 0;
    // One stuck in the kernel is left behind rather than holding the start.
    reap(pid_t(m_pid), QuilConstants::kRendererCheckStopMs, &status);
    m_pid = -1;
}
#else
bool QuilRendererCheck::readMore(QByteArray& output, int waitMs, QString* failure)
{
    QProcess& child = *m_process;
    if (child.bytesAvailable() == 0 && !child.waitForReadyRead(waitMs)
        && child.bytesAvailable() == 0) {
        if (child.error() == QProcess::FailedToStart) {
            *failure = QStringLiteral("could not be started: %1").arg(child.errorString());
            return false;
        }
        if (child.state() != QProcess::NotRunning)
            return true;
        *failure = child.exitStatus() == QProcess::CrashExit
            ? QStringLiteral("ended without an answer: crashed")
            : QStringLiteral("ended without an answer, exit code %1").arg(child.exitCode());
        return false;
    }
    output += child.read(QuilConstants::kRendererCheckMaxOutputBytes - output.size());
    return true;
}

void QuilRendererCheck::stop()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_process->kill();
    m_process->waitForFinished(QuilConstants::kRendererCheckStopMs);
}
#endif

const char* QuilRendererCheck::backendVariable()
{
    // Qt reads these two; an empty value counts as none.
    for (const char* variable : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE"}) {
        if (!qEnvironmentVariableIsEmpty(variable))
            return variable;
    }
    return nullptr;
}

void QuilRendererCheck::begin(int argc, char** argv)
{
    if (backendVariable())
        return;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    begunCheck = std::make_unique<QuilRendererCheck>(QString(), arguments);
}

QuilRendererCheck::Result QuilRendererCheck::takeResult()
{
    std::unique_ptr<QuilRendererCheck> check = std::move(begunCheck);
    if (!check)
        check = std::make_unique<QuilRendererCheck>(QString(), QStringList());
    return check->result();
}

qint64 QuilRendererCheck::recordedParent()
{
    bool ok = false;
    const qint64 parent = qEnvironmentVariable(kCheckVariable).toLongLong(&ok);
    return ok && parent > 0 ? parent : 0;
}

bool QuilRendererCheck::isCheckRun()
{
    return recordedParent() > 0;
}

void QuilRendererCheck::runCheck(int& argc, char** argv)
{
#ifdef Q_OS_LINUX
    // Ends with the program that waits for it, whatever the driver does.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Compared with the parent recorded before the start, not with 1: the program may be
    // process 1 itself (the first process of a container).
    if (qint64(getppid()) != recordedParent())
        std::_Exit(1);
#endif
    QGuiApplication application(argc, argv);
    const QByteArray renderer = currentRenderer();
    if (renderer.isEmpty())
        std::printf("%s\n", kNoContext);
    else
        std::printf("%s%s\n", kRendererPrefix, renderer.constData());
    std::fflush(stdout);
    // Without unloading the driver: nothing of it is needed any more, and a driver that hangs or
    // crashes on its way out cannot spoil the answer.
    std::_Exit(0);
}

std::optional<QuilRendererCheck::Result> QuilRendererCheck::parseOutput(const QByteArray& output)
{
    // Complete lines only; a driver's own lines before the answer are passed over.
    const int end = output.lastIndexOf('\n');
    const QList<QByteArray> lines = output.left(end < 0 ? 0 : end).split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line == kNoContext) {
            Result result;
            result.outcome = Outcome::NoContext;
            return result;
        }
        if (!line.startsWith(kRendererPrefix))
            continue;
        const QByteArray renderer = line.mid(int(sizeof(kRendererPrefix)) - 1).trimmed();
        if (renderer.isEmpty() || renderer.size() > QuilConstants::kRendererTextMaxLength
            || !isPrintable(renderer))
            return failed(QStringLiteral("renderer text not understood"));
        Result result;
        result.outcome = Outcome::Renderer;
        result.renderer = renderer;
        return result;
    }
    return std::nullopt;
}

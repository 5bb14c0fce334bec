#pragma once

#include "QuilConstants.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#ifndef Q_OS_UNIX
class QProcess;
#endif

// Reads the OpenGL renderer in a short child process of the program, so that a program that then
// draws in software never loads the OpenGL driver (and the worker threads of a software
// rasteriser). The child is the program itself, started with kCheckVariable set to the program's
// process id and Mesa's disk caches off (it compiles no shader, and leaves nothing in the user's
// cache folder): main hands it to runCheck, which prints one answer line and ends. main begins
// the check before anything else, so that it runs while the program starts.
class QuilRendererCheck
{
public:
    enum class Outcome {
        // A context was made; renderer holds its GL_RENDERER text.
        Renderer,
        // The platform makes no OpenGL context.
        NoContext,
        // No usable answer: failure says why.
        Failed,
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QByteArray renderer;
        QString failure;
    };

    // Set in the child's environment.
    static constexpr const char* kCheckVariable = "ORVI_QUIL_RENDERER_CHECK";

    // Starts a check: program with arguments, or without a program the running program itself
    // with the arguments of its own command line (Qt's options among them choose the platform).
    QuilRendererCheck(const QString& program, const QStringList& arguments,
        int timeoutMs = QuilConstants::kRendererCheckTimeoutMs);
    // Stops a child still running.
    ~QuilRendererCheck();
    QuilRendererCheck(const QuilRendererCheck&) = delete;
    QuilRendererCheck& operator=(const QuilRendererCheck&) = delete;

    // Waits for the answer, at most until the time-out counted from the start; then the child
    // is stopped if it still runs. Once only.
    Result result();

    // The one of Qt's variables that chooses the Qt Quick back end and is set (not empty), or
    // null: then the program chooses.
    static const char* backendVariable();
    // main's: begins the program's check unless a variable chooses the back end.
    static void begin(int argc, char** argv);
    // The begun check's result; without one begun, that of a check run now.
    static Result takeResult();

    // Whether this process was started as the check.
    static bool isCheckRun();
    // The check's parent process as the program recorded it when it started the check; 0 when
    // this process is no check.
    static qint64 recordedParent();
    // The check's own entry: prints the answer line and ends the process.
    [[noreturn]] static void runCheck(int& argc, char** argv);

    // The answer in a child's output: its first complete answer line (Failed when it makes no
    // sense); none while there is none.
    static std::optional<Result> parseOutput(const QByteArray& output);

private:
    Result readAnswer();
    // Appends what the child writes within waitMs (perhaps nothing); false, with the reason,
    // once it has ended without more.
    bool readMore(QByteArray& output, int waitMs, QString* failure);
    QString timedOut() const;
    void stop();

    const int m_timeoutMs;
    QElapsedTimer m_clock;
    QString m_startFailure;
#ifdef Q_OS_UNIX
    qint64 m_pid = -1;
    int m_output = -1;
#else
    std::unique_ptr<QProcess> m_process;
#endif
};

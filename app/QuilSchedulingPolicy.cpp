// No thread of the program runs at the idle scheduling policy.
//
// Qt starts some of its own threads at QThread::IdlePriority, which on Linux is SCHED_IDLE: the
// query thread of Qt Quick's XML list models (one per QML engine), which reads every value list
// the views show and which the QML engine's destruction waits for. A SCHED_IDLE thread gets
// almost no processor time while anything else runs on its cores, so on a busy machine the lists
// took minutes to load and the program's end waited on them. Once a thread is SCHED_IDLE an
// unprivileged process cannot take it back (the kernel refuses, and QThread::setPriority keeps
// the policy), and Qt sets it from inside the new thread as it starts.
//
// This object file is linked into the executable itself, so that its definition of
// pthread_setschedparam is the one the Qt libraries call: a request for SCHED_IDLE is refused
// and the thread keeps the policy it was started with; every other request goes to the C
// library.

#include <QtGlobal>

#ifdef Q_OS_LINUX

#include <cerrno>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

namespace {

using SetSchedParam = int (*)(pthread_t, int, const sched_param*);

SetSchedParam librarySetSchedParam()
{
    static const SetSchedParam function
        = reinterpret_cast<SetSchedParam>(dlsym(RTLD_NEXT, "pthread_setschedparam"));
    return function;
}

// Looked up as the program loads, rather than in a thread as it starts.
[[maybe_unused]] const SetSchedParam kLookedUpAtLoad = librarySetSchedParam();

} // namespace

extern "C" Q_DECL_EXPORT int pthread_setschedparam(
    pthread_t thread, int policy, const sched_param* param) noexcept
{
    if (policy == SCHED_IDLE)
        return EPERM;
    const SetSchedParam function = librarySetSchedParam();
    return function ? function(thread, policy, param) : ENOSYS;
}

#endif

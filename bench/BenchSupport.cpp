/*
 * Measures what the threads of a process cost by taking per-thread counters from /proc at two
 * moments and subtracting them. A caller takes a snapshot with threadSamplesOf, may overlay the
 * simulated library's share with SimulatorAccount::addTo, and turns two snapshots into a Usage,
 * which the slice functions publish as benchmark counters. Both snapshots need the overlay, or the
 * differences of the simulator fields mean nothing. WakeFloor supplies a reference cost from bare
 * threads that pass counts through locked inboxes, and CorePin holds the process on chosen cores
 * meanwhile. A failed case sets one shared flag, which decides the exit code.
 */
#include "BenchSupport.h"

#include "HidSimulatorCallerCpu.h"
#include "QLoggerManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace BenchSupport {

namespace {
// Set by fail() and never reset, so one failed case is enough to make runBenchmarks return 1 after
// the others have run.
std::atomic<bool> failed {false};
// How long CorePin looks at the cores' load before it chooses.
constexpr int kCoreLookMs = 500;
} // namespace

// Only the variable's presence counts: ORVI_BENCH_QUICK=0 turns the small workload on too.
bool quick()
{
    return qEnvironmentVariableIsSet("ORVI_BENCH_QUICK");
}

// RUSAGE_SELF covers all threads of the process, those already joined included, but not child
// processes. 1 s and 500000 us become 1.5.
double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

namespace {

// A field of a /proc status file ("Name:   value"), -1 when it is not there. A /proc file has no
// size: read whole.
qint64 statusField(const QString& path, const QByteArray& name)
{
    QFile status(path);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The colon must follow the name directly, so a longer field that begins the same way is
        // not taken. The size test comes first because at() needs an index within the line. For
        // "VmRSS:  76012 kB" the rest is simplified to "76012 kB" and its first word gives 76012.
        if (line.startsWith(name) && line.size() > name.size() && line.at(name.size()) == ':')
            return line.mid(name.size() + 1).simplified().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

// The thread list and each thread's files are read one after another, not at one instant, so a
// thread can vanish at any step. One whose CPU time or sleep count is missing is left out rather
// than entered with false zeros.
QHash<qint64, ThreadSample> threadSamplesOf(pid_t pid)
{
    QHash<qint64, ThreadSample> samples;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString task = tasks + QLatin1Char('/') + tid;
        QFile schedstat(task + QStringLiteral("/schedstat"));
        // "<ns on the CPU> <ns waiting> <time slices>"; a thread may end meanwhile.
        if (!schedstat.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        ThreadSample sample;
        sample.cpuNs = schedstat.readLine(64).split(' ').value(0).toLongLong(&ok);
        const QString status = task + QStringLiteral("/status");
        sample.sleeps = statusField(status, "voluntary_ctxt_switches");
        sample.preempted = statusField(status, "nonvoluntary_ctxt_switches");
        // A missing name does not drop the sample: the thread still counts in totals, but a filter
        // by name will not find it.
        QFile comm(task + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            sample.name = comm.readLine(64).trimmed();
        // statusField gives -1 when the thread ended after schedstat was read; such a sample would
        // distort the wake-up difference.
        if (ok && sample.sleeps >= 0)
            samples.insert(tid.toLongLong(), sample);
    }
    return samples;
}

// Works out where the library's table lies relative to the library's load address. Processes load
// the library at different addresses, but this distance is the same in each, so addTo can find the
// table in another process. On failure m_canonicalPath stays empty, which addTo takes as "not
// usable".
SimulatorAccount::SimulatorAccount(const QString& libraryPath)
{
    // Already there when linked: then the same handle.
    void* library = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        m_error = QStringLiteral("the simulated library cannot be loaded: %1")
                      .arg(QString::fromLocal8Bit(dlerror()));
        return;
    }
    void* table = dlsym(library, HidSimulatorCallerCpu::kSymbol);
    Dl_info info {};
    // dladdr names the file that holds the symbol and the address at which it was loaded; both are
    // needed below.
    if (!table || !dladdr(table, &info) || !info.dli_fbase) {
        m_error = QStringLiteral("the simulated library has no %1")
                      .arg(QLatin1String(HidSimulatorCallerCpu::kSymbol));
        return;
    }
    // With the table at 0x7f1000005040 and the library loaded at 0x7f1000000000, the offset is
    // 0x5040.
    m_offset = quintptr(table) - quintptr(info.dli_fbase);
    // /proc/<pid>/maps names the file by its canonical path.
    m_canonicalPath = QFileInfo(QFile::decodeName(info.dli_fname)).canonicalFilePath();
}

// Fills in the simulator fields of samples already taken, so threadSamplesOf must run first; it
// adds no threads. On a false return the samples are unchanged.
bool SimulatorAccount::addTo(pid_t pid, QHash<qint64, ThreadSample>* samples)
{
    if (m_canonicalPath.isEmpty())
        return false;
    // "start-end perms offset dev inode path": the library's first mapping is where it begins.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("the maps of process %1 cannot be read").arg(pid);
        return false;
    }
    quintptr base = 0;
    const QByteArray path = QFile::encodeName(m_canonicalPath);
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // simplified() folds the padding before the path, which leaves the path as field 5 and the
        // file offset as field 2. Anonymous mappings have only five fields, hence the size test.
        // Offset 0 picks the mapping of the file's start; the later ones, for code and data, begin
        // further in and would give a wrong base.
        if (fields.size() >= 6 && fields.at(5) == path
            && fields.at(2).toULongLong(nullptr, 16) == 0) {
            // Addresses in maps are hexadecimal without a prefix: "7f1000000000-7f1000004000"
            // gives 0x7f1000000000.
            base = quintptr(fields.at(0).split('-').value(0).toULongLong(nullptr, 16));
            break;
        }
    }
    if (base == 0) {
        m_error = QStringLiteral("process %1 has not loaded %2").arg(pid).arg(m_canonicalPath);
        return false;
    }
    qint64 table[HidSimulatorCallerCpu::kEntries][5] = {};
    // The table is copied as raw bytes, so its size here must equal the library's. A change to the
    // number of columns or entries on one side alone stops the build.
    static_assert(sizeof(table) == sizeof(hidsim_caller_cpu), "the table's layout");
    const QByteArray memory = QFile::encodeName(QStringLiteral("/proc/%1/mem").arg(pid));
    // In /proc/<pid>/mem the file position is the address in that process, so base plus offset is
    // where the table is read. The system may refuse this for a process the caller has no right to
    // inspect.
    const int descriptor = ::open(memory.constData(), O_RDONLY | O_CLOEXEC);
    const ssize_t read
        = descriptor < 0 ? -1 : ::pread(descriptor, table, sizeof(table), off_t(base + m_offset));
    if (descriptor >= 0)
        ::close(descriptor);
    // A short read counts as a failure too, so no half-filled table reaches the samples.
    if (read != ssize_t(sizeof(table))) {
        m_error = QStringLiteral("the simulated library's account in process %1 cannot be read")
                      .arg(pid);
        return false;
    }
    // thread, cpuNs, waitNs, calls, waits; a free entry has no thread.
    for (const auto& entry : table) {
        const auto sample = samples->find(entry[0]);
        // An entry whose thread is not in the snapshot, such as one that has ended, is passed
        // over. Column 3, the number of calls, is not used.
        if (entry[0] > 0 && sample != samples->end()) {
            sample->simulatorNs = entry[1];
            sample->simulatorWaitNs = entry[2];
            sample->simulatorWaits = entry[4];
        }
    }
    return true;
}

// 0.02 s of own time over 400 wake-ups gives 50 us. The simulated library's work is already taken
// off by ownSeconds().
double Usage::usPerWake() const
{
    return wakeups > 0 ? ownSeconds() * 1e6 / double(wakeups) : 0;
}

namespace {

// Sums the differences of the threads that the predicate accepts. The predicate sees the later
// sample, so a thread that named itself between the snapshots is judged by its new name.
Usage usageOf(const QHash<qint64, ThreadSample>& before, const QHash<qint64, ThreadSample>& after,
    const std::function<bool(qint64, const ThreadSample&)>& counts)
{
    // The sums stay in whole nanoseconds and are converted once at the end, so rounding does not
    // build up over many threads.
    qint64 ns = 0;
    qint64 simulatorNs = 0;
    qint64 simulatorWaitNs = 0;
    Usage usage;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!counts(it.key(), it.value()))
            continue;
        // value() returns a default sample, all counts zero, for a thread not seen before; that is
        // how a new thread comes to count whole.
        const ThreadSample earlier = before.value(it.key());
        ns += it.value().cpuNs - earlier.cpuNs;
        simulatorNs += it.value().simulatorNs - earlier.simulatorNs;
        simulatorWaitNs += it.value().simulatorWaitNs - earlier.simulatorWaitNs;
        usage.simulatorWaits += it.value().simulatorWaits - earlier.simulatorWaits;
        usage.wakeups += it.value().sleeps - earlier.sleeps;
        // The preemption count can be -1 if the thread ended between the two reads of its status
        // file, so the difference is kept from going below zero.
        usage.preempted += qMax<qint64>(0, it.value().preempted - earlier.preempted);
    }
    usage.cpuSeconds = ns / 1e9;
    usage.simulatorSeconds = simulatorNs / 1e9;
    usage.simulatorWaitSeconds = simulatorWaitNs / 1e9;
    return usage;
}

} // namespace

// Both conditions must hold: a negative onlyThread admits every thread id, and an empty leftOut
// excludes no name.
Usage usageBetween(const QHash<qint64, ThreadSample>& before,
    const QHash<qint64, ThreadSample>& after, qint64 onlyThread, const QByteArray& leftOut)
{
    return usageOf(before, after, [&](qint64 thread, const ThreadSample& sample) {
        return (onlyThread < 0 || thread == onlyThread)
            && (leftOut.isEmpty() || sample.name != leftOut);
    });
}

// Names are compared whole, with what /proc shows, so a thread name must be given as cut to 15
// bytes there.
Usage usageOfNamed(const QHash<qint64, ThreadSample>& before,
    const QHash<qint64, ThreadSample>& after, const QList<QByteArray>& names)
{
    return usageOf(before, after,
        [&](qint64, const ThreadSample& sample) { return names.contains(sample.name); });
}

// With prefix "proc_", slice 3 yields "proc_us_per_wake_s3" and "floor_proc_us_per_wake_s3". The
// wake-ups are summed over all slices and divided by the whole window: 1200 in 10 s give 120 per
// second. bench/report.py reads these names, so a change here must be made there as well.
void setSliceCounters(benchmark::State& state, const std::string& prefix,
    const QVector<IdleSlice>& slices, double wallSeconds)
{
    qint64 wakes = 0;
    qint64 floorWakes = 0;
    for (int i = 0; i < slices.size(); ++i) {
        const IdleSlice& slice = slices.at(i);
        const std::string index = std::to_string(i);
        state.counters[prefix + "us_per_wake_s" + index] = slice.measured.usPerWake();
        state.counters["floor_" + prefix + "us_per_wake_s" + index] = slice.floor.usPerWake();
        wakes += slice.measured.wakeups;
        floorWakes += slice.floor.wakeups;
    }
    state.counters[prefix + "wakes_per_s"] = wallSeconds > 0 ? wakes / wallSeconds : 0;
    state.counters["floor_" + prefix + "wakes_per_s"]
        = wallSeconds > 0 ? floorWakes / wallSeconds : 0;
}

void setIdleSliceCounters(
    benchmark::State& state, const QVector<IdleSlice>& slices, double wallSeconds, double budgetShare)
{
    setSliceCounters(state, std::string(), slices, wallSeconds);
    state.counters["slices"] = slices.size();
    // A budgetShare of 0.02 is published as 2; at 0 or below the counter is absent rather than
    // zero.
    if (budgetShare > 0)
        state.counters["budget_percent"] = budgetShare * 100;
}

// ---- WakeFloor ----------------------------------------------------------------------------------

namespace {

using FloorClock = std::chrono::steady_clock;

// What one floor thread is handed by another, and the wake-up that comes with it.
struct Inbox
{
    std::mutex mutex;
    std::condition_variable woken;
    // Items posted and not yet taken, guarded by mutex.
    int count = 0;

    void post()
    {
        {
            // The count is raised under the mutex, so a waiter that has just found it 0 is already
            // waiting when the notification comes. Notifying after the lock is released spares the
            // woken thread from blocking on it at once.
            std::lock_guard<std::mutex> lock(mutex);
            ++count;
        }
        woken.notify_one();
    }
};

// Linux refuses names longer than 15 characters, and the thread would keep its old one;
// "FloorProcessor" has 14. usageOfNamed finds the floor's threads by these names.
void nameThisThread(const char* name)
{
    pthread_setname_np(pthread_self(), name);
}

// The clock of the calling thread alone, so the time spent asleep does not count.
qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Adds the CPU time of a wait (putting the thread to sleep and waking it) to a count, as the
// simulated library counts the waits of its reads.
class WaitClock
{
public:
    // Must be created and destroyed on the waiting thread, since both readings come from that
    // thread's own clock. Declared just before the wait, it is destroyed at the end of the
    // enclosing scope, once the wait has returned.
    explicit WaitClock(std::atomic<qint64>& count) : m_count(count), m_start(threadCpuNs()) { }
    ~WaitClock() { m_count += threadCpuNs() - m_start; }
    WaitClock(const WaitClock&) = delete;
    WaitClock& operator=(const WaitClock&) = delete;

private:
    std::atomic<qint64>& m_count;
    const qint64 m_start;
};

} // namespace

// Held on the heap and used by the threads through a reference, so it must outlive them; the
// destructor joins them before it goes.
struct WakeFloor::Shared
{
    std::atomic<bool> stopping {false};
    // The CPU time of the threads' waits.
    std::atomic<qint64> waitNs {0};
    // The four threads' inboxes: reads to write, reports, reports to parse, replies and
    // completions.
    Inbox reads;
    // Filled by the monitor. The processor waits here while its read is in flight, and on reads
    // otherwise, so it has two inboxes and the other threads one each.
    Inbox replies;
    Inbox reports;
    Inbox toParse;
    Inbox completions;
    // Every wait also ends when the floor stops.
    void stopAll()
    {
        // The flag goes up before the notifications because a woken thread returns to its loop
        // condition and ends there.
        stopping = true;
        for (Inbox* inbox : {&reads, &replies, &reports, &toParse, &completions}) {
            std::lock_guard<std::mutex> lock(inbox->mutex);
            inbox->woken.notify_all();
        }
    }
};

// Starts the threads the road asks for. They take the road by copy, as the argument may be gone
// while they still run. A polling road needs listenerTimeoutMs above 0 as well: only the listener
// moves a report on to the monitor, and without it the processor would wait on its first reply.
WakeFloor::WakeFloor(const Road& road) : m_shared(std::make_unique<Shared>())
{
    Shared& shared = *m_shared;
    if (road.readsPerTick > 0) {
        m_names << kFloorGui << kFloorProcessor;
        // The GUI thread: a polling tick, then each completion.
        m_threads.emplace_back([&shared, road] {
            nameThisThread(kFloorGui);
            const auto tick = std::chrono::milliseconds(road.tickMs);
            FloorClock::time_point next = FloorClock::now() + tick;
            std::unique_lock<std::mutex> lock(shared.completions.mutex);
            while (!shared.stopping) {
                if (shared.completions.count > 0) {
                    // All completions are taken at once: they matter only for the wake-up they
                    // cause, unlike reads and reports, which are passed on one by one.
                    shared.completions.count = 0;
                    continue;
                }
                if (FloorClock::now() >= next) {
                    // The next tick is counted from the last deadline, not from now, so lateness
                    // does not add up: with 100 ms ticks, a wake-up at 103 still leaves the next
                    // one at 200.
                    next += tick;
                    // The completions lock is released before the reads lock is taken, so the
                    // thread does not hold two inboxes at once.
                    lock.unlock();
                    for (int i = 0; i < road.readsPerTick; ++i) {
                        std::lock_guard<std::mutex> reads(shared.reads.mutex);
                        ++shared.reads.count;
                    }
                    // One notification covers the whole batch, since the processor is the only
                    // reader of this inbox and goes on until its count is 0.
                    shared.reads.woken.notify_one();
                    lock.lock();
                    continue;
                }
                const WaitClock clock(shared.waitNs);
                // Ends with a completion or at the next tick; the loop then finds out which it
                // was.
                shared.completions.woken.wait_until(lock, next);
            }
        });
        // The processor's thread: one read in flight, the write interval between two writes.
        m_threads.emplace_back([&shared, road] {
            nameThisThread(kFloorProcessor);
            const auto interval = std::chrono::milliseconds(road.writeIntervalMs);
            // Set one interval back so that the first read is written without delay.
            FloorClock::time_point lastWrite = FloorClock::now() - interval;
            while (!shared.stopping) {
                {
                    std::unique_lock<std::mutex> lock(shared.reads.mutex);
                    if (shared.reads.count == 0) {
                        const WaitClock clock(shared.waitNs);
                        shared.reads.woken.wait(lock);
                        continue;
                    }
                    // The read stays in the inbox until its time has come. With a 20 ms interval
                    // and a write at 100, a read found at 105 waits until 120; if a new post wakes
                    // the thread earlier, the loop checks again and waits for the rest.
                    if (FloorClock::now() < lastWrite + interval) {
                        const WaitClock clock(shared.waitNs);
                        shared.reads.woken.wait_until(lock, lastWrite + interval);
                        continue;
                    }
                    --shared.reads.count;
                }
                lastWrite = FloorClock::now();
                // Written: the device's reply comes as an input report.
                shared.reports.post();
                // No further read is taken until this reply has come, which keeps one read in
                // flight.
                std::unique_lock<std::mutex> lock(shared.replies.mutex);
                while (!shared.stopping && shared.replies.count == 0) {
                    const WaitClock clock(shared.waitNs);
                    shared.replies.woken.wait(lock);
                }
                if (shared.stopping)
                    break;
                --shared.replies.count;
                lock.unlock();
                shared.completions.post();
            }
        });
        m_names << kFloorMonitor;
        // The monitor's thread: each report to parse.
        m_threads.emplace_back([&shared] {
            nameThisThread(kFloorMonitor);
            std::unique_lock<std::mutex> lock(shared.toParse.mutex);
            while (!shared.stopping) {
                if (shared.toParse.count > 0) {
                    --shared.toParse.count;
                    // Released while posting, so the listener can hand over another report
                    // meanwhile.
                    lock.unlock();
                    shared.replies.post();
                    lock.lock();
                    continue;
                }
                const WaitClock clock(shared.waitNs);
                shared.toParse.woken.wait(lock);
            }
        });
    }
    // Does not depend on polling: an open link without reads still has its listener, waking on
    // time-outs alone.
    if (road.listenerTimeoutMs > 0) {
        m_names << kFloorListener;
        // The listener: a read that ends with a report or its time-out.
        m_threads.emplace_back([&shared, road] {
            nameThisThread(kFloorListener);
            const auto timeout = std::chrono::milliseconds(road.listenerTimeoutMs);
            std::unique_lock<std::mutex> lock(shared.reports.mutex);
            while (!shared.stopping) {
                if (shared.reports.count > 0) {
                    --shared.reports.count;
                    lock.unlock();
                    shared.toParse.post();
                    lock.lock();
                    continue;
                }
                const WaitClock clock(shared.waitNs);
                // A time-out with no report simply leads to the next wait. At 500 ms that is about
                // two wake-ups a second.
                shared.reports.woken.wait_for(lock, timeout);
            }
        });
    }
}

// The order matters: the threads leave their loops only once told to stop, and a std::thread
// destroyed before it is joined ends the program.
WakeFloor::~WakeFloor()
{
    m_shared->stopAll();
    for (std::thread& thread : m_threads)
        thread.join();
}

QList<QByteArray> WakeFloor::threadNames() const
{
    return m_names;
}

// A wait still in progress is not included, because WaitClock adds its time when the wait ends.
double WakeFloor::waitCpuSeconds() const
{
    return m_shared->waitNs / 1e9;
}

// ---- CorePin ------------------------------------------------------------------------------------

namespace {

// Busy jiffies of each core from /proc/stat (all but idle and iowait), by core number.
QHash<int, qint64> busyJiffies()
{
    QHash<int, qint64> busy;
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return busy;
    for (const QByteArray& line : stat.readAll().split('\n')) {
        // "cpu3 user nice system idle iowait irq softirq steal ..."
        if (!line.startsWith("cpu") || line.size() < 4 || line.at(3) == ' ')
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        qint64 sum = 0;
        // Fields 1 to 8 run from user to steal, with idle as 4 and iowait as 5. The guest fields
        // after them are left out because the kernel already counts that time in user and nice.
        // "cpu3 100 5 40 9000 60 2 3 0" gives 150.
        for (int i = 1; i < fields.size() && i <= 8; ++i) {
            if (i != 4 && i != 5)
                sum += fields.at(i).toLongLong();
        }
        busy.insert(fields.at(0).mid(3).toInt(), sum);
    }
    return busy;
}

// An affinity mask belongs to a single thread, so each existing one is set in turn. Threads and
// processes started later inherit the mask of the thread that starts them.
void pinProcess(const cpu_set_t& cores)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(getpid());
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        sched_setaffinity(pid_t(tid.toInt()), sizeof(cores), &cores);
}

} // namespace

CorePin::CorePin(int count)
{
    CPU_ZERO(&m_former);
    // Process id 0 means the calling thread; its mask is what the destructor later gives to all
    // threads.
    if (sched_getaffinity(0, sizeof(m_former), &m_former) != 0) {
        m_description = QStringLiteral("cores not pinned: %1").arg(qt_error_string(errno));
        return;
    }
    QList<int> allowed;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &m_former))
            allowed << core;
    }
    QList<int> chosen;
    const QString listed = qEnvironmentVariable("ORVI_BENCH_CPUS");
    if (!listed.isEmpty()) {
        // The listed cores replace the automatic choice, and count plays no part. Cores outside
        // the allowed set are dropped: with 0 to 3 allowed, "2, 9" leaves core 2.
        for (const QString& core : listed.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (allowed.contains(core.trimmed().toInt()))
                chosen << core.trimmed().toInt();
        }
    } else {
        const QHash<int, qint64> first = busyJiffies();
        std::this_thread::sleep_for(std::chrono::milliseconds(kCoreLookMs));
        const QHash<int, qint64> second = busyJiffies();
        // Sorts by the jiffies gained between the two looks; the stable sort keeps equal cores in
        // ascending number. If cores 0 to 3 gain 40, 3, 0 and 3, the order is 2, 1, 3, 0, and a
        // count of 2 takes cores 2 and 1.
        std::stable_sort(allowed.begin(), allowed.end(), [&](int a, int b) {
            return second.value(a) - first.value(a) < second.value(b) - first.value(b);
        });
        chosen = allowed.mid(0, count);
    }
    if (chosen.isEmpty()) {
        m_description = QStringLiteral("cores not pinned: none of ORVI_BENCH_CPUS may be used");
        return;
    }
    std::sort(chosen.begin(), chosen.end());
    cpu_set_t cores;
    CPU_ZERO(&cores);
    QStringList names;
    for (int core : qAsConst(chosen)) {
        CPU_SET(core, &cores);
        names << QString::number(core);
    }
    pinProcess(cores);
    // Set only once the mask has been changed, so the destructor leaves the process alone when
    // nothing was pinned.
    m_pinned = true;
    m_description = QStringLiteral("cores %1").arg(names.join(QLatin1Char(',')));
}

CorePin::~CorePin()
{
    if (m_pinned)
        pinProcess(m_former);
}

QString CorePin::description() const
{
    return m_description;
}

double residentMegabytesOf(pid_t pid)
{
    // "VmRSS:     76012 kB"
    const qint64 kilobytes = statusField(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS");
    // 76012 kB gives about 74.2. The -1 for "not readable" is passed on without being divided.
    return kilobytes < 0 ? -1 : kilobytes / 1024.0;
}

int threadCountOf(pid_t pid)
{
    return int(statusField(QStringLiteral("/proc/%1/status").arg(pid), "Threads"));
}

// Takes the values by copy because it sorts them.
double percentile(QVector<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // For 10 values, p = 50 gives rank 5 and so index 4, and p = 95 gives rank 10 and index 9. p =
    // 0 gives rank 0, which the clamp below turns into the smallest value.
    const int rank = int(std::ceil(p / 100.0 * values.size()));
    return values.at(std::clamp(rank - 1, 0, values.size() - 1));
}

// Changes the defaults of the process-wide logger, so it affects everything that logs through it,
// not just the case that made this object.
LogFolder::LogFolder()
{
    QLogger::QLoggerManager* logger = QLogger::QLoggerManager::getInstance();
    logger->setDefaultFileDestinationFolder(m_dir.path());
    logger->setDefaultFileDestination(QStringLiteral("bench"));
    logger->setDefaultLevel(QLogger::Warning);
    logger->setDefaultMode(QLogger::FileOnly);
}

LogFolder::~LogFolder()
{
    // Runs before m_dir is destroyed, so the logger is closed before the temporary folder is
    // removed.
    QLogger::QLoggerManager::getInstance()->closeLogger();
}

// SkipWithError does not leave the calling function; the case must return or break out by itself
// afterwards.
void fail(benchmark::State& state, const QString& reason)
{
    failed = true;
    state.SkipWithError(qPrintable(reason));
}

int runBenchmarks(int argc, char** argv)
{
    // Initialize removes the options it knows from argv, so whatever is left is unknown and ends
    // the run before any case starts.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A case skipped with an error shows only in the benchmark's report, so the flag carries it
    // into the exit code.
    return failed ? 1 : 0;
}

} // namespace BenchSupport

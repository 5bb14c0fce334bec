// The road floor: a program that takes the idle program's prescribed road and nothing else, the
// reference beside which bench_program judges the program with its meters still and without a
// device. bench_program starts it beside the program, on the same cores, with the same simulated
// device preloaded in place of hidapi, and samples its threads and the program's in the same
// slices; the threads bear the program's names, so that each stands beside its counterpart. It
// links none of the program's libraries: Qt, hidapi, and the main screen's frames as bytes.
//   polling  the main screen polled: the GUI thread's event loop with a 250 ms timer that posts
//            the screen's four reads (a request each, merged into a like read still waiting, or
//            queued with itemQueued emitted); the request processor's thread with the nine-state
//            machine of its requests (the 10 ms write interval, each frame written as an output
//            report, the 300 ms single-shot reply timer armed and stopped, the reply taken from
//            the signal event, the request's status under its mutex and its signals); the
//            monitor's thread with the four-state parser machine, its 50 ms parse timer started
//            only while bytes are left over; the listener blocked in hid_read_timeout with the
//            1000 ms time-out; each completion parsed on the GUI thread, where the request is
//            released.
//   absent   no device: a thread with a 250 ms single-shot timer, one enumeration a shot.
// --resident-mb=N touches memory until the process holds N MB, the program's size: a wake's cost
// grows with the memory of the process that wakes on some machines.
// It writes "ready" on its standard output once it takes its road (polling: once the first read
// has been answered and parsed), and fails with a message on its standard error when it cannot.

#include "ZrqLinkConstants.h"

#include <hidapi.h>

#include <QByteArray>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QMutexLocker>
#include <QSignalTransition>
#include <QState>
#include <QStateMachine>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The road's settings, as the rules prescribe them.
constexpr int kPollingTickMs = 250;
constexpr int kWriteIntervalMs = 10;
constexpr int kReplyTimeoutMs = 300;
constexpr int kParseTimeoutMs = 50;
constexpr int kListenerReadTimeoutMs = 1000;
constexpr int kDetectionMs = 250;
constexpr int kReportSize = 64;
constexpr int kPriorities = 4;
constexpr unsigned char kUartEnable[] = {0x41, 0x01};

// The main screen's reads: the output meters, the speaker preset, the speaker mode and the
// security status (start byte, byte count, Read, operation, selector, checksum).
const char* const kMainScreenReads[] = {
    "550003000181ff26",
    "550003000800ffa0",
    "550003000801ff9f",
    "550003000105ffa2",
};

// One frame of the device, field by field; a QObject that travels by value, as the road's frames
// do.
class Frame : public QObject
{
    Q_OBJECT

public:
    Frame() = default;
    Frame(const Frame& other) : QObject(), command(other.command), operation(other.operation),
                                data(other.data)
    {
    }
    Frame& operator=(const Frame& other)
    {
        command = other.command;
        operation = other.operation;
        data = other.data;
        return *this;
    }

    quint8 command = 0;
    quint8 operation = 0;
    QByteArray data;
};

} // namespace

Q_DECLARE_METATYPE(Frame)

namespace {

// One read: its frame, and the status and reply under its mutex, which the processor's thread
// writes and the GUI thread reads.
class Request : public QObject
{
    Q_OBJECT

public:
    enum Status { Idle, Merged = 2, Posted = 3, Written = 4, Completed = 5, Timeout = 6 };

    Request(const QByteArray& frame, QObject* parent) : QObject(parent), frame(frame) { }

    // The like-request test: the same header and data length, the same DATA_0.
    bool isLike(const Request& other) const
    {
        return frame.size() == other.frame.size() && std::memcmp(frame.constData(),
                                                         other.frame.constData(), 6)
            == 0;
    }

    int currentStatus()
    {
        QMutexLocker lock(&mutex);
        return status;
    }

    void setStatus(int value)
    {
        {
            QMutexLocker lock(&mutex);
            status = value;
        }
        if (value == Posted)
            emit posted();
        else if (value == Written)
            emit written();
    }

    // The processor's last touch: once the emission has ended, the GUI thread may release it.
    void complete(int value, const Frame* answer)
    {
        {
            QMutexLocker lock(&mutex);
            status = value;
            completedTime = QDateTime::currentDateTimeUtc();
            if (answer)
                reply = *answer;
            signalling = true;
        }
        emit completed();
        QMutexLocker lock(&mutex);
        signalling = false;
    }

    const QByteArray frame;
    // Processor's thread.
    QDateTime writtenTime;
    QMutex mutex;
    int status = Idle;
    QDateTime completedTime;
    Frame reply;
    bool signalling = false;

signals:
    void posted();
    void written();
    void completed();
};

hid_device* openDevice()
{
    hid_device_info* devices = hid_enumerate(0, 0);
    if (!devices)
        return nullptr;
    hid_device* handle = hid_open(devices->vendor_id, devices->product_id, nullptr);
    hid_free_enumeration(devices);
    if (!handle)
        return nullptr;
    hid_set_nonblocking(handle, 0);
    if (hid_send_feature_report(handle, kUartEnable, sizeof kUartEnable) < 0) {
        hid_close(handle);
        return nullptr;
    }
    return handle;
}

// The listener: blocked in the bridge's read, it hands each report's bytes to the monitor.
class Listener : public QThread
{
    Q_OBJECT

public:
    explicit Listener(hid_device* handle) : m_handle(handle)
    {
        setObjectName(QLatin1String(ZrqLinkConstants::kListenerThreadName));
    }

    void stop() { m_stopping.storeRelaxed(1); }

    // The monitor's thread.
    QByteArray takeBytes()
    {
        QMutexLocker lock(&m_mutex);
        QByteArray bytes;
        bytes.swap(m_bytes);
        return bytes;
    }

signals:
    void readyRead();
    void error();

protected:
    void run() override
    {
        unsigned char report[kReportSize];
        while (!m_stopping.loadRelaxed()) {
            const int read = hid_read_timeout(m_handle, report, sizeof report, kListenerReadTimeoutMs);
            if (read < 0)
                return;
            const int count = read > 1 ? qMin<int>(report[0], read - 1) : 0;
            if (count <= 0)
                continue;
            {
                QMutexLocker lock(&m_mutex);
                m_bytes.append(reinterpret_cast<const char*>(report + 1), count);
            }
            emit readyRead();
        }
    }

private:
    hid_device* const m_handle;
    QAtomicInt m_stopping;
    QMutex m_mutex;
    QByteArray m_bytes;
};

// The transport on the monitor's thread: the listener's signals reach it queued, and it hands
// them on to the parser's machine there.
class Transport : public QObject
{
    Q_OBJECT

signals:
    void readyRead();
    void error();
};

// The monitor's receive parser on its thread: Idle, Parsing, Timeout and Error.
class Monitor : public QObject
{
    Q_OBJECT

public:
    explicit Monitor(Listener* listener) : m_listener(listener) { }

    // On the monitor's thread.
    void initialize()
    {
        auto* transport = new Transport();
        transport->setParent(this);
        connect(m_listener, &Listener::readyRead, transport, &Transport::readyRead);
        connect(m_listener, &Listener::error, transport, &Transport::error);
        m_parseTimer = new QTimer(this);
        m_parseTimer->setSingleShot(true);
        m_parseTimer->setInterval(kParseTimeoutMs);
        m_machine = new QStateMachine(this);
        m_machine->setAnimated(false);
        auto* idle = new QState();
        auto* parsing = new QState();
        auto* timeout = new QState();
        auto* errorState = new QState();
        idle->addTransition(transport, &Transport::readyRead, parsing);
        parsing->addTransition(transport, &Transport::readyRead, parsing);
        parsing->addTransition(m_parseTimer, &QTimer::timeout, timeout);
        timeout->addTransition(timeout, &QState::entered, idle);
        idle->addTransition(transport, &Transport::error, errorState);
        parsing->addTransition(transport, &Transport::error, errorState);
        errorState->addTransition(errorState, &QState::entered, idle);
        connect(parsing, &QState::entered, this, &Monitor::onParsingEntered);
        connect(timeout, &QState::entered, this, [this] { m_buffer.clear(); });
        connect(errorState, &QState::entered, this, [this] { m_buffer.clear(); });
        for (QState* state : {idle, parsing, timeout, errorState})
            m_machine->addState(state);
        m_machine->setInitialState(idle);
        m_machine->start();
    }

signals:
    void messageArrived(const Frame& frame);
    void error();

private:
    void onParsingEntered()
    {
        m_parseTimer->stop();
        for (QByteArray bytes = m_listener->takeBytes(); !bytes.isEmpty();
             bytes = m_listener->takeBytes()) {
            if (m_buffer.isEmpty())
                m_buffer.swap(bytes);
            else
                m_buffer.append(bytes);
            parse();
        }
        if (!m_buffer.isEmpty())
            m_parseTimer->start();
    }

    // Every whole frame whose checksum holds, as the device sent them; bytes before a start
    // byte and frames that fail their checksum are dropped.
    void parse()
    {
        const auto* bytes = reinterpret_cast<const quint8*>(m_buffer.constData());
        const int size = m_buffer.size();
        int offset = 0;
        while (offset < size) {
            if (bytes[offset] != 0x55 && bytes[offset] != 0xAA) {
                ++offset;
                continue;
            }
            if (size - offset < 5)
                break;
            // The byte count covers the command, the operation and the data.
            const int count = bytes[offset + 1] << 8 | bytes[offset + 2];
            const int length = 3 + qMax(count, 1) + 2;
            if (size - offset < length)
                break;
            // The checksum makes the frame's sum 0.
            int sum = bytes[offset + length - 2] << 8 | bytes[offset + length - 1];
            for (int i = offset; i < offset + length - 2; ++i)
                sum += bytes[i];
            if ((sum & 0xFFFF) != 0) {
                ++offset;
                continue;
            }
            Frame frame;
            frame.command = bytes[offset + 3];
            frame.operation = bytes[offset + 4];
            frame.data = m_buffer.mid(offset + 5, qMax(count - 2, 0));
            offset += length;
            emit messageArrived(frame);
        }
        m_buffer.remove(0, offset);
    }

    Listener* const m_listener;
    QTimer* m_parseTimer = nullptr;
    QStateMachine* m_machine = nullptr;
    QByteArray m_buffer;
};

// The state the reply enters: it hands the signal event, whose argument is the reply, to the
// processor.
class ReplyArrivedState : public QState
{
    Q_OBJECT

public:
    using QState::QState;

signals:
    void enteredWith(QEvent* event);

protected:
    void onEntry(QEvent* event) override
    {
        QState::onEntry(event);
        emit enteredWith(event);
    }
};

// The request processor on its thread: four priority queues under a mutex and the nine-state
// machine that serves them, one request in flight.
class Processor : public QObject
{
    Q_OBJECT

public:
    Processor(hid_device* handle, Monitor* monitor) : m_handle(handle), m_monitor(monitor) { }

    // Any thread (the GUI thread's reads): merged into a like request still waiting (false),
    // else queued.
    bool post(Request* request, int priority)
    {
        {
            QMutexLocker lock(&m_queueMutex);
            for (Request* waiting : qAsConst(m_queues[size_t(priority)])) {
                if (waiting->isLike(*request)) {
                    request->setStatus(Request::Merged);
                    return false;
                }
            }
            m_queues[size_t(priority)].append(request);
        }
        emit itemQueued();
        return true;
    }

    // On the processor's thread.
    void start()
    {
        // The program's own slack on this thread, so that the waits for the write interval end
        // when the program's do.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        m_replyTimer = new QTimer(this);
        m_replyTimer->setSingleShot(true);
        m_replyTimer->setTimerType(Qt::PreciseTimer);
        m_machine = new QStateMachine(this);
        m_machine->setAnimated(false);
        auto* running = new QState();
        auto* errorState = new QState();
        auto* processQueues = new QState(running);
        auto* waitRequest = new QState(running);
        auto* dequeue = new QState(processQueues);
        auto* write = new QState(processQueues);
        auto* waitReply = new QState(processQueues);
        auto* replyArrived = new ReplyArrivedState(processQueues);
        auto* timeout = new QState(processQueues);
        running->setInitialState(processQueues);
        processQueues->setInitialState(dequeue);
        running->addTransition(m_monitor, &Monitor::error, errorState);
        errorState->addTransition(errorState, &QState::entered, running);
        processQueues->addTransition(this, &Processor::queueEmpty, waitRequest);
        waitRequest->addTransition(this, &Processor::itemQueued, processQueues);
        dequeue->addTransition(this, &Processor::requestDequeued, write);
        write->addTransition(this, &Processor::requestWritten, waitReply);
        write->addTransition(this, &Processor::requestWrittenNoReply, dequeue);
        write->addTransition(this, &Processor::errorWriting, dequeue);
        write->addTransition(this, &Processor::replyArrived, replyArrived);
        waitReply->addTransition(this, &Processor::replyArrived, replyArrived);
        replyArrived->addTransition(replyArrived, &QState::entered, dequeue);
        waitReply->addTransition(m_replyTimer, &QTimer::timeout, timeout);
        timeout->addTransition(timeout, &QState::entered, dequeue);
        connect(dequeue, &QState::entered, this, &Processor::onDequeueEntered);
        connect(write, &QState::entered, this, &Processor::onWriteEntered);
        connect(waitReply, &QState::entered, this, [this] { m_replyTimer->start(kReplyTimeoutMs); });
        connect(replyArrived, &ReplyArrivedState::enteredWith, this, &Processor::onReplyEntered);
        connect(timeout, &QState::entered, this, &Processor::onTimeoutEntered);
        m_machine->addState(running);
        m_machine->addState(errorState);
        m_machine->setInitialState(running);
        m_machine->start();
    }

    void onMessageArrived(const Frame& frame)
    {
        Request* request = m_current;
        if (!request || request->currentStatus() != Request::Written)
            return;
        if ((frame.command & 0x0F) == (quint8(request->frame.at(3)) & 0x0F)
            && frame.operation == quint8(request->frame.at(4)))
            emit replyArrived(frame);
    }

signals:
    void itemQueued();
    void queueEmpty();
    void requestDequeued();
    void requestWritten();
    void requestWrittenNoReply();
    void errorWriting();
    void replyArrived(const Frame& reply);

private:
    void onDequeueEntered()
    {
        {
            QMutexLocker lock(&m_queueMutex);
            m_current = nullptr;
            for (int priority = kPriorities - 1; priority >= 0 && !m_current; --priority) {
                if (!m_queues[size_t(priority)].isEmpty())
                    m_current = m_queues[size_t(priority)].takeFirst();
            }
        }
        if (!m_current) {
            emit queueEmpty();
            return;
        }
        if (m_writeClock.isValid()) {
            const qint64 remainingNs = qint64(kWriteIntervalMs) * 1000000 - m_writeClock.nsecsElapsed();
            if (remainingNs > 0)
                QThread::usleep(static_cast<unsigned long>((remainingNs + 999) / 1000));
        }
        m_current->setStatus(Request::Posted);
        emit requestDequeued();
    }

    void onWriteEntered()
    {
        unsigned char report[kReportSize] = {};
        m_current->writtenTime = QDateTime::currentDateTimeUtc();
        const QByteArray& frame = m_current->frame;
        report[0] = static_cast<unsigned char>(frame.size());
        std::memcpy(report + 1, frame.constData(), size_t(frame.size()));
        const bool written = hid_write(m_handle, report, sizeof report) == int(sizeof report);
        m_writeClock.start();
        if (!written) {
            Request* request = std::exchange(m_current, nullptr);
            request->complete(Request::Timeout, nullptr);
            emit errorWriting();
            return;
        }
        m_current->setStatus(Request::Written);
        emit requestWritten();
    }

    void onReplyEntered(QEvent* event)
    {
        m_replyTimer->stop();
        Request* request = std::exchange(m_current, nullptr);
        const auto* signal = static_cast<QStateMachine::SignalEvent*>(event);
        const QList<QVariant> arguments = signal->arguments();
        request->complete(Request::Completed,
            static_cast<const Frame*>(arguments.constFirst().constData()));
    }

    void onTimeoutEntered()
    {
        Request* request = std::exchange(m_current, nullptr);
        if (request)
            request->complete(Request::Timeout, nullptr);
    }

    hid_device* const m_handle;
    Monitor* const m_monitor;
    QMutex m_queueMutex;
    std::array<QList<Request*>, kPriorities> m_queues;
    QTimer* m_replyTimer = nullptr;
    QStateMachine* m_machine = nullptr;
    Request* m_current = nullptr;
    QElapsedTimer m_writeClock;
};

// The GUI thread's part: the polling tick and the completions.
class Poller : public QObject
{
    Q_OBJECT

public:
    explicit Poller(Processor* processor) : m_processor(processor)
    {
        for (const char* hex : kMainScreenReads)
            m_frames << QByteArray::fromHex(hex);
        m_tick.setInterval(kPollingTickMs);
        connect(&m_tick, &QTimer::timeout, this, &Poller::onTick);
        m_tick.start();
    }

private:
    void onTick()
    {
        // Requests whose completion was still being signalled when they were parsed.
        for (auto it = m_signalled.begin(); it != m_signalled.end();) {
            bool signalling = false;
            {
                QMutexLocker lock(&(*it)->mutex);
                signalling = (*it)->signalling;
            }
            if (signalling) {
                ++it;
                continue;
            }
            delete *it;
            it = m_signalled.erase(it);
        }
        for (const QByteArray& frame : qAsConst(m_frames)) {
            auto* request = new Request(frame, this);
            connect(request, &Request::completed, this, [this, request] { onCompleted(request); });
            if (!m_processor->post(request, 0))
                delete request;
        }
    }

    void onCompleted(Request* request)
    {
        bool signalling = false;
        bool answered = false;
        {
            QMutexLocker lock(&request->mutex);
            signalling = request->signalling;
            answered = request->status == Request::Completed && !request->reply.data.isEmpty();
        }
        if (signalling)
            m_signalled << request;
        else
            delete request;
        if (answered && !m_ready) {
            m_ready = true;
            std::puts("ready");
            std::fflush(stdout);
        }
    }

    Processor* const m_processor;
    QList<QByteArray> m_frames;
    QTimer m_tick;
    QList<Request*> m_signalled;
    bool m_ready = false;
};

// The detection without a device: one enumeration a shot.
class Detection : public QObject
{
    Q_OBJECT

public:
    void start()
    {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, [this] {
            hid_free_enumeration(hid_enumerate(0, 0));
            m_timer->start(kDetectionMs);
        });
        m_timer->start(kDetectionMs);
    }

private:
    QTimer* m_timer = nullptr;
};

// Touches memory until the process holds megabytes of it; what it touched stays.
void holdResidentMegabytes(int megabytes)
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    const qint64 held = qint64(resident) * sysconf(_SC_PAGESIZE);
    const qint64 wanted = qint64(megabytes) * 1024 * 1024 - held;
    if (wanted <= 0)
        return;
    static std::vector<char> memory;
    memory.assign(size_t(wanted), 1);
}

int fail(const char* reason)
{
    std::fprintf(stderr, "bench_road_floor: %s\n", reason);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption road(QStringLiteral("road"), QStringLiteral("polling or absent"),
        QStringLiteral("road"), QStringLiteral("polling"));
    const QCommandLineOption resident(QStringLiteral("resident-mb"),
        QStringLiteral("The process's size"), QStringLiteral("megabytes"), QStringLiteral("0"));
    parser.addOptions({road, resident});
    parser.process(application);
    qRegisterMetaType<Frame>("Frame");
    holdResidentMegabytes(parser.value(resident).toInt());

    if (parser.value(road) == QLatin1String("absent")) {
        QThread monitorThread;
        monitorThread.setObjectName(QLatin1String(ZrqLinkConstants::kMonitorThreadName));
        Detection detection;
        detection.moveToThread(&monitorThread);
        QObject::connect(&monitorThread, &QThread::started, &detection, &Detection::start);
        monitorThread.start();
        std::puts("ready");
        std::fflush(stdout);
        const int result = application.exec();
        monitorThread.quit();
        monitorThread.wait();
        return result;
    }
    if (parser.value(road) != QLatin1String("polling"))
        return fail("the road is polling or absent");

    hid_device* handle = openDevice();
    if (!handle)
        return fail("no bridge to open");
    Listener listener(handle);
    QThread monitorThread;
    monitorThread.setObjectName(QLatin1String(ZrqLinkConstants::kMonitorThreadName));
    QThread processorThread;
    processorThread.setObjectName(QLatin1String(ZrqLinkConstants::kProcessorThreadName));
    Monitor monitor(&listener);
    monitor.moveToThread(&monitorThread);
    Processor processor(handle, &monitor);
    processor.moveToThread(&processorThread);
    QObject::connect(&monitor, &Monitor::messageArrived, &processor, &Processor::onMessageArrived);
    QObject::connect(&monitorThread, &QThread::started, &monitor, &Monitor::initialize);
    QObject::connect(&processorThread, &QThread::started, &processor, &Processor::start);
    monitorThread.start();
    processorThread.start();
    listener.start();
    Poller poller(&processor);
    const int result = application.exec();
    listener.stop();
    listener.wait();
    processorThread.quit();
    monitorThread.quit();
    processorThread.wait();
    monitorThread.wait();
    hid_close(handle);
    return result;
}

#include "bench_road_floor.moc"

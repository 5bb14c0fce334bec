#pragma once

#include "QRawData.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class ZrqRequest;
class ZrqRequestProcessor;

// Bench for exercising the device protocol from QML: a stress test that keeps one raw request at
// a time in the request processor and counts how they end, and one-shot requests that wait for
// their answer. Every result is shown as text in debugMessage. Lives on the thread that creates
// it (the GUI thread); does nothing useful until setRequestProcessor has been called.
class ZrqProtocolTester : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString stateString READ stateString NOTIFY stateChanged)
    Q_PROPERTY(
        QString debugMessage READ debugMessage WRITE setDebugMessage NOTIFY debugMessageChanged)
    Q_PROPERTY(QString successRate READ successRate NOTIFY successRateChanged)
    Q_PROPERTY(QString rawTestRequest READ rawTestRequest WRITE setRawTestRequest NOTIFY
            rawTestRequestChanged)
    Q_PROPERTY(QString rawCustomRequest READ rawCustomRequest WRITE setRawCustomRequest NOTIFY
            rawCustomRequestChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)
    Q_PROPERTY(bool runForever READ runForever WRITE setRunForever NOTIFY runForeverChanged)
    Q_PROPERTY(int nextBlockId READ nextBlockId NOTIFY nextBlockIdChanged)
    Q_PROPERTY(int maxRetry READ maxRetry WRITE setMaxRetry NOTIFY maxRetryChanged)

public:
    // State of the stress test.
    enum { State_Idle = 0, State_Working = 1, State_Paused = 2 };

    explicit ZrqProtocolTester(QObject* parent = nullptr);
    ~ZrqProtocolTester() override;

    void setRequestProcessor(ZrqRequestProcessor* processor);

    QString stateString() const;
    QString debugMessage() const { return m_debugMessage; }
    void setDebugMessage(const QString& debugMessage);
    QString successRate() const;
    QString rawTestRequest() const { return m_rawTestRequest; }
    void setRawTestRequest(const QString& rawTestRequest);
    QString rawCustomRequest() const { return m_rawCustomRequest; }
    void setRawCustomRequest(const QString& rawCustomRequest);
    // The processor's write interval and reply time-out in ms; 0 without a processor.
    int interval() const;
    void setInterval(int interval);
    int timeout() const;
    void setTimeout(int timeout);
    bool runForever() const { return m_runForever; }
    void setRunForever(bool runForever);
    int maxRetry() const { return m_maxRetry; }
    void setMaxRetry(int maxRetry);

    int state() const { return m_state; }
    // Emits nothing.
    void setState(int state);
    quint64 queuedCount() const { return m_queued; }
    quint64 writtenCount() const { return m_written; }
    quint64 succeededCount() const { return m_succeeded; }
    quint64 timeoutCount() const { return m_timeouts; }
    quint64 errorCount() const { return m_errors; }
    int totalTime() const { return m_totalTime; }
    void incrementQueued();
    void incrementTimeouts();
    void incrementErrors();
    void addSuccess(int milliseconds);

    // Statistics texts of the stress test.
    QString progressText() const;
    QString finalText() const;
    static QString successRateText(quint64 succeeded, quint64 written);
    static QString averageTimeText(int totalTimeMs, quint64 written);
    // Text of a request status; null for Completed (each request has its own) and unknown values.
    static QString statusText(int status);

signals:
    void stateChanged();
    void debugMessageChanged();
    void successRateChanged();
    void intervalChanged();
    void timeoutChanged();
    void replyReceived();
    void timeoutReceived();
    void runForeverChanged();
    void nextBlockIdChanged();
    void rawTestRequestChanged();
    void rawCustomRequestChanged();
    void maxRetryChanged();
    void postTestRequest();

public slots:
    void startTest();
    void resetUart();
    void reset();
    void lockOnBoot();
    void getDeviceType();
    void getSN();
    void getStatus();
    void getFwStatus();
    void setFwStatus(uchar status);
    void writeBlock();
    void readBlock();
    uchar nextBlockId() const { return m_nextBlockId; }
    void stopTest();
    void resumeTest();
    void pauseTest();
    void onRequestWritten();
    void onRequestCompleted();
    void onPostTestRequest();

private:
    void changeState(int state);
    // Counts the stress request's end and goes on with the run.
    void handleEndedRequest(ZrqRequest* request, int status);
    // Forgets the run's request; the processor completes it at once when it is still queued.
    void dropCurrentRequest();
    // False, with an explanation in debugMessage, when there is no processor to send through.
    bool canSend(const char* function);
    // executeRequest, guarded against a missing processor and the bench's destruction meanwhile.
    bool execute(ZrqRequest& request, const char* function);
    void showInfoReply(ZrqRequest& request, const QString& text);
    void showStatus(int status);
    void showNoReplyResult(int status);
    static int executionTime(const ZrqRequest& request);

    QRawData m_fwStatusPayload;
    int m_blockSize = 512;
    quint8 m_blockCount = 8;
    int m_state = State_Idle;
    QString m_debugMessage;
    // Guarded: the processor lives on another thread and may go before the bench.
    QPointer<ZrqRequestProcessor> m_processor;
    QString m_rawTestRequest;
    QString m_rawCustomRequest;
    quint64 m_queued = 0;
    quint64 m_written = 0;
    quint64 m_succeeded = 0;
    quint64 m_timeouts = 0;
    quint64 m_errors = 0;
    int m_totalTime = 0;
    bool m_runForever = false;
    int m_maxRetry = 0;
    quint8 m_nextBlockId = 0;

    // The run's request; the others still in the processor belong to stopped runs.
    QPointer<ZrqRequest> m_current;
    // Stress requests handed to the processor and not completed yet.
    QSet<ZrqRequest*> m_outstanding;
    // Tells a first post scheduled by startTest from those of later runs.
    quint64 m_run = 0;
};

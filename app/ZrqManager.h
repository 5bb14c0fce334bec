#pragma once

#include "ModuleLog.h"
#include "RVAppVersion.h"
#include "ZrqFirmwareDb.h"

#include <QMetaObject>
#include <QObject>

#include <vector>

class QuilScreenController;
class RVDistantVersionNotifier;
class RVSpeakerDB;
class ZrqController;
class ZrqModel;
class ZrqStateMachine;

// Builds the device side (firmware catalogue, controller, model, screen controller, speaker
// database, version notifier, state machine), makes every connection between its pieces and
// starts the state machine. GUI thread only.
class ZrqManager : public QObject
{
    Q_OBJECT

public:
    // One row of the wiring between the pieces of the device side. A row made with member-function
    // pointers names them as written (class::member), one made by signature text its signatures.
    struct Connection
    {
        enum Part {
            Controller,
            Model,
            DeviceInfo,
            Gains,
            Delays,
            Patch,
            Eq,
            Compressor,
            Speaker,
            SpecificFunctions,
            FirmwareUpdate,
            StateMachine,
            ScreenController,
            Notifier
        };

        int row;
        Part sender;
        const char* signal;
        Part receiver;
        const char* slot;
        bool bySignature;
        QMetaObject::Connection (*make)(QObject* sender, QObject* receiver);
    };

    // Rows 1 to 36 in the order they are made: 1 to 32 once the model exists, 33 to 36 once the
    // state machine exists (36 only with a notifier).
    static const std::vector<Connection>& connections();

    // autoUpdateEnabled: whether the new-version check runs once the firmware image is loaded.
    explicit ZrqManager(bool autoUpdateEnabled, QObject* parent = nullptr);
    ~ZrqManager() override;

    ZrqController* controller() const { return m_controller; }
    ZrqModel* model() const { return m_model; }
    RVSpeakerDB* speakerDb() const { return m_speakerDb; }
    ZrqFirmwareDb* firmwareDb() { return &m_firmwareDb; }
    // The piece a row names; null for the notifier when there is none.
    QObject* part(Connection::Part part) const;

signals:
    // The version check has ended, or was not started.
    void distantVersionChecked();

public slots:
    void initializeDistantVersionNotifier();

private slots:
    void onCheckAppVersionFinished(RVAppVersion p_latestVersion);
    void onDistantVersionFinished();

private:
    // Makes the rows first to last whose pieces exist.
    void connectRows(int first, int last);
    // Logs a connection that could not be made (row 0: the catalogue's).
    void checkConnection(const QMetaObject::Connection& connection, int row);

    ZrqController* m_controller = nullptr;
    QuilScreenController* m_screenController = nullptr;
    ZrqModel* m_model = nullptr;
    ZrqStateMachine* m_stateMachine = nullptr;
    ZrqFirmwareDb m_firmwareDb;
    RVSpeakerDB* m_speakerDb = nullptr;
    // Exists from construction (checking on) until the check has finished.
    RVDistantVersionNotifier* m_notifier = nullptr;
    const ModuleLog m_log {QStringLiteral("ZrqManager")};
};

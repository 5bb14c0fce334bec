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
    // One row of the wiring between the pieces of the device side: the signal of one part
    // connected to a slot (or a relaying signal) of another. make() is compiled for the parts'
    // own classes, so a row naming a member of another part, or a slot whose arguments do not
    // fit the signal, does not build (ZrqManagerRows.h). The names are the members as written.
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

        // When a row is made: once the model exists, or once the state machine exists.
        enum Stage { ModelWiring, StateMachineWiring };

        Stage stage;
        Part sender;
        const char* signal;
        Part receiver;
        const char* slot;
        QMetaObject::Connection (*make)(const ZrqManager& manager);
    };

    // Every row, in the order they are made: the model's wiring first, then the state
    // machine's (its last row only with a notifier).
    static const std::vector<Connection>& connections();

    // The connection of one row between the parts sender and receiver; defined in
    // ZrqManagerRows.h.
    template<Connection::Part sender, auto signal, Connection::Part receiver, auto slot>
    static QMetaObject::Connection connectRow(const ZrqManager& manager);

    // Where the new-version check looks: QuilConstants::kUpdateBaseAddress unless tests point it
    // at another folder (a loopback server); an empty text restores it. GUI thread only.
    static QString updateBaseAddress();
    static void setUpdateBaseAddressForTests(const QString& address);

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
    // The piece a row names as its own class; defined in ZrqManagerRows.h.
    template<Connection::Part part>
    auto typedPart() const;
    // Makes the rows of one stage. A missing piece other than the notifier is an error.
    void connectStage(Connection::Stage stage);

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

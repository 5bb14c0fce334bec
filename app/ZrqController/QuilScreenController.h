#pragma once

#include "ModuleLog.h"

#include <QObject>
#include <QString>

class ZrqController;
class ZrqModel;

// Polls what the visible screen shows: the model's active screen picks a poll set, a fixed list
// of group reads connected to pollingTimeout(), which the main state machine's polling timer
// drives. The device type conditions of a set are evaluated when it is installed, and the set is
// installed again whenever the device type changes. Lives on the GUI thread.
class QuilScreenController : public QObject
{
    Q_OBJECT

public:
    enum enPollSet {
        enPollSet_None,
        enPollSet_Main,
        enPollSet_Output,
        enPollSet_Input,
        enPollSet_Settings,
        enPollSet_Eq,
        enPollSet_Compressor,
        enPollSet_Speaker,
    };
    Q_ENUM(enPollSet)

    QuilScreenController(ZrqController* controller, ZrqModel* model, QObject* parent = nullptr);
    ~QuilScreenController() override;

    // Exact match, case included; unknown names poll nothing.
    static enPollSet pollSetForScreen(const QString& screen);

signals:
    void pollingTimeout();

public slots:
    void onScreenChanged();

private:
    void install(enPollSet pollSet);
    template<typename Receiver, typename Slot>
    void poll(Receiver* receiver, Slot slot);

    ZrqController* const m_controller;
    ZrqModel* const m_model;
    const ModuleLog m_log {QStringLiteral("QuilScreenController")};
};

#pragma once

#include "ZrqSettingsGroup.h"

#include <QString>

// The device's PIN lock (Security Settings), called by the views. Lock and unlock wait for the
// device's answer in a local event loop on the calling thread and tell what became of them. The
// PIN is never logged: the link's log leaves the data of these frames out.
class ZrqController_SecuritySettings : public ZrqSettingsGroup
{
    Q_OBJECT

public:
    // What became of a lock or an unlock. The values start with a capital letter: the PIN page
    // reads them by name.
    enum enResult {
        // The device took the PIN: it is locked, or unlocked.
        Result_Done = 0,
        // The device answered that the PIN is not its own.
        Result_Refused = 1,
        // No usable answer: no reply after the retries, a Nack or a malformed reply.
        Result_NoAnswer = 2,
        // No device connected, or it went during the wait.
        Result_NoDevice = 3,
        // Another lock or unlock still waits, or the link took no further request.
        Result_Busy = 4,
        // The PIN cannot be sent as typed (more than 255 characters, or a character outside
        // Latin-1): nothing was sent, the device judged nothing.
        Result_CannotSend = 5,
    };
    Q_ENUM(enResult)

    ZrqController_SecuritySettings(ZrqRequestProcessor* processor, QObject* parent = nullptr);

public slots:
    // While one of them waits (the views keep running in the local event loop), a further call
    // returns Result_Busy at once and sends nothing.
    ZrqController_SecuritySettings::enResult unlock(QString password);
    ZrqController_SecuritySettings::enResult lock(QString password);

private:
    enResult execute(quint8 selector, const QString& password);

    bool m_inProgress = false;
};

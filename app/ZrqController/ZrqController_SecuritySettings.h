#pragma once

#include "ZrqSettingsGroup.h"

#include <QString>

// The device's PIN lock (Security Settings), called by the views. unlock waits for the device's
// answer in a local event loop on the calling thread; lock posts and forgets. The PIN is never
// logged: the link's log leaves the data of these frames out.
class ZrqController_SecuritySettings : public ZrqSettingsGroup
{
    Q_OBJECT

public:
    ZrqController_SecuritySettings(ZrqRequestProcessor* processor, QObject* parent = nullptr);

public slots:
    // True only when the device answered that the PIN unlocked it. While an unlock waits, a
    // further call (the views keep running in the local event loop) returns false at once and
    // sends nothing.
    bool unlock(QString password);
    void lock(QString password);

private:
    bool m_unlockInProgress = false;
};

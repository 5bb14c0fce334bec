#pragma once

#include "ZrqSettingsGroup.h"

// The device-specific function the program uses: the digital mux, which selects the source of
// the digital input pair (Device Specific Functions). The status goes through unchanged.
class ZrqController_SpecificFunctions : public ZrqSettingsGroup
{
    Q_OBJECT

public:
    ZrqController_SpecificFunctions(ZrqRequestProcessor* processor, QObject* parent = nullptr);

signals:
    void digitalMuxStatusRead(uchar status);

public slots:
    void readDigitalMuxStatus();
    void writeDigitalMuxStatus(uchar status);

private:
    // Parsers: run by postRead with the completed read, which is released when they return.
    void onReadDigitalMuxCompleted(const Reply& reply);
};

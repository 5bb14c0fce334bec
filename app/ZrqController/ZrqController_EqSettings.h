#pragma once

#include "ZrqSettingsGroup.h"

#include <QList>

class ZrqEqBand;

// The pre-processing EQ of each channel (Eq Settings): on/off and its bands, four bytes each
// (packed type byte, frequency, gain, quality factor) on the wire in both directions.
// Bands of a read are children of the group, handed out through eqRead and released by the
// group once eqRead has returned: receivers copy what they need. Bands given to write are
// released on every path, whether the frame is sent or not.
class ZrqController_EqSettings : public ZrqSettingsGroup
{
    Q_OBJECT

public:
    ZrqController_EqSettings(ZrqRequestProcessor* processor, QObject* parent = nullptr);

    int channelCount() const { return m_channelCount; }
    void setChannelCount(int count);

signals:
    void eqRead(int channelId, bool isEnabled, QList<ZrqEqBand*> bands);

public slots:
    void read();
    void read(int channelId);
    void write(int channelId, bool isEnabled, QList<ZrqEqBand*> bands);

private:
    // Parsers: run by postRead with the completed read, which is released when they return.
    void onReadCompleted(const Reply& reply);

private:
    int m_channelCount = 2;
};

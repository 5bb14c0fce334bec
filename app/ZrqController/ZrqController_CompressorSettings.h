#pragma once

#include "ZrqSettingsGroup.h"

// The compressor of each output (Compressor Settings): ratio, decay, threshold and on/off, in
// this order on the wire in both directions. Values go through unchanged; a reply reports the
// output it carries.
class ZrqController_CompressorSettings : public ZrqSettingsGroup
{
    Q_OBJECT

public:
    ZrqController_CompressorSettings(ZrqRequestProcessor* processor, QObject* parent = nullptr);

    int channelCount() const { return m_channelCount; }
    void setChannelCount(int count);

signals:
    void compressorRead(int channelId, uchar ratio, uchar decay, uchar threshold, bool isEnabled);

public slots:
    void read();
    void read(int channelId);
    void write(int channelId, uchar ratio, uchar decay, uchar threshold, bool isEnabled);

private:
    // Parsers: run by postRead with the completed read, which is released when they return.
    void onReadCompressorCompleted(const Reply& reply);

private:
    int m_channelCount = 3;
};

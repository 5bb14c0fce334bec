#pragma once

#include "ZrqSettingsGroup.h"

// The routing (Patch Settings): which inputs feed each pre-processing channel (bit n: input n)
// and which pre-processing channels feed each output (bit 0: left, bit 1: right). Channels are
// 0-based; a reply reports the channel it carries, which may differ from the one asked for.
class ZrqController_PatchSettings : public ZrqSettingsGroup
{
    Q_OBJECT

public:
    ZrqController_PatchSettings(ZrqRequestProcessor* processor, QObject* parent = nullptr);

    int outputChannelCount() const { return m_outputChannelCount; }
    void setOutputChannelCount(int count);
    int preProcessingChannelCount() const { return m_preProcessingChannelCount; }
    void setPreProcessingChannelCount(int count);

signals:
    void preProcessingPatchRead(int channelIndex, uchar patchValue);
    void outputPatchRead(int channelIndex, uchar patchValue);

public slots:
    void readPreProcessingPatch();
    void readOutputPatch();
    void readPreProcessingPatch(int channelIndex);
    void readOutputPatch(int channelIndex);
    void writePreProcessingPatch(int channelIndex, uchar patchValue);
    void writeOutputPatch(int channelIndex, uchar patchValue);

private:
    // Parsers: run by postRead with the completed read, which is released when they return.
    void onPreProcessingPatchReadCompleted(const Reply& reply);
    void onOutputPatchReadCompleted(const Reply& reply);

private:
    using PatchSignal = void (ZrqController_PatchSettings::*)(int, uchar);

    void parsePatch(const Reply& reply, quint8 selectorBase, PatchSignal signal);

    int m_outputChannelCount = 3;
    int m_preProcessingChannelCount = 2;
};

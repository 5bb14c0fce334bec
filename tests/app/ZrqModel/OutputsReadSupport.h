#pragma once

#include "RVEq.h"
#include "ZrqModel.h"
#include "ZrqOutputItem.h"
#include "ZrqPreProcItem.h"

#include <QVector>

// The device connected, and the outputs' gains, delays, compressors, patches and variants read
// from it as the outputs hold them: the model then sends the frames that carry them.
inline void readOutputsAsTheyAre(ZrqModel& model)
{
    model.onZrqConnected();
    QVector<quint8> gains;
    QVector<quint16> delays;
    for (int row = 0; row < 3; ++row) {
        const ZrqOutputItem* output = model.getOutput(row);
        gains << output->gain();
        delays << output->delay();
        emit model.compressorRead(output->channelIndex(), output->compressionRatio(),
            output->compressionDecay(), output->compressionThreshold(),
            output->isCustomCompressionEnabled());
        emit model.outputPatchRead(output->channelIndex(), output->patch());
    }
    model.updateOutputGains(gains);
    model.updateOutputDelays(delays);
    model.updateSpeakerMode(
        1, model.getOutput(0)->speakerVariant(), model.getOutput(1)->speakerVariant());
}

// The device connected, and the pre-processing channels' input patches and EQs read from it as
// the channels hold them (an EQ reply without bands leaves the rows as they are).
inline void readChannelsAsTheyAre(ZrqModel& model)
{
    model.onZrqConnected();
    for (int channel = 0; channel < 2; ++channel) {
        const ZrqPreProcItem* preProc = model.getPreProc(channel);
        emit model.preProcessingPatchRead(channel, preProc->inputPatchValue());
        emit model.eqRead(channel, preProc->eq()->isEnabled(), {});
    }
}

#pragma once

#include "ZrqModel.h"
#include "ZrqOutputItem.h"

#include <QVector>

// The device connected, and the outputs' gains, delays, compressors and variants read from it as
// the outputs hold them: the model then sends the frames that carry them.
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
    }
    model.updateOutputGains(gains);
    model.updateOutputDelays(delays);
    model.updateSpeakerMode(
        1, model.getOutput(0)->speakerVariant(), model.getOutput(1)->speakerVariant());
}

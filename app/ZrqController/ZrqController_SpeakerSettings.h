#pragma once

#include "ZrqSettingsGroup.h"

#include <QString>

// The speaker set-up (Speaker Mode Settings): the presets loaded for the main pair and the sub
// (read only), the device's mode byte with the variants of both, and the write of the variants.
// A preset read asked for with repostOnFail is posted again, paced, after every failure until a
// reply is accepted, a post is refused or the device is disconnected.
class ZrqController_SpeakerSettings : public ZrqSettingsGroup
{
    Q_OBJECT

public:
    ZrqController_SpeakerSettings(ZrqRequestProcessor* processor, QObject* parent = nullptr);

signals:
    void speakerModeRead(uchar hwMode, uchar mainMode, uchar subMode);
    void speakerPresetRead(QString mainPreset, QString subPreset);

public slots:
    void readSpeakerMode();
    void readSpeakerPreset(bool repostOnFail);
    void readSpeakerPreset();
    void writeSpeakerVariant(uchar mainVariant, uchar subVariant);

private:
    // Parsers: run by postRead with the completed read, which is released when they return.
    void onReadSpeakerModeCompleted(const Reply& reply);
    void onReadSpeakerPresetCompleted(const Reply& reply);
};

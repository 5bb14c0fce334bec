#pragma once

#include "ZrqSettingsGroup.h"

#include <QList>
#include <QVector>

// Reads the three output gains and the three front-panel gains, writes the output gains in one
// frame (Gain Settings). Values go through unchanged in both directions.
class ZrqController_GainsSettings : public ZrqSettingsGroup
{
    Q_OBJECT

public:
    ZrqController_GainsSettings(ZrqRequestProcessor* processor, QObject* parent = nullptr);

signals:
    void outputGainsRead(QVector<quint8> values);
    void frontPanelGainsRead(QVector<quint8> values);

public slots:
    void readOutputGains();
    void readFrontPanelGains();
    void writeOutputGains(QList<quint8> gains);

private:
    // Parsers: run by postRead with the completed read, which is released when they return.
    void onReadOutputGainsCompleted(const Reply& reply);
    void onReadFrontPanelGainsCompleted(const Reply& reply);

private:
    using GainsSignal = void (ZrqController_GainsSettings::*)(QVector<quint8>);

    void parseGains(const Reply& reply, quint8 selector, GainsSignal signal);
};

#pragma once

#include "ZrqSettingsGroup.h"

#include <QList>
#include <QVector>

// Reads and writes the delays of the three outputs (Delay Settings), 16-bit values sent most
// significant byte first. Values go through unchanged in both directions.
class ZrqController_DelaysSettings : public ZrqSettingsGroup
{
    Q_OBJECT

public:
    ZrqController_DelaysSettings(ZrqRequestProcessor* processor, QObject* parent = nullptr);

signals:
    void outputDelaysRead(QVector<quint16> values);

public slots:
    void readOutputDelays();
    void writeOutputDelays(QList<quint16> values);

private:
    // Parsers: run by postRead with the completed read, which is released when they return.
    void onReadOutputDelaysCompleted(const Reply& reply);
};

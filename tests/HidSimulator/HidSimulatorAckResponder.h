#pragma once

#include "HidSimulatorResponder.h"

// Default device: acknowledges every request with the request's own data.
class HIDSIMULATOR_EXPORT HidSimulatorAckResponder : public HidSimulatorResponder
{
public:
    QList<QByteArray> respond(const HidSimulatorFrame& request) override;
};

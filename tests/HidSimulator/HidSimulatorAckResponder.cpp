/*
 * Returns one reply, built by ackFor() from the request's own data.
 */
#include "HidSimulatorAckResponder.h"

QList<QByteArray> HidSimulatorAckResponder::respond(const HidSimulatorFrame& request)
{
    return {ackFor(request, request.data)};
}

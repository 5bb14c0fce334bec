#include "ZrqProtocolTypes.h"

#include "QRawData.h"
#include "ZrqEqBand.h"
#include "ZrqMessageGeneric.h"

#include <QList>
#include <QMetaType>

void ZrqProtocolTypes::registerTypes()
{
    // Queued connections of the link carry frames by value and look the type up by this name.
    qRegisterMetaType<ZrqMessageGeneric>("ZrqMessageGeneric");
    qRegisterMetaType<QRawData>("QRawData");
    qRegisterMetaType<QList<ZrqEqBand*>>("QList<ZrqEqBand*>");
}

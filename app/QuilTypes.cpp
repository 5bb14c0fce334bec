#include "QuilTypes.h"

#include "QRawData.h"
#include "ZrqEqBand.h"
#include "ZrqMessageGeneric.h"
#include "ZrqProtocolTester.h"

#include <QList>
#include <QMetaType>
#include <QtQml>

void QuilTypes::registerTypes()
{
    // Queued connections of the link carry frames by value and look the type up by this name.
    qRegisterMetaType<ZrqMessageGeneric>("ZrqMessageGeneric");
    qRegisterMetaType<QRawData>("QRawData");
    qRegisterMetaType<QList<ZrqEqBand*>>("QList<ZrqEqBand*>");
    qmlRegisterType<ZrqProtocolTester>("com.orvi.qmlcomponents", 1, 0, "ZrqProtocolTester");
}

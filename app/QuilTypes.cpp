#include "QuilTypes.h"

#include "RVAppVersion.h"
#include "RVEQBand.h"
#include "RVEQBandListModel.h"
#include "RVEq.h"
#include "RVQuilConstants.h"
#include "ZrqFirmwareWorker.h"
#include "ZrqOutputItem.h"
#include "ZrqPreProcItem.h"
#include "ZrqProtocolTester.h"
#include "ZrqProtocolTypes.h"

#include <QList>
#include <QMetaType>
#include <QVector>
#include <QtQml>

void QuilTypes::registerTypes()
{
    ZrqProtocolTypes::registerTypes();
    // Argument types of the device model's signals and slots, looked up by these names when a
    // connection is queued.
    qRegisterMetaType<QList<quint8>>("QList<quint8>");
    qRegisterMetaType<QList<quint16>>("QList<quint16>");
    qRegisterMetaType<QVector<quint8>>("QVector<quint8>");
    qRegisterMetaType<QVector<quint16>>("QVector<quint16>");
    qRegisterMetaType<RVAppVersion>("RVAppVersion");
    // The upload worker's state and result travel queued to its controller.
    qRegisterMetaType<ZrqFirmwareWorker::enState>("ZrqFirmwareWorker::enState");
    qRegisterMetaType<ZrqFirmwareWorker::enErrCode>("ZrqFirmwareWorker::enErrCode");
    qmlRegisterType<ZrqProtocolTester>("com.orvi.qmlcomponents", 1, 0, "ZrqProtocolTester");
    qmlRegisterType<ZrqPreProcItem>("com.orvi.qmlcomponents", 1, 0, "ZrqPreProcItem");
    qmlRegisterType<ZrqOutputItem>("com.orvi.qmlcomponents", 1, 0, "ZrqOutputItem");
    qmlRegisterType<RVEQBandListModel>("com.orvi.qmlcomponents", 1, 0, "RVEQBandListModel");
    qmlRegisterType<RVEQBand>("com.orvi.qmlcomponents", 1, 0, "RVEQBand");
    qmlRegisterType<RVEq>("com.orvi.qmlcomponents", 1, 0, "RVEq");
    qmlRegisterUncreatableType<RVQuilConstants>("RVQuil.constants", 1, 0, "RVQuilConstants",
        QStringLiteral("Access to enums and flags only"));
}

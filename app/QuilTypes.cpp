#include "QuilTypes.h"

#include "QuilDesktopServices.h"
#include "QuilWheelArea.h"
#include "RVAppVersion.h"
#include "RVEQBand.h"
#include "RVEQBandListModel.h"
#include "RVEq.h"
#include "RVQuilConstants.h"
#include "RVSpeakerDB.h"
#include "ZrqController.h"
#include "ZrqController_SecuritySettings.h"
#include "ZrqFirmwareDb.h"
#include "ZrqFirmwareUpdateController.h"
#include "ZrqFirmwareWorker.h"
#include "ZrqManager.h"
#include "ZrqModel.h"
#include "ZrqOutputItem.h"
#include "ZrqPreProcItem.h"
#include "ZrqProtocolTester.h"
#include "ZrqProtocolTypes.h"

#include <QCoreApplication>
#include <QList>
#include <QMetaType>
#include <QQmlContext>
#include <QSortFilterProxyModel>
#include <QVector>
#include <QtQml>

void QuilTypes::registerTypes()
{
    // Frames, byte buffers and EQ band lists of the link's queued connections.
    ZrqProtocolTypes::registerTypes();
    // Argument types of the device model's signals and slots, looked up by these names when a
    // connection is queued.
    qRegisterMetaType<QList<quint8>>("QList<quint8>");
    qRegisterMetaType<QList<quint16>>("QList<quint16>");
    qRegisterMetaType<QVector<quint8>>("QVector<quint8>");
    qRegisterMetaType<QVector<quint16>>("QVector<quint16>");
    qRegisterMetaType<RVAppVersion>("RVAppVersion");

    const char* const module = "com.orvi.qmlcomponents";
    qmlRegisterType<ZrqPreProcItem>(module, 1, 0, "ZrqPreProcItem");
    qmlRegisterType<ZrqOutputItem>(module, 1, 0, "ZrqOutputItem");
    qmlRegisterType<RVEQBandListModel>(module, 1, 0, "RVEQBandListModel");
    qmlRegisterType<RVEQBand>(module, 1, 0, "RVEQBand");
    qmlRegisterType<RVEq>(module, 1, 0, "RVEq");
    qmlRegisterType<QSortFilterProxyModel>(module, 1, 0, "QSortFilterProxyModel");
    qmlRegisterType<ZrqProtocolTester>(module, 1, 0, "ZrqProtocolTester");
    // The wheel of a value field or a handle: in a list that scrolls, only the one the user has
    // chosen takes it.
    qmlRegisterType<QuilWheelArea>(module, 1, 0, "WheelArea");
    // The one clock that steps every LED meter.
    qmlRegisterSingletonType(
        QUrl(QStringLiteral("qrc:/Controls/MeterClock.qml")), module, 1, 0, "MeterClock");
    // The groups of device values the views follow; the model itself is "zrq".
    qmlRegisterUncreatableType<ZrqModel>(
        module, 1, 0, "ZrqModel", QStringLiteral("Published as the context property zrq"));
    // The results of lock and unlock, for the PIN page; the group itself is "securityTool".
    qmlRegisterUncreatableType<ZrqController_SecuritySettings>(module, 1, 0, "ZrqSecuritySettings",
        QStringLiteral("Published as the context property securityTool"));

    // The upload worker's state and result travel queued to its controller.
    qRegisterMetaType<ZrqFirmwareWorker::enState>("ZrqFirmwareWorker::enState");
    qRegisterMetaType<ZrqFirmwareWorker::enErrCode>("ZrqFirmwareWorker::enErrCode");

    qmlRegisterUncreatableMetaObject(RVQuilConstants::staticMetaObject, "RVQuil.constants", 1, 0,
        "RVQuilConstants", QStringLiteral("Access to enums and flags only"));
}

void QuilTypes::publishContextProperties(
    QQmlContext* context, ZrqManager* device, ZrqProtocolTester* protocolTester, bool isFirstUse)
{
    ZrqController* controller = device->controller();
    context->setContextProperty(QStringLiteral("zrq"), device->model());
    context->setContextProperty(QStringLiteral("speakerDb"), device->speakerDb());
    context->setContextProperty(QStringLiteral("securityTool"), controller->security());
    context->setContextProperty(QStringLiteral("protocolTester"), protocolTester);
    context->setContextProperty(
        QStringLiteral("firmwareUpdater"), controller->firmwareUpdateController());
    context->setContextProperty(QStringLiteral("firmwareDb"), device->firmwareDb());
    context->setContextProperty(
        QStringLiteral("applicationFont"), QString::fromLatin1(kApplicationFont));
    context->setContextProperty(QStringLiteral("isFirstUse"), isFirstUse);
    context->setContextProperty(
        QStringLiteral("applicationDirPath"), QCoreApplication::applicationDirPath());
    context->setContextProperty(
        QStringLiteral("desktopServices"), new QuilDesktopServices(context));
}

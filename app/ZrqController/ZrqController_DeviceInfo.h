#pragma once

#include "ZrqSettingsGroup.h"

#include <QString>
#include <QVector>

// Reads the device's identity, firmware versions, status, lock state and meters (Device Info).
// The name, type and version reads, and the security status read asked for with repostOnFail,
// are posted again, paced, until they succeed (the latter until its answer gives a lock state)
// or the device goes.
class ZrqController_DeviceInfo : public ZrqSettingsGroup
{
    Q_OBJECT

public:
    ZrqController_DeviceInfo(ZrqRequestProcessor* processor, QObject* parent = nullptr);

signals:
    void deviceNameRead(QString deviceName);
    void deviceTypeRead(QString deviceType);
    void outputMetersRead(QVector<quint8> values);
    void inputMetersRead(QVector<quint8> values);
    void outputCompressorMetersRead(QVector<quint8> values);
    void mainFwVersionRead(QString fwVersion);
    void dspFwVersionRead(QString dspVersion);
    void presetFwVersionRead(QString presetVersion);
    void deviceStatusRead(QString deviceStatus);
    void deviceSecurityStatusRead(QString deviceSecurityStatus);

public slots:
    void readDeviceName();
    void readDeviceType();
    void readOutputsMeters();
    void readOutputCompressorMeters();
    void readInputsMeters();
    void readMainFwVersion();
    void readDspFwVersion();
    void readPresetFwVersion();
    void readDeviceStatus();
    void readSecurityStatus(bool repostOnFail = false);

private:
    // Parsers: run by postRead with the completed read, which is released when they return.
    void onReadDeviceInfoNameCompleted(const Reply& reply);
    void onReadDeviceInfoTypeCompleted(const Reply& reply);
    void onReadInputMetersCompleted(const Reply& reply);
    void onReadOutputMetersCompleted(const Reply& reply);
    void onReadOutputCompressorMetersCompleted(const Reply& reply);
    void onReadMainFwVersionCompleted(const Reply& reply);
    void onReadDspFwVersionCompleted(const Reply& reply);
    void onReadPresetFwVersionCompleted(const Reply& reply);
    void onReadDeviceStatusCompleted(const Reply& reply);
    void onReadSecurityStatusCompleted(const Reply& reply);

private:
    using TextSignal = void (ZrqController_DeviceInfo::*)(QString);
    using MetersSignal = void (ZrqController_DeviceInfo::*)(QVector<quint8>);
    using ReadSlot = void (ZrqController_DeviceInfo::*)();

    // A text item: DATA_0 the selector, then Latin-1 text up to the first zero byte. An
    // unusable reply flagged for it is read again through reread.
    void parseText(const Reply& reply, quint8 selector, TextSignal signal, ReadSlot reread);
    // A meters item: DATA_0 the selector, then one byte per meter, at least minLength bytes in
    // all (exactly maxLength when given).
    void parseMeters(
        const Reply& reply, quint8 selector, int minLength, int maxLength, MetersSignal signal);
};

#pragma once

#include <QString>

// Command types (CMD): bit 0 write, bit 6 refused by the device, bit 7 sent by the device.
constexpr quint8 kZrqCommandRead = 0x00;
constexpr quint8 kZrqCommandWrite = 0x01;
constexpr quint8 kZrqCommandAckRead = 0x80;
constexpr quint8 kZrqCommandAckWrite = 0x81;
constexpr quint8 kZrqCommandNackRead = 0xC0;
constexpr quint8 kZrqCommandNackWrite = 0xC1;
// The low nibble of a command type: read or write, whether the device's or the host's, refused
// or not.
constexpr quint8 kZrqCommandKindMask = 0x0F;

// Operation codes (OP).
constexpr quint8 kZrqOpNullCommand = 0x00;
constexpr quint8 kZrqOpDeviceInfo = 0x01;
constexpr quint8 kZrqOpDeviceFirmware = 0x02;
constexpr quint8 kZrqOpGainSettings = 0x03;
constexpr quint8 kZrqOpDelaySettings = 0x04;
constexpr quint8 kZrqOpPatchSettings = 0x05;
constexpr quint8 kZrqOpEqSettings = 0x06;
constexpr quint8 kZrqOpCompressorSettings = 0x07;
constexpr quint8 kZrqOpSpeakerModeSettings = 0x08;
constexpr quint8 kZrqOpSecuritySettings = 0x09;
constexpr quint8 kZrqOpDeviceSpecificFunctions = 0xFD;
constexpr quint8 kZrqOpFirmwareUpdate = 0xFE;

// Texts of the selector bytes, for log lines. Reentrant; safe on any thread.
QString commandTypeToString(quint8 commandType);
QString operationCodeToString(quint8 operationCode);
// Text of the item selector DATA_0 within an operation; empty when it has none.
QString parameterToString(quint8 operationCode, quint8 parameter);

bool isValidCommandType(quint8 commandType);
bool isValidOperationCode(quint8 operationCode);
// Every DATA_0 value is well-formed.
bool isValidParameter(quint8 parameter);

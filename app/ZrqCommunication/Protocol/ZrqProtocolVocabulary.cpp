/*
 * Translates the command, operation and parameter bytes of a message into readable text, and tells
 * which command and operation codes are known. The same parameter byte means different things
 * under different operations, so parameterToString first picks a helper by operation code: 0x40 is
 * "Output Gains" for gains but "Output #0 Patch" for patches. Unknown commands and operations give
 * "Unknown", while a parameter without a name gives an empty string. The functions keep no state
 * between calls.
 */
#include "ZrqProtocolVocabulary.h"

namespace {
// Puts the low four bits of the parameter into the %1 of the text, so 0x43 with "Output #%1 Name"
// gives "Output #3 Name". Numbers are 0-based and run to 15; they are not checked against the
// channels a device has.
QString numbered(const char* text, quint8 parameter)
{
    return QString::fromLatin1(text).arg(parameter & 0x0F);
}

// Looks the byte up in two passes: first as an exact value, then by its high four bits as a
// numbered family. The two sets do not overlap, so a new exact value inside 0x20 to 0x5F would
// take that byte away from its family.
QString deviceInfoParameter(quint8 parameter)
{
    switch (parameter) {
    case 0x00:
        return QStringLiteral("Device Type");
    case 0x01:
        return QStringLiteral("Device Name");
    case 0x02:
        return QStringLiteral("Serial Number");
    case 0x03:
        return QStringLiteral("Firmware version");
    case 0x04:
        return QStringLiteral("Device status");
    case 0x05:
        return QStringLiteral("Security Info");
    case 0x06:
        return QStringLiteral("Inputs Number");
    case 0x07:
        return QStringLiteral("Preproc Number");
    case 0x08:
        return QStringLiteral("Outputs Number");
    case 0x09:
        return QStringLiteral("Modes Number");
    case 0x0A:
        return QStringLiteral("Dsp Version");
    case 0x80:
        return QStringLiteral("Input Meters");
    case 0x81:
        return QStringLiteral("Output Meters");
    case 0x82:
        return QStringLiteral("In/Out Meters");
    case 0x83:
        return QStringLiteral("Input Eq In/Out Meters");
    case 0x84:
        return QStringLiteral("Output Eq In/Out Meters");
    case 0x85:
        return QStringLiteral("In/Out Eq In/Out Meters");
    case 0x86:
        return QStringLiteral("Output User Compressor Meters");
    case 0x87:
        return QStringLiteral("Output Compressor In/Out Meters");
    case 0x88:
        return QStringLiteral("In/Out Compressor In/Out Meters");
    default:
        break;
    }
    // Only bytes without an exact match get here. 0x52 becomes "Mode #2 Name", while 0x0B and 0x89
    // belong to no family and give an empty string.
    switch (parameter & 0xF0) {
    case 0x20:
        return numbered("Input #%1 Name", parameter);
    case 0x30:
        return numbered("Preproc #%1 Name", parameter);
    case 0x40:
        return numbered("Output #%1 Name", parameter);
    case 0x50:
        return numbered("Mode #%1 Name", parameter);
    default:
        return QString();
    }
}

// Matches whole bytes only; a block's index is not part of this selector, so the text does not
// tell which block is meant.
QString deviceFirmwareParameter(quint8 parameter)
{
    switch (parameter) {
    case 0x00:
        return QStringLiteral("Main Status");
    case 0x01:
        return QStringLiteral("Main Block");
    case 0x02:
        return QStringLiteral("Dsp Status");
    case 0x03:
        return QStringLiteral("Dsp Block");
    default:
        return QString();
    }
}

// Each selector here stands for a whole group of gains, so there is no channel number in the low
// bits: 0x40 is named, 0x41 gives an empty string.
QString gainParameter(quint8 parameter)
{
    switch (parameter) {
    case 0x00:
        return QStringLiteral("Info");
    case 0x20:
        return QStringLiteral("Input Gains");
    case 0x40:
        return QStringLiteral("Output Gains");
    case 0xFF:
        return QStringLiteral("All Gains");
    default:
        return QString();
    }
}

// Uses the same selector values as gainParameter, again matched as whole bytes.
QString delayParameter(quint8 parameter)
{
    switch (parameter) {
    case 0x00:
        return QStringLiteral("Info");
    case 0x20:
        return QStringLiteral("Input Delays");
    case 0x40:
        return QStringLiteral("Output Delays");
    case 0xFF:
        return QStringLiteral("All Delays");
    default:
        return QString();
    }
}

// Unlike gains and delays, patches are addressed per channel: the high four bits choose the group
// and the low four the channel. 0x3F is the last preprocessing selector and 0x40 is already output
// 0.
QString patchParameter(quint8 parameter)
{
    switch (parameter & 0xF0) {
    case 0x00:
        // The mask lets 0x00 to 0x0F in here, but only 0x00 itself has a meaning; 0x05, for one,
        // gives an empty string.
        return parameter == 0x00 ? QStringLiteral("Info") : QString();
    case 0x30:
        return numbered("Preproc #%1 Patch", parameter);
    case 0x40:
        return numbered("Output #%1 Patch", parameter);
    default:
        return QString();
    }
}

// Only the preprocessing family has EQ names, so 0x31 gives "Preproc #1 Eq Settings" and an output
// selector such as 0x40 gives an empty string.
QString eqParameter(quint8 parameter)
{
    switch (parameter & 0xF0) {
    case 0x00:
        return parameter == 0x00 ? QStringLiteral("Info") : QString();
    case 0x30:
        return numbered("Preproc #%1 Eq Settings", parameter);
    default:
        return QString();
    }
}

// The reverse of eqParameter: only the output family is named, so 0x42 gives "Output #2 Compressor
// Settings" and 0x30 gives an empty string.
QString compressorParameter(quint8 parameter)
{
    switch (parameter & 0xF0) {
    case 0x00:
        return parameter == 0x00 ? QStringLiteral("Info") : QString();
    case 0x40:
        return numbered("Output #%1 Compressor Settings", parameter);
    default:
        return QString();
    }
}

QString speakerModeParameter(quint8 parameter)
{
    switch (parameter) {
    case 0x00:
        return QStringLiteral("Info");
    case 0x01:
        return QStringLiteral("Mode Settings");
    default:
        return QString();
    }
}

// 0x00 names a real setting here, not the "Info" entry it stands for in several other tables.
QString deviceSpecificParameter(quint8 parameter)
{
    switch (parameter) {
    case 0x00:
        return QStringLiteral("Digital Mux Status");
    case 0x01:
        return QStringLiteral("Network Delay Compensation");
    default:
        return QString();
    }
}
} // namespace

// The codes listed here are the same ones isValidCommandType accepts; a new command has to be
// added to both.
QString commandTypeToString(quint8 commandType)
{
    switch (commandType) {
    case kZrqCommandRead:
        return QStringLiteral("Read");
    case kZrqCommandWrite:
        return QStringLiteral("Write");
    case kZrqCommandAckRead:
        return QStringLiteral("Ack Read");
    case kZrqCommandAckWrite:
        return QStringLiteral("Ack Write");
    case kZrqCommandNackRead:
        return QStringLiteral("Nack Read");
    case kZrqCommandNackWrite:
        return QStringLiteral("Nack Write");
    default:
        return QStringLiteral("Unknown");
    }
}

QString operationCodeToString(quint8 operationCode)
{
    switch (operationCode) {
    case kZrqOpNullCommand:
        return QStringLiteral("Null Command");
    case kZrqOpDeviceInfo:
        return QStringLiteral("Device Info");
    case kZrqOpDeviceFirmware:
        return QStringLiteral("Device Firmware");
    case kZrqOpGainSettings:
        return QStringLiteral("Gain Settings");
    case kZrqOpDelaySettings:
        return QStringLiteral("Delay Settings");
    case kZrqOpPatchSettings:
        return QStringLiteral("Patch Settings");
    case kZrqOpEqSettings:
        return QStringLiteral("Eq Settings");
    case kZrqOpCompressorSettings:
        return QStringLiteral("Compressor Settings");
    case kZrqOpSpeakerModeSettings:
        return QStringLiteral("Speaker Mode Settings");
    case kZrqOpSecuritySettings:
        return QStringLiteral("Security Settings");
    case kZrqOpDeviceSpecificFunctions:
        return QStringLiteral("Device Specific Functions");
    case kZrqOpFirmwareUpdate:
        return QStringLiteral("Firmware Update");
    default:
        return QStringLiteral("Unknown");
    }
}

// The parameter can only be read together with its operation code. Operations without a table,
// such as the null command, security settings and firmware update, give an empty string, just as
// an unnamed parameter does, so the caller cannot tell the two cases apart.
QString parameterToString(quint8 operationCode, quint8 parameter)
{
    switch (operationCode) {
    case kZrqOpDeviceInfo:
        return deviceInfoParameter(parameter);
    case kZrqOpDeviceFirmware:
        return deviceFirmwareParameter(parameter);
    case kZrqOpGainSettings:
        return gainParameter(parameter);
    case kZrqOpDelaySettings:
        return delayParameter(parameter);
    case kZrqOpPatchSettings:
        return patchParameter(parameter);
    case kZrqOpEqSettings:
        return eqParameter(parameter);
    case kZrqOpCompressorSettings:
        return compressorParameter(parameter);
    case kZrqOpSpeakerModeSettings:
        return speakerModeParameter(parameter);
    case kZrqOpDeviceSpecificFunctions:
        return deviceSpecificParameter(parameter);
    default:
        return QString();
    }
}

// Lets a caller test a code without comparing text against "Unknown".
bool isValidCommandType(quint8 commandType)
{
    switch (commandType) {
    case kZrqCommandRead:
    case kZrqCommandWrite:
    case kZrqCommandAckRead:
    case kZrqCommandAckWrite:
    case kZrqCommandNackRead:
    case kZrqCommandNackWrite:
        return true;
    default:
        return false;
    }
}

// Accepts the whole range up to kZrqOpSecuritySettings, which relies on the codes in that range
// having no gaps. A new code above it needs its own term here and a case in operationCodeToString.
bool isValidOperationCode(quint8 operationCode)
{
    return operationCode <= kZrqOpSecuritySettings || operationCode == kZrqOpDeviceSpecificFunctions
        || operationCode == kZrqOpFirmwareUpdate;
}

// Accepts every byte, since the operation code that gives a parameter its meaning is not passed
// in. To learn whether a parameter has a name, check parameterToString for an empty result.
bool isValidParameter(quint8 parameter)
{
    Q_UNUSED(parameter)
    return true;
}

/*
 * Joins the views to one device: it holds the device's state, takes in the values read from it and
 * turns user edits into write requests. Reads arrive through the update methods or through
 * per-channel signals routed to the matching item. Edits arrive at the onRequestToWrite slots,
 * which refuse a frame whose values were not read since the device was connected, so
 * onZrqConnected has to come before the reads. A chosen speaker waits in m_presetChoices until its
 * upload ends, then its variant waits in m_uploadedVariants until the speaker mode has been read.
 */
#include "ZrqModel.h"

#include "ModuleLog.h"
#include "QLoggerManager.h"
#include "RVEq.h"
#include "RVQuilConstants.h"
#include "RVVersion.h"
#include "ZrqElapsedClock.h"
#include "ZrqFirmwareDb.h"
#include "ZrqInputItem.h"
#include "ZrqInputListModel.h"
#include "ZrqOutputItem.h"
#include "ZrqOutputListModel.h"
#include "ZrqPreProcItem.h"
#include "ZrqPreProcListModel.h"
#include "ZrqWallClock.h"

#include <QDesktopServices>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>

namespace {

const ModuleLog kLog(QStringLiteral("ZrqModel"));
// Blank on purpose: uploadFirmware trims ids and takes this one as no id read.
const QString kNoSpeakerId = QStringLiteral("   ");
const QString kInitialState = QStringLiteral("WaitingZrq");
const QString kInitialScreen = QStringLiteral("main");

// Names up to this length carry no type text and no serial number.
constexpr int kShortNameLength = 13;
// Type text and serial number take 7 + 6 = 13 characters, so in any longer name the two cannot
// overlap.
constexpr int kTypeTextLength = 7;
constexpr int kSerialNumberLength = 6;
// Compared with row numbers and with channelIndex values alike, so the sub needs the same number
// in both.
constexpr int kSubOutput = 1;
constexpr int kInputCount = 6;
constexpr int kOutputCount = 3;
constexpr int kMinNameLength = 6;
constexpr int kMinPasswordLength = 5;
// Leaves the values 0 to 99999, which is just what kRecoveryCodeDigits can show; change the two
// together.
constexpr quint32 kRecoveryCodeModulus = 100000;
constexpr int kRecoveryCodeDigits = 5;

// A gain or delay read from the device is held off while the output's setting is edited.
bool isUnderEdit(bool isEditing, const ZrqElapsedClock& clock)
{
    // A clock that was never started counts as elapsed, so without an edit the device value
    // passes.
    return isEditing || !clock.hasElapsed(ZrqOutputItem::kEditHoldOffMs);
}

// The pair of an output row: the main pair (rows 0 and 2) or the sub (row 1).
int pairIndex(bool sub)
{
    return sub ? 1 : 0;
}

// The first row stands for the whole pair in heldVariant, which works because both main rows carry
// the same variant.
QVector<int> pairRows(bool sub)
{
    return sub ? QVector<int> {kSubOutput} : QVector<int> {0, 2};
}

bool isSixAsciiDigits(const QString& text)
{
    if (text.size() != kSerialNumberLength)
        return false;
    for (const QChar c : text) {
        // Compared with the ASCII digits because QChar::isDigit also accepts digits of other
        // scripts, which toLatin1 could not carry into the code.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The first four bytes of the HMAC, big-endian, modulo 100000, as five digits.
QString recoveryCode(const QString& serialNumber, const QByteArray& key)
{
    const QByteArray mac = QMessageAuthenticationCode::hash(
        serialNumber.toLatin1(), key, QCryptographicHash::Sha256);
    // The casts to quint8 matter where char is signed: a byte from 0x80 up would otherwise spread
    // its sign over the higher bits. Bytes 01 02 03 04 give 16909060, whose remainder 9060 is
    // padded to "09060".
    const quint32 value = (quint32(quint8(mac.at(0))) << 24) | (quint32(quint8(mac.at(1))) << 16)
        | (quint32(quint8(mac.at(2))) << 8) | quint32(quint8(mac.at(3)));
    return QStringLiteral("%1").arg(
        value % kRecoveryCodeModulus, kRecoveryCodeDigits, 10, QLatin1Char('0'));
}

// The system opens whatever its handlers accept, local files included, so the scheme is limited to
// the web ones. A URL without a host is refused as well.
bool isWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.isValid()
        && (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
            || scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        && !url.host().isEmpty();
}

// 0 to 3 by the ending of a type text, else 255.
int deviceTypeOf(const QString& typeText)
{
    // No ending is the tail of another, so the order of the tests does not matter. The match is
    // case sensitive, and a type text such as "ABC-T-U" gives 0.
    if (typeText.endsWith(QLatin1String("-T-U")))
        return 0;
    if (typeText.endsWith(QLatin1String("-T-N")))
        return 1;
    if (typeText.endsWith(QLatin1String("-I-U")))
        return 2;
    if (typeText.endsWith(QLatin1String("-I-N")))
        return 3;
    return ZrqModel::kUnknownDeviceType;
}

} // namespace

const QString ZrqModel::kDefaultName = QStringLiteral("ZRQ");

// The inputs are made first because the pre-processing channels are given the input rows when they
// are created. The reads are routed last, once the lists that they search exist.
ZrqModel::ZrqModel(QObject* parent)
    : QObject(parent), m_name(kDefaultName), m_activeScreen(kInitialScreen), m_state(kInitialState)
{
    kLog.addDestination();

    m_inputList = new ZrqInputListModel(this);
    // Kinds 0 to 3, the analog and AES/EBU inputs, are the same on every device type and follow no
    // signal.
    for (int kind = 0; kind < 4; ++kind)
        m_inputList->appendRow(new ZrqInputItem(kind, this));
    // The last pair changes kind with the device type.
    for (int kind = 4; kind < kInputCount; ++kind) {
        auto* input = new ZrqInputItem(kind, this);
        // The pair starts as Digital L and R (4, 5). Device type 0 turns it into 8 and 9, and an
        // unknown type brings 4 and 5 back.
        connect(this, &ZrqModel::deviceTypeChanged, input, &ZrqInputItem::updateType);
        m_inputList->appendRow(input);
    }

    m_preProcList = new ZrqPreProcListModel(this);
    for (int channel = 0; channel < 2; ++channel) {
        auto* preProc = new ZrqPreProcItem(channel, collectListItems(m_inputList), this);
        preProc->setName(channel == 0 ? QStringLiteral("Left") : QStringLiteral("Right"));
        preProc->setShortName(channel == 0 ? QStringLiteral("L") : QStringLiteral("R"));
        connect(preProc, &ZrqPreProcItem::notifyRequestToWritePatch, this,
            &ZrqModel::onRequestToWritePreProcessingPatch);
        connect(
            preProc, &ZrqPreProcItem::notifyRequestToWriteEq, this, &ZrqModel::onRequestToWriteEq);
        m_preProcList->appendRow(preProc);
    }

    m_outputList = new ZrqOutputListModel(this);
    // Handed over here because setIsAbsoluteLink returns early on an unchanged value, so the list
    // would not learn the initial state from it.
    m_outputList->setIsAbsoluteLink(m_isAbsoluteLink);
    const QString names[kOutputCount]
        = {QStringLiteral("Main L"), QStringLiteral("Sub"), QStringLiteral("Main R")};
    for (int index = 0; index < kOutputCount; ++index) {
        auto* output = new ZrqOutputItem(index, this);
        output->updateSpeakerId(kNoSpeakerId);
        output->updateName(names[index]);
        if (index == 2)
            output->updateIsCustomCompressionEnabled(true);
        connect(output, &ZrqOutputItem::notifyRequestToWriteDelay, this,
            &ZrqModel::onRequestToWriteDelays);
        connect(output, &ZrqOutputItem::notifyRequestToWriteGain, this,
            &ZrqModel::onRequestToWriteGains);
        connect(output, &ZrqOutputItem::notifyRequestToWriteSpeakerVariant, this,
            &ZrqModel::onRequestToWriteSpeakerVariant);
        connect(output, &ZrqOutputItem::notifyRequestToWritePatch, this,
            &ZrqModel::onRequestToWriteOutputPatch);
        connect(output, &ZrqOutputItem::notifyRequestToWriteCompressor, this,
            &ZrqModel::onRequestToWriteCompressor);
        m_outputList->appendRow(output);
    }

    // These four groups are answered channel by channel, so each reply has to find its item first.
    // Gains, delays and the other whole-device values come in through the update methods instead.
    routeChannelReads(&ZrqModel::preProcessingPatchRead, ReadGroup_InputPatch, m_preProcList,
        &ZrqModel::preProcOfChannel, &ZrqPreProcItem::dropPatchHoldOff,
        &ZrqPreProcItem::onPatchRead);
    routeChannelReads(&ZrqModel::eqRead, ReadGroup_Eq, m_preProcList, &ZrqModel::eqOfChannel,
        &RVEq::dropWriteHoldOff, &RVEq::onEqRead);
    routeChannelReads(&ZrqModel::outputPatchRead, ReadGroup_OutputPatch, m_outputList,
        &ZrqModel::outputOfChannel, &ZrqOutputItem::dropPatchHoldOff, &ZrqOutputItem::onPatchRead);
    routeChannelReads(&ZrqModel::compressorRead, ReadGroup_Compressor, m_outputList,
        &ZrqModel::outputOfChannel, &ZrqOutputItem::dropCompressorHoldOff,
        &ZrqOutputItem::onCompressorRead);
}

// Deleted by hand because QObject would delete its children in the order they were added, the
// inputs first.
ZrqModel::~ZrqModel()
{
    // Each list deletes its rows; the patch rows of the channels point to the inputs.
    delete m_outputList;
    delete m_preProcList;
    delete m_inputList;
}

QObject* ZrqModel::inputList() const
{
    return m_inputList;
}

QObject* ZrqModel::preProcList() const
{
    return m_preProcList;
}

QObject* ZrqModel::outputList() const
{
    return m_outputList;
}

ZrqOutputItem* ZrqModel::getOutput(int index) const
{
    return qobject_cast<ZrqOutputItem*>(m_outputList->at(index));
}

ZrqPreProcItem* ZrqModel::getPreProc(int index) const
{
    return qobject_cast<ZrqPreProcItem*>(m_preProcList->at(index));
}

QString ZrqModel::deviceTypeString() const
{
    // "ABC-T-U-123456" has 14 characters and gives "ABC-T-U" here and "123456" as the serial
    // number. The default name is too short and gives neither.
    if (m_name.size() <= kShortNameLength)
        return QString();
    return m_name.left(kTypeTextLength);
}

int ZrqModel::deviceType() const
{
    // The name decides when it has a known ending. The type text reported separately serves for
    // names without one, such as the default name.
    const int fromName = deviceTypeOf(deviceTypeString());
    return fromName != kUnknownDeviceType ? fromName : deviceTypeOf(m_deviceTypeText.trimmed());
}

QString ZrqModel::serialNumber() const
{
    if (m_name.size() <= kShortNameLength)
        return QString();
    return m_name.right(kSerialNumberLength);
}

QString ZrqModel::lastConnectionTimeString() const
{
    if (m_lastConnectionTime.isNull())
        return QStringLiteral("never viewed");
    QString text = QStringLiteral("last viewed ");
    // daysTo counts changes of date, not spans of 24 hours: a device viewed at 23:50 reads
    // "yesterday" at 00:10.
    const qint64 days = m_lastConnectionTime.daysTo(ZrqWallClock::now());
    if (days == 0) {
        text += QStringLiteral("today");
    } else if (days == 1) {
        text += QStringLiteral("yesterday");
    } else {
        // Month names in English whatever the user's locale.
        const QDate date = m_lastConnectionTime.date();
        text += QStringLiteral("%1 %2 %3")
                    .arg(date.day())
                    .arg(QLocale(QLocale::English).monthName(date.month(), QLocale::ShortFormat))
                    .arg(date.year());
    }
    text += QStringLiteral(", ") + m_lastConnectionTime.toString(QStringLiteral("hh:mm"));
    return text;
}

bool ZrqModel::logEnabled() const
{
    // Asks the logger itself rather than a stored flag, so a mode changed elsewhere shows here
    // too.
    return QLogger::QLoggerManager::getInstance()->defaultMode() != QLogger::Off;
}

QString ZrqModel::getQuilConstantString(int p_str) const
{
    return RVQuilConstants::getString(p_str);
}

void ZrqModel::resetSettings()
{
    emit notifyRequestToResetSettings();
}

int ZrqModel::activeViewIndex() const
{
    // The index is derived from the screen name, which is why setActiveScreen announces both.
    // Screens other than input and output, "main" among them, give the middle index 1.
    if (m_activeScreen == QLatin1String("input"))
        return 0;
    if (m_activeScreen == QLatin1String("output"))
        return 2;
    return 1;
}

void ZrqModel::clear()
{
    // First: the views stop following the values before they are reset.
    putBackUnendedChoices();
    setReadGroups(0);
    updateDeviceStatus(QString());
    // Under the default name the device type falls back to the type text, so both have to be reset
    // before the type becomes unknown.
    updateDeviceName(kDefaultName);
    updateDeviceTypeText(QString());
    updateIsHwMode(false);
    updateSecurityStatus(QString());
    updateMainFwVersion(QString());
    updateDspFwVersion(QString());
    for (ListItem* item : collectListItems(m_inputList)) {
        if (auto* input = qobject_cast<ZrqInputItem*>(item))
            input->clear();
    }
    for (ListItem* item : collectListItems(m_preProcList)) {
        if (auto* preProc = qobject_cast<ZrqPreProcItem*>(item))
            preProc->clearInputPatch();
    }
    for (int row = 0; row < m_outputList->count(); ++row)
        outputAt(row)->clear();
}

void ZrqModel::setLastConnectionTime(const QDateTime& lastConnectionTime)
{
    if (m_lastConnectionTime == lastConnectionTime)
        return;
    m_lastConnectionTime = lastConnectionTime;
    emit lastConnectionTimeStringChanged();
}

void ZrqModel::setIsAbsoluteLink(bool isAbsoluteLink)
{
    if (m_isAbsoluteLink == isAbsoluteLink)
        return;
    m_isAbsoluteLink = isAbsoluteLink;
    m_outputList->setIsAbsoluteLink(isAbsoluteLink);
    emit isAbsoluteLinkChanged();
}

void ZrqModel::setActiveScreen(const QString& activeScreen)
{
    if (m_activeScreen == activeScreen)
        return;
    MODULE_LOG_AT(kLog, QLogger::Trace,
        QStringLiteral("Active screen changed from %1 to %2").arg(m_activeScreen, activeScreen),
        "setActiveScreen");
    m_activeScreen = activeScreen;
    emit activeScreenChanged();
    emit currentViewIndexChanged();
}

// The user's side of this value: it is stored, announced and sent. The device's side is
// updateDigitalMux, which requests no write, so a reply cannot start a new write. The request
// carries nothing but the new value and so needs no earlier read.
void ZrqModel::setDigitalMux(uchar digitalMux)
{
    if (m_digitalMux == digitalMux)
        return;
    m_digitalMux = digitalMux;
    emit digitalMuxChanged();
    emit notifyRequestToWriteDigitalMux(digitalMux);
}

void ZrqModel::setDevModeEnabled(bool isEnabled)
{
    if (m_devModeEnabled == isEnabled)
        return;
    m_devModeEnabled = isEnabled;
    emit devModeEnabledChanged();
}

void ZrqModel::setLogEnabled(bool isEnabled)
{
    // Compared with the logger's real mode, so the call takes effect even when something else
    // changed the mode since the last one.
    if (logEnabled() == isEnabled)
        return;
    QLogger::QLoggerManager::getInstance()->overwriteLogMode(
        isEnabled ? QLogger::ConsoleAndFile : QLogger::Off);
    emit logEnabledChanged();
}

void ZrqModel::setAutoUpdateEnabled(bool isEnabled)
{
    if (m_autoUpdateEnabled == isEnabled)
        return;
    m_autoUpdateEnabled = isEnabled;
    emit autoUpdateEnabledChanged();
}

void ZrqModel::setState(const QString& state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void ZrqModel::updateIsHwMode(bool isHwMode)
{
    if (m_isHwMode == isHwMode)
        return;
    m_isHwMode = isHwMode;
    emit isHwModeChanged();
}

void ZrqModel::updateDeviceTypeText(const QString& typeText)
{
    if (m_deviceTypeText == typeText)
        return;
    // Taken before the text is replaced, because deviceType reads it. A new text need not change
    // the type: under the name "ABC-T-U-123456" the type stays 0 whatever the text says.
    const int before = deviceType();
    m_deviceTypeText = typeText;
    if (deviceType() != before)
        emit deviceTypeChanged(deviceType());
}

void ZrqModel::updateDeviceName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
    emit deviceTypeStringChanged();
    // Sent for every new name, even when the type is the same; the inputs that follow it ignore a
    // kind they already have.
    emit deviceTypeChanged(deviceType());
    emit serialNumberChanged();
}

void ZrqModel::updateOutputMeters(const QVector<quint8>& values)
{
    // A short frame updates the first rows and leaves the rest as they are; values beyond the last
    // output are dropped. Meters mark no read group, since no write request carries them.
    const int rows = qMin(values.size(), m_outputList->count());
    for (int row = 0; row < rows; ++row)
        outputAt(row)->updateOutputLevel(values.at(row));
}

void ZrqModel::updateCompressorMeters(const QVector<quint8>& values)
{
    const int rows = qMin(values.size(), m_outputList->count());
    for (int row = 0; row < rows; ++row)
        outputAt(row)->updateCompressionLevel(values.at(row));
}

void ZrqModel::updateInputMeters(const QVector<quint8>& values)
{
    const QList<ListItem*> inputs = collectListItems(m_inputList);
    const int rows = qMin(values.size(), inputs.size());
    for (int row = 0; row < rows; ++row) {
        if (auto* input = qobject_cast<ZrqInputItem*>(inputs.at(row)))
            input->updateLevel(values.at(row));
    }
}

void ZrqModel::updateMainFwVersion(const QString& version)
{
    if (m_mainFwVersion != version) {
        m_mainFwVersion = version;
        emit mainFwVersionChanged();
    }
    // Outside the change test, so that a repeated version is also answered with mainFwChecked or
    // mainFwMismatch.
    checkMainFwCompatibility();
}

void ZrqModel::updateDspFwVersion(const QString& version)
{
    if (m_dspFwVersion != version) {
        m_dspFwVersion = version;
        emit dspFwVersionChanged();
    }
    checkDspFwCompatibility();
}

void ZrqModel::updatePresetFwVersion(const QString& version)
{
    if (m_presetFwVersion != version) {
        m_presetFwVersion = version;
        emit presetFwVersionChanged();
    }
    checkPresetFwCompatibility();
}

void ZrqModel::updateDeviceStatus(const QString& deviceStatus)
{
    int status = kUnknownStatus;
    if (deviceStatus == QLatin1String("boot mode"))
        status = 0;
    else if (deviceStatus == QLatin1String("main mode"))
        status = 1;
    if (m_deviceStatus == status)
        return;
    m_deviceStatus = status;
    emit deviceStatusChanged();
    // Comes after deviceStatusChanged and just on entering main mode: a repeated "main mode" has
    // already returned above.
    if (status == 1)
        emit mainReached();
}

// The match is exact. Any other text, including the empty one that clear passes, gives
// kUnknownStatus, which updateSecurityStatus takes as no answer.
int ZrqModel::securityStatusOf(const QString& securityStatus)
{
    if (securityStatus == QLatin1String("locked"))
        return 1;
    if (securityStatus == QLatin1String("unlocked"))
        return 0;
    return kUnknownStatus;
}

void ZrqModel::updateSecurityStatus(const QString& securityStatus)
{
    const int status = securityStatusOf(securityStatus);
    // Worked out before the new status is stored, as the test would otherwise compare the value
    // with itself. The read mark is set or taken back even when the status is unchanged; the lock
    // signals further down need a real change.
    const bool isChanged = m_securityStatus != status;
    // Set before it counts as read, so that a view that acts when the lock state becomes read
    // reads the device's. An answer that gives no lock state takes back the read.
    m_securityStatus = status;
    if (status != kUnknownStatus) {
        markRead(ReadGroup_Security);
    } else if ((m_readGroups & ReadGroup_Security) != 0) {
        // Not through setReadGroups: the channels read of the other groups stay.
        m_readGroups &= ~ReadGroup_Security;
        emit readGroupsChanged();
    }
    if (!isChanged)
        return;
    emit isLockedChanged();
    if (status == 1)
        emit zrqLocked();
    else if (status == 0)
        emit zrqUnlocked();
}

// Each row is judged alone, so an edit of one output holds back the device's delay for that output
// and not for the others. The first read passes over the hold-off, because the values shown before
// it did not come from this connection.
void ZrqModel::updateOutputDelays(const QVector<quint16>& values)
{
    const bool isFirstRead = this->isFirstRead(ReadGroup_Delays);
    const int rows = qMin(values.size(), m_outputList->count());
    for (int row = 0; row < rows; ++row) {
        ZrqOutputItem* output = outputAt(row);
        if (isFirstRead || !isUnderEdit(output->isEditingDelay(), output->delayClock()))
            output->updateDelay(values.at(row));
    }
    // The write frame carries the delays of all outputs, so a reply with two values for three rows
    // must not open it. Rows held back by an edit still count as read.
    if (rows == m_outputList->count())
        markRead(ReadGroup_Delays);
}

void ZrqModel::updateOutputGains(const QVector<quint8>& values)
{
    // Asked once before the loop and before markRead, so that one reply is judged the same way for
    // all rows.
    const bool isFirstRead = this->isFirstRead(ReadGroup_Gains);
    const int rows = qMin(values.size(), m_outputList->count());
    for (int row = 0; row < rows; ++row) {
        ZrqOutputItem* output = outputAt(row);
        if (isFirstRead || !isUnderEdit(output->isEditingGain(), output->gainClock()))
            output->updateGain(values.at(row));
    }
    // Counts only with a value for every output, since onRequestToWriteGains sends all the gains
    // in one frame.
    if (rows == m_outputList->count())
        markRead(ReadGroup_Gains);
}

void ZrqModel::updateFrontPanelGains(const QVector<quint8>& values)
{
    const int rows = qMin(values.size(), m_outputList->count());
    for (int row = 0; row < rows; ++row)
        outputAt(row)->updateFrontPanelGain(values.at(row));
    if (rows == m_outputList->count())
        markRead(ReadGroup_FrontPanelGains);
}

void ZrqModel::updateDigitalMux(uchar digitalMux)
{
    if (m_digitalMux != digitalMux) {
        m_digitalMux = digitalMux;
        emit digitalMuxChanged();
    }
    // Marked even when the value is unchanged: a reply equal to the shown value is still a read.
    markRead(ReadGroup_DigitalMux);
}

void ZrqModel::updateSpeakerMode(uchar hwMode, uchar mainSwMode, uchar subSwMode)
{
    // Any hwMode other than 1 counts as hardware mode.
    updateIsHwMode(hwMode != 1);
    for (int row = 0; row < m_outputList->count(); ++row) {
        ZrqOutputItem* output = outputAt(row);
        output->updateSpeakerVariant(output->channelIndex() == kSubOutput ? subSwMode : mainSwMode);
    }
    markRead(ReadGroup_SpeakerMode);
    // Has to follow markRead, as it does nothing while the group is unread. A variant waiting from
    // a finished upload then replaces the one just taken from the device and is written.
    writeUploadedVariants();
}

void ZrqModel::updateSpeakerPreset(const QString& mainPreset, const QString& subPreset)
{
    for (int row = 0; row < m_outputList->count(); ++row) {
        ZrqOutputItem* output = outputAt(row);
        output->updateSpeakerId(output->channelIndex() == kSubOutput ? subPreset : mainPreset);
    }
    markRead(ReadGroup_SpeakerPreset);
}

// An edit of one gain sends the gains of all outputs. Without the read check, the rows not yet
// read would overwrite the device's own gains with whatever the program happens to show.
void ZrqModel::onRequestToWriteGains()
{
    if (!senderOutput())
        return;
    if (!isGroupRead(ReadGroup_Gains)) {
        refuseUnreadWrite("Gains");
        return;
    }
    QList<quint8> gains;
    for (int row = 0; row < m_outputList->count(); ++row)
        gains << outputAt(row)->gain();
    emit notifyRequestToWriteGains(gains);
}

void ZrqModel::onRequestToWriteDelays()
{
    if (!senderOutput())
        return;
    // Same rule as for the gains: the frame carries every output's delay, so all of them must have
    // been read.
    if (!isGroupRead(ReadGroup_Delays)) {
        refuseUnreadWrite("Delays");
        return;
    }
    QList<quint16> delays;
    for (int row = 0; row < m_outputList->count(); ++row)
        delays << outputAt(row)->delay();
    emit notifyRequestToWriteDelays(delays);
}

void ZrqModel::onRequestToWritePreProcessingPatch()
{
    const auto* preProc = qobject_cast<const ZrqPreProcItem*>(sender());
    if (!preProc)
        return;
    // The frame concerns one channel, so the read of that channel is enough; the other one may
    // still be missing.
    if (!isChannelRead(ReadGroup_InputPatch, preProc->channelIndex())) {
        refuseUnreadWrite("Input patch");
        return;
    }
    emit notifyRequestToWritePreProcessingPatch(
        preProc->channelIndex(), preProc->inputPatchValue());
}

void ZrqModel::onRequestToWriteOutputPatch()
{
    const ZrqOutputItem* output = senderOutput();
    if (!output)
        return;
    if (!isChannelRead(ReadGroup_OutputPatch, output->channelIndex())) {
        refuseUnreadWrite("Output patch");
        return;
    }
    emit notifyRequestToWriteOutputPatch(output->channelIndex(), output->patch());
}

void ZrqModel::onRequestToWriteEq(int channelId, bool isEnabled, QList<ZrqEqBand*> bands)
{
    // Checked by channel, as the frame carries the rows of one EQ. A request that passes hands the
    // bands on with it, while a refused one has to release them here.
    if (!isChannelRead(ReadGroup_Eq, channelId)) {
        refuseUnreadWrite("EQ");
        // Nobody else receives them.
        for (ZrqEqBand* band : qAsConst(bands)) {
            if (band)
                band->deleteLater();
        }
        return;
    }
    emit notifyRequestToWriteEq(channelId, isEnabled, bands);
}

void ZrqModel::onRequestToWriteCompressor()
{
    const ZrqOutputItem* output = senderOutput();
    if (!output)
        return;
    if (!isChannelRead(ReadGroup_Compressor, output->channelIndex())) {
        refuseUnreadWrite("Compressor");
        return;
    }
    emit notifyRequestToWriteCompressor(output->channelIndex(), output->compressionRatio(),
        output->compressionDecay(), output->compressionThreshold(),
        output->isCustomCompressionEnabled());
}

void ZrqModel::onRequestToWriteSpeakerVariant()
{
    ZrqOutputItem* output = senderOutput();
    if (!output)
        return;
    // The main pair carries one variant; the copy is no edit of its own.
    const int row = m_outputList->getRow(output);
    if (row == 0)
        outputAt(2)->updateSpeakerVariant(output->speakerVariant());
    else if (row == 2)
        outputAt(0)->updateSpeakerVariant(output->speakerVariant());
    // While a chosen speaker waits for its upload, the edit is kept in the choice and nothing is
    // written, because the device still holds the previous speaker. The variant goes out through
    // writeUploadedVariants once the upload has succeeded.
    if (PresetChoice* choice = shownChoice(row == kSubOutput)) {
        choice->variant = output->speakerVariant();
        return;
    }
    writeVariants();
}

// One frame carries the variants of both pairs, so a write for one pair also settles the other.
// With a main speaker still uploading, an edit of the sub sends the main variant from before the
// choice together with the new sub variant.
void ZrqModel::writeVariants()
{
    if (!isGroupRead(ReadGroup_SpeakerMode)) {
        refuseUnreadWrite("Speaker variants");
        return;
    }
    emit notifyRequestToWriteSpeakerVariant(heldVariant(false), heldVariant(true));
}

// Called when an upload ends and when the speaker mode is read, so the later of the two causes the
// write. Until the group is read, the variants stay stored and nothing is logged as refused. Two
// pairs waiting together go out in one frame.
void ZrqModel::writeUploadedVariants()
{
    if (!isGroupRead(ReadGroup_SpeakerMode))
        return;
    bool isWanted = false;
    for (const bool sub : {false, true}) {
        std::optional<uchar>& variant = m_uploadedVariants[pairIndex(sub)];
        if (!variant)
            continue;
        for (const int row : pairRows(sub))
            outputAt(row)->updateSpeakerVariant(*variant);
        // Emptied before the write, so that the next speaker mode reply does not send the same
        // variant again.
        variant.reset();
        isWanted = true;
    }
    if (isWanted)
        writeVariants();
}

// Searched from the newest choice back, since the newest one not put back is what the outputs
// show. The pointer leads into m_presetChoices and holds only until that list changes.
ZrqModel::PresetChoice* ZrqModel::shownChoice(bool sub)
{
    for (int i = m_presetChoices.size() - 1; i >= 0; --i) {
        PresetChoice& choice = m_presetChoices[i];
        if (choice.sub == sub && !choice.isPutBack)
            return &choice;
    }
    return nullptr;
}

// Searched from the oldest choice on, the reverse of shownChoice. If the device holds variant 2
// and speakers A and B are chosen in turn, A recorded 2 and B recorded the variant shown for A;
// the device still has 2. Without a waiting choice the shown variant is the one held.
uchar ZrqModel::heldVariant(bool sub) const
{
    for (const PresetChoice& choice : m_presetChoices) {
        if (choice.sub == sub && !choice.isPutBack)
            return choice.previous.first().variant;
    }
    return outputAt(pairRows(sub).first())->speakerVariant();
}

void ZrqModel::onZrqConnected()
{
    if (m_isConnected)
        return;
    m_isConnected = true;
    emit isConnectedChanged();
}

void ZrqModel::onZrqDisconnected()
{
    if (!m_isConnected)
        return;
    // Cleared first: isGroupRead and isChannelRead are false from here on, so nothing that the
    // steps below set off can get a frame past the read check.
    m_isConnected = false;
    putBackUnendedChoices();
    setReadGroups(0);
    // Set before isConnectedChanged, so that a view reacting to the disconnection already finds
    // the new time.
    setLastConnectionTime(ZrqWallClock::now());
    emit isConnectedChanged();
}

void ZrqModel::setReadGroups(int readGroups)
{
    // Done before the comparison because channels can be marked while no group is complete. With
    // the EQ of one channel read and nothing else, m_readGroups is already 0, and the early return
    // would keep that channel writable after a reconnection.
    if (readGroups == 0)
        m_channelsRead.clear();
    if (m_readGroups == readGroups)
        return;
    m_readGroups = readGroups;
    emit readGroupsChanged();
}

bool ZrqModel::isGroupRead(enReadGroup group) const
{
    return m_isConnected && (m_readGroups & group) == group;
}

bool ZrqModel::isChannelRead(enReadGroup group, int channel) const
{
    // One bit per channel, as markChannelRead sets them.
    constexpr int kChannelBits = 32;
    // A group marked as a whole covers its channels. Otherwise the channel's own bit decides:
    // after a reply for channel 0 alone the mask is 1, so channel 0 passes and channel 1 does not.
    // The range is tested before the shift, which is undefined for a negative count or for 32 and
    // more.
    return isGroupRead(group)
        || (m_isConnected && channel >= 0 && channel < kChannelBits
            && (m_channelsRead.value(group) & (1u << channel)) != 0);
}

// Logs and nothing more: the refused edit is not undone here, and the item keeps the value the
// user set.
void ZrqModel::refuseUnreadWrite(const char* what) const
{
    MODULE_LOG_AT(kLog, QLogger::Warning,
        QStringLiteral("%1 not written: a value the frame carries was not read from the device "
                       "since it was connected")
            .arg(QLatin1String(what)),
        "refuseUnreadWrite");
}

// Ties a read signal to the item that itemOf finds for its channel. The values after the channel
// number travel as Args, so one routine serves patches, EQs and compressors despite their
// different replies. A channel without an item ends the call.
template<typename Item, typename... Args>
void ZrqModel::routeChannelReads(void (ZrqModel::*read)(int, Args...), enReadGroup group,
    const ListModel* channels, Item* (ZrqModel::*itemOf)(int) const, void (Item::*dropHoldOff)(),
    bool (Item::*take)(int, Args...))
{
    // Captured by value, because the member pointers and the group are parameters of this call and
    // are gone by the time a reply comes.
    connect(this, read, this, [=](int channel, Args... values) {
        Item* item = (this->*itemOf)(channel);
        if (!item)
            return;
        // Has to come before take, which judges the hold-off: a clock still running from an edit
        // before this connection would make the item turn the first reply away.
        if (isFirstRead(group, channel))
            (item->*dropHoldOff)();
        // A reply that the item turned away leaves the channel as it was, so a channel with no
        // reply applied yet stays closed to writes.
        if ((item->*take)(channel, values...))
            markChannelRead(group, channel, channels->count());
    });
}

void ZrqModel::markChannelRead(enReadGroup group, int channel, int channelCount)
{
    // A channel the device does not have is no reply of this group.
    if (!m_isConnected || channel < 0 || channel >= channelCount)
        return;
    // The first reply of a group creates its mask, empty.
    quint32& channels = m_channelsRead[group];
    channels |= 1u << channel;
    // Three outputs give 8 - 1 = 7. After channels 0 and 2 the mask is 5 and the group stays open;
    // channel 1 makes it 7 and the whole group counts as read.
    if (channels == (1u << channelCount) - 1)
        markRead(group);
}

void ZrqModel::uploadFirmware()
{
    // An id never read from the device is none: the update then leaves that preset alone.
    const auto readId = [](const QString& id) { return id.trimmed().isEmpty() ? QString() : id; };
    // Row 0 speaks for the main pair, whose two outputs are given the same speaker.
    emit notifyRequestToUploadFirmware(
        readId(outputAt(0)->speakerId()), readId(outputAt(kSubOutput)->speakerId()));
}

void ZrqModel::uploadSpeakerPreset(int channelIndex, const QString& speakerId)
{
    // The items' own preset write requests stay unconnected: the preset reaches the device
    // through the firmware upload.
    const bool sub = channelIndex == kSubOutput;
    const QVector<int> rows = pairRows(sub);
    PresetChoice choice;
    choice.sub = sub;
    choice.id = speakerId;
    // Recorded before a row changes, as putBack restores id and variant from here when the upload
    // fails or the device goes.
    for (const int row : rows)
        choice.previous.append({row, outputAt(row)->speakerId(), outputAt(row)->speakerVariant()});
    // Nothing to do only when the whole pair shows this id; if just one main row has it, the
    // choice goes on and brings the two together.
    if (std::all_of(choice.previous.cbegin(), choice.previous.cend(),
            [&speakerId](const ShownSpeaker& shown) { return shown.id == speakerId; }))
        return;
    for (const int row : rows)
        outputAt(row)->setSpeakerId(speakerId);
    if (!m_firmwareDb)
        return;
    // The new speaker shows its first variant, which is written once its preset is uploaded;
    // an uploaded choice of the pair that still waits for its variant is superseded.
    m_uploadedVariants[pairIndex(sub)].reset();
    // The variant comes from the choice itself, so what is shown now is also what
    // onPresetUploadEnded hands on for writing, unless the user picks another one meanwhile.
    for (const int row : rows)
        outputAt(row)->updateSpeakerVariant(choice.variant);
    // Before the request: its end may be told within it.
    m_presetChoices.append(choice);
    if (sub)
        emit notifyRequestToChangeSubPreset(speakerId);
    else
        emit notifyRequestToChangeMainPreset(speakerId);
}

// Settles one recorded choice. A failed upload restores the rows, unless they were restored when
// the device went; a successful one moves the variant to m_uploadedVariants, to be written with
// the speaker mode.
void ZrqModel::onPresetUploadEnded(bool subPreset, const QString& presetId, bool uploaded)
{
    // The latest choice of that preset: one refused while another uploads ends first.
    int found = m_presetChoices.size() - 1;
    while (found >= 0
        && (m_presetChoices.at(found).sub != subPreset || m_presetChoices.at(found).id != presetId))
        --found;
    // An end that matches no recorded choice changes nothing.
    if (found < 0)
        return;
    // Taken out of the list before anything else, so that heldVariant, reached through
    // writeUploadedVariants, no longer counts this choice and does not send the variant from
    // before it.
    const PresetChoice choice = m_presetChoices.takeAt(found);
    if (!uploaded) {
        // One put back as the device went: its outputs show what the device reports since.
        if (!choice.isPutBack)
            putBack(choice);
        return;
    }
    // The device holds the speaker, also when it went and came back during the upload.
    if (choice.isPutBack) {
        for (const int row : pairRows(choice.sub))
            outputAt(row)->updateSpeakerId(choice.id);
    }
    // Stored first and then tried. If the device came back and its speaker mode has not been read
    // yet, the variant waits for updateSpeakerMode.
    m_uploadedVariants[pairIndex(choice.sub)] = choice.variant;
    writeUploadedVariants();
}

// Restores just the rows that still show this choice. If A was chosen, then B, and A fails, the
// rows show B and stay as they are.
void ZrqModel::putBack(const PresetChoice& choice)
{
    for (const ShownSpeaker& shown : choice.previous) {
        ZrqOutputItem* output = outputAt(shown.row);
        // The id recorded by the choice: the item's own undo reaches back one choice only.
        if (output->speakerId() == choice.id) {
            output->updateSpeakerId(shown.id);
            output->updateSpeakerVariant(shown.variant);
        }
    }
}

void ZrqModel::putBackUnendedChoices()
{
    // Newest first, so that each step uncovers the id set by the choice before it. With X shown
    // and A, then B chosen, undoing B brings A back and undoing A brings X. The other way round, A
    // would be skipped while B is shown, and the rows would end on A.
    for (int i = m_presetChoices.size() - 1; i >= 0; --i) {
        PresetChoice& choice = m_presetChoices[i];
        if (choice.isPutBack)
            continue;
        putBack(choice);
        // Marked and kept rather than removed, because the upload may still report its end, and
        // onPresetUploadEnded then needs the id and the variant.
        choice.isPutBack = true;
    }
}

bool ZrqModel::isValidPuk(const QString& password) const
{
    // Neither the key nor the typed or derived code is ever logged.
    if (m_name.size() < kMinNameLength || password.size() < kMinPasswordLength)
        return false;
    // Taken from the name directly because serialNumber() is empty for names of up to 13
    // characters, while here the six digits alone are enough.
    const QString serial = m_name.right(kSerialNumberLength);
    if (!isSixAsciiDigits(serial))
        return false;
    return password == recoveryCode(serial, recoveryKey());
}

// Read at each use, so that the maker's key can be supplied without a rebuild.
QByteArray ZrqModel::recoveryKey() const
{
    QStringList warnings;
    QString key = m_recoveryKeySource ? m_recoveryKeySource(&warnings) : QString();
    for (const QString& warning : qAsConst(warnings))
        MODULE_LOG_AT(kLog, QLogger::Warning, warning, "isValidPuk");
    if (key.isEmpty())
        key = QLatin1String(RVQuilConstants::kDefaultRecoveryKey);
    return key.toUtf8();
}

void ZrqModel::downloadLatestDistantVersion(bool p_download)
{
    if (!p_download)
        return;
    const QString text = m_latestAppDistantVersion.urlWin();
    const QUrl url(text, QUrl::TolerantMode);
    if (!isWebUrl(url)) {
        // Encoded, so that the text cannot break the log line.
        MODULE_LOG_AT(kLog, QLogger::Warning,
            QStringLiteral("Download location refused, not an http or https URL with a host: %1")
                .arg(QString::fromLatin1(QUrl::toPercentEncoding(text, ":/?#[]@!$&'()*+,;=%"))),
            "downloadLatestDistantVersion");
        return;
    }
    QDesktopServices::openUrl(url);
}

void ZrqModel::setFirmwareDb(ZrqFirmwareDb* firmwareDb)
{
    if (m_firmwareDb)
        QObject::disconnect(m_firmwareDb, nullptr, nullptr, nullptr);
    m_firmwareDb = firmwareDb;
    if (!firmwareDb)
        return;
    // Main and DSP only: the preset version is checked when the device reports one.
    connect(firmwareDb, &ZrqFirmwareDb::dataChanged, this, &ZrqModel::checkMainFwCompatibility);
    connect(firmwareDb, &ZrqFirmwareDb::dataChanged, this, &ZrqModel::checkDspFwCompatibility);
}

void ZrqModel::setLatestAppDistantVersion(const RVAppVersion& version)
{
    const RVAppVersion& stored = m_latestAppDistantVersion;
    // Text, number and beta flag all have to match, since two versions can be equal in one of
    // these and differ in another.
    if (stored.versionString() == version.versionString()
        && RVVersionCompare(stored.version(), version.version()) == 0
        && stored.isBeta() == version.isBeta())
        return;
    m_latestAppDistantVersion = version;
    emit latestDistantVersionChanged();
}

void ZrqModel::setHasNewAppDistantVersion(bool hasNewVersion)
{
    if (m_hasNewAppDistantVersion == hasNewVersion)
        return;
    m_hasNewAppDistantVersion = hasNewVersion;
    emit hasNewAppDistantVersionChanged();
}

// Runs on each reported version and on each change of the firmware database. Without a database
// the image version is empty, so just an empty device version matches it.
void ZrqModel::checkMainFwCompatibility()
{
    const QString imageVersion = m_firmwareDb ? m_firmwareDb->mainFwVersion() : QString();
    if (m_mainFwVersion == imageVersion)
        emit mainFwChecked();
    else
        emit mainFwMismatch();
}

void ZrqModel::checkDspFwCompatibility()
{
    const QString imageVersion = m_firmwareDb ? m_firmwareDb->dspFwVersion() : QString();
    if (m_dspFwVersion == imageVersion)
        emit dspFwChecked();
    else
        emit dspFwMismatch();
}

void ZrqModel::checkPresetFwCompatibility()
{
    const QString imageVersion = m_firmwareDb ? m_firmwareDb->presetFwVersion() : QString();
    if (m_presetFwVersion == imageVersion)
        emit presetFwChecked();
    else
        emit presetFwMismatch();
}

void ZrqModel::randomInputs()
{
    QVector<quint8> levels;
    // Levels from 0 to 254, sent through updateInputMeters so that they take the same path as the
    // device's own.
    for (int i = 0; i < kInputCount; ++i)
        levels << quint8(QRandomGenerator::global()->generate() % 255);
    updateInputMeters(levels);
}

void ZrqModel::randomOutputs()
{
    QVector<quint8> levels;
    for (int i = 0; i < kOutputCount; ++i)
        levels << quint8(QRandomGenerator::global()->generate() % 255);
    updateOutputMeters(levels);
}

// Unchecked on purpose of speed and brevity: the constructor puts nothing but ZrqOutputItem rows
// in this list. The row must exist, as callers use the result without testing it.
ZrqOutputItem* ZrqModel::outputAt(int row) const
{
    return static_cast<ZrqOutputItem*>(m_outputList->at(row));
}

// Looks for the channel number the item carries rather than taking it as a row. A channel that no
// output has gives null, and routeChannelReads then drops the reply.
ZrqOutputItem* ZrqModel::outputOfChannel(int channel) const
{
    for (int row = 0; row < m_outputList->count(); ++row) {
        if (outputAt(row)->channelIndex() == channel)
            return outputAt(row);
    }
    return nullptr;
}

ZrqPreProcItem* ZrqModel::preProcOfChannel(int channel) const
{
    for (int row = 0; row < m_preProcList->count(); ++row) {
        auto* preProc = static_cast<ZrqPreProcItem*>(m_preProcList->at(row));
        if (preProc->channelIndex() == channel)
            return preProc;
    }
    return nullptr;
}

RVEq* ZrqModel::eqOfChannel(int channel) const
{
    // Null for an unknown channel, passed on for the same test in routeChannelReads.
    ZrqPreProcItem* preProc = preProcOfChannel(channel);
    return preProc ? preProc->eq() : nullptr;
}

ZrqOutputItem* ZrqModel::senderOutput() const
{
    // sender() is set only while a slot runs for a signal. An ordinary call, or a signal from
    // another kind of object, gives null, and the slots that use this then return without a write.
    return qobject_cast<ZrqOutputItem*>(sender());
}

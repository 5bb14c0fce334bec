/*
 * Posts the read and the write of the output delays and unpacks a read's reply into one signal
 * that carries all outputs at once.
 */
#include "ZrqController_DelaysSettings.h"

#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolVocabulary.h"

namespace {

constexpr quint8 kSelectorOutputDelays = 0x40;
// Selector and two bytes per output.
constexpr int kDelaysLength = 7;

} // namespace

ZrqController_DelaysSettings::ZrqController_DelaysSettings(
    ZrqRequestProcessor* processor, QObject* parent)
    : ZrqSettingsGroup(processor, QStringLiteral("ZrqController_DelaysSettings"), parent)
{
}

void ZrqController_DelaysSettings::readOutputDelays()
{
    postRead(
        buildOutputDelaysReadRequest(), &ZrqController_DelaysSettings::onReadOutputDelaysCompleted);
}

void ZrqController_DelaysSettings::writeOutputDelays(QList<quint16> values)
{
    postWrite(buildOutputDelaysWriteRequest(values));
}

void ZrqController_DelaysSettings::onReadOutputDelaysCompleted(const Reply& reply)
{
    // The exact length guarantees both bytes of the last value, at offsets 5 and 6; a refused
    // reply ends here without a signal.
    if (!reply.accepts(kZrqOpDelaySettings, kDelaysLength, kDelaysLength, kSelectorOutputDelays))
        return;
    QVector<quint16> values;
    // Starts past the selector and visits offsets 1, 3 and 5; bytes 0x01 0x2C give 300.
    for (int index = 1; index < kDelaysLength; index += 2)
        values.append(quint16(reply.data().getVal(index, 2, QRawData::enEndianess_BigEndian)));
    emit outputDelaysRead(values);
}

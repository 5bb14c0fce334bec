#pragma once

#include "RVEQBand.h"
#include "RVEq.h"
#include "ViewFixture.h"
#include "ZrqModel.h"
#include "ZrqPreProcItem.h"
#include "ZrqPreProcListModel.h"

#include <QQuickItem>
#include <QtTest>

#include <cmath>

namespace EqTest {

// The value lists load on a thread of their own, slowly under the sanitizers.
constexpr int kListsTimeoutMs = 30000;

// Device values of the shipped lists: frequency rows 0..120 (20 Hz .. 20 kHz, 40 per decade),
// gain rows 0..72 (-18 .. +18 dB), Q rows 0..40 for device values 40..0 (Q 0.1 .. 10).
constexpr uchar kHz100 = 28;
constexpr uchar kHz1000 = 68;
constexpr uchar kHz2000 = 80;
constexpr uchar kGainMinus6 = 24;
constexpr uchar kGain0 = 36;
constexpr uchar kGainPlus6 = 48;
constexpr uchar kGainPlus8 = 52;
constexpr uchar kQ10 = 0;
constexpr uchar kQ2 = 14;
constexpr uchar kQ1p6 = 16;
constexpr uchar kQ1p4 = 17;
constexpr uchar kQ1p25 = 18;
constexpr uchar kQ0p7 = 23;
constexpr uchar kQ0p1 = 40;

using BandType = RVEQBand::RVEQBandType;
const BandType kBell = RVEQBand::BandType1;
const BandType kHighPass = RVEQBand::BandType2;
const BandType kLowPass = RVEQBand::BandType3;
const BandType kHighShelf = RVEQBand::BandType4;
const BandType kLowShelf = RVEQBand::BandType5;
const BandType kNotch = RVEQBand::BandType6;

// The plot's axes from its size, as the views define them: insets of 5 %, 200 points from
// 20 Hz to 20 kHz, -18 to +18 dB with +18 dB at the top inset.
struct PlotAxes
{
    PlotAxes(double width, double height) : width(width), height(height)
    {
        const double last = 199;
        pointsPerOctave = (last - 0.1 * last) / std::log2(1000.0);
        leftFrequency = 20 * std::pow(2, -(0.05 * last) / pointsPerOctave);
        gainScale = (height - 0.1 * height) / 36;
        gainOffset = 0.05 * height + 18 * gainScale;
    }
    double frequencyOfPoint(int i) const
    {
        return leftFrequency * std::pow(2, i / pointsPerOctave);
    }
    double x(double frequency) const
    {
        return width / 199 * pointsPerOctave * std::log2(frequency / leftFrequency);
    }
    double y(double gain) const { return gainOffset - gainScale * gain; }
    double gainOf(double y) const { return (gainOffset - y) / gainScale; }

    double width;
    double height;
    double pointsPerOctave;
    double leftFrequency;
    double gainScale;
    double gainOffset;
};

inline QPointF pointOf(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    return QPointF(
        map.value(QStringLiteral("x")).toDouble(), map.value(QStringLiteral("y")).toDouble());
}

inline bool near(double a, double b, double tolerance = 1e-6)
{
    return std::abs(a - b) <= tolerance * std::max(1.0, std::abs(b));
}

// The order in which an editor's flags and bands changed.
class EqRecorder : public QObject
{
public:
    explicit EqRecorder(RVEq* eq) : m_eq(eq)
    {
        connect(eq, &RVEq::isEditingChanged, this,
            [this] { events << (m_eq->isEditing() ? "editing" : "edited"); });
        connect(eq, &RVEq::isEnabledChanged, this,
            [this] { events << (m_eq->isEnabled() ? "on" : "off"); });
        connect(eq, &RVEq::notifyRequestToWrite, this, [this] { events << "write"; });
    }
    QStringList events;

private:
    RVEq* m_eq;
};

} // namespace EqTest

// The editor of a channel in front of a device side that waits for a device, so that nothing
// polls the EQ and the model only changes through the view and the test.
class EqEditorTestBase : public ViewTestBase
{
protected:
    bool loadEditor(int channel = 0, const QSize& size = QSize(720, 480))
    {
        m_fx->startDevice(false);
        if (!m_fx->waitForState(QStringLiteral("WaitingZrq"))) {
            qWarning("the device side did not reach WaitingZrq");
            return false;
        }
        m_fx->setModelConnected(true);
        const QByteArray qml = QByteArrayLiteral("import QtQuick 2.10\n"
                                                 "import \"Views/ApplicationView\"\n"
                                                 "PreProcessingEq { currentChannelIndex: ")
            + QByteArray::number(channel) + " }\n";
        if (!m_fx->loadSource(qml, size)) {
            qWarning() << m_fx->errors();
            return false;
        }
        m_fx->root()->forceActiveFocus();
        if (!QTest::qWaitFor([this] { return m_fx->eval(QStringLiteral("listsReady")).toBool(); },
                EqTest::kListsTimeoutMs)) {
            qWarning("the value lists did not load");
            return false;
        }
        return QTest::qWaitFor(
            [this] { return !m_fx->eval(QStringLiteral("isBottomBarMoving")).toBool(); });
    }

    static QQuickItem* childOf(QQuickItem* parent, const QString& objectName)
    {
        QList<QQuickItem*> pending = parent ? parent->childItems() : QList<QQuickItem*>();
        while (!pending.isEmpty()) {
            QQuickItem* candidate = pending.takeFirst();
            if (candidate->objectName() == objectName)
                return candidate;
            pending << candidate->childItems();
        }
        return nullptr;
    }

    RVEq* eq(int channel = 0) const { return m_fx->model()->getPreProc(channel)->eq(); }
    ZrqPreProcListModel* preProcList() const
    {
        return qobject_cast<ZrqPreProcListModel*>(m_fx->model()->preProcList());
    }
    QQuickItem* plot() const { return m_fx->item(QStringLiteral("eqControl")); }
    EqTest::PlotAxes axes() const { return EqTest::PlotAxes(plot()->width(), plot()->height()); }
    QPointF plotPoint(double frequency, double gain) const
    {
        return QPointF(axes().x(frequency), axes().y(gain));
    }
    QQuickItem* bandRowItem(int band, const QString& objectName) const
    {
        return childOf(m_fx->item(QStringLiteral("eqBandRow_%1").arg(band)), objectName);
    }
};

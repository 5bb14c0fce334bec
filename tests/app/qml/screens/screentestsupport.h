#pragma once

#include "ListModel.h"
#include "ViewFixture.h"
#include "ZrqFirmwareDb.h"
#include "ZrqManager.h"
#include "ZrqModel.h"
#include "ZrqOutputItem.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QString>
#include <QtTest>

#include <memory>
#include <vector>

namespace ScreenTest {

// A value list read by its screen: the delay list is long, and under the sanitizers on a busy
// machine it takes minutes to read.
constexpr int kListLoadTimeoutMs = 240000;

// A device name whose type text gives the device type (0 to 3), or the default name (255).
inline QString deviceNameOfType(int deviceType)
{
    static const char* const kSuffixes[] = {"-T-U", "-T-N", "-I-U", "-I-N"};
    if (deviceType < 0 || deviceType > 3)
        return ZrqModel::kDefaultName;
    return QStringLiteral("ZRQ") + QLatin1String(kSuffixes[deviceType]) + QStringLiteral("-104233");
}

// The device side built without a device, past its start: the firmware image loaded and the
// model cleared for the missing device (the model starts with the state text "WaitingZrq"). The
// model's connection flag is then set, so that the views take edits (which go nowhere).
inline bool startWithoutDevice(ViewFixture& fixture)
{
    fixture.startDevice(false);
    // The outputs take no device values in their first second, as right after an edit.
    const auto holdOffsOver = [&] {
        const auto* outputs = qobject_cast<ListModel*>(fixture.model()->outputList());
        for (int i = 0; i < outputs->rowCount(); ++i) {
            const ZrqOutputItem* output = fixture.model()->getOutput(i);
            if (!output->gainClock().hasElapsed(ZrqOutputItem::kEditHoldOffMs)
                || !output->delayClock().hasElapsed(ZrqOutputItem::kEditHoldOffMs))
                return false;
        }
        return true;
    };
    const bool isStarted
        = QTest::qWaitFor(
              [&] {
                  return fixture.manager()->firmwareDb()->isCabinetAvailable(QStringLiteral("XX"));
              },
              20000)
        && fixture.waitForState(QStringLiteral("WaitingZrq")) && QTest::qWaitFor(holdOffsOver);
    if (isStarted)
        fixture.setModelConnected(true);
    return isStarted;
}

// The descendant of an item with that objectName, or null.
inline QQuickItem* child(QQuickItem* parent, const QString& objectName)
{
    if (!parent)
        return nullptr;
    if (auto* found = parent->findChild<QQuickItem*>(objectName))
        return found;
    QList<QQuickItem*> pending = parent->childItems();
    while (!pending.isEmpty()) {
        QQuickItem* candidate = pending.takeFirst();
        if (candidate->objectName() == objectName)
            return candidate;
        pending << candidate->childItems();
    }
    return nullptr;
}

// The first visible text item below an item that shows exactly that text, or null.
inline QQuickItem* textItem(QQuickItem* below, const QString& text)
{
    QList<QQuickItem*> pending = below->childItems();
    while (!pending.isEmpty()) {
        QQuickItem* candidate = pending.takeFirst();
        if (candidate->inherits("QQuickText") && candidate->isVisible()
            && candidate->property("text").toString() == text)
            return candidate;
        pending << candidate->childItems();
    }
    return nullptr;
}

// A Flickable scrolled so that an item of its content lies a third down its height, or as near
// as it goes.
inline void bringIntoView(QQuickItem* list, const QQuickItem* item)
{
    const auto* content = list->property("contentItem").value<QQuickItem*>();
    const qreal itemY = item->mapToItem(content, QPointF(0, item->height() / 2)).y();
    const qreal bottom = list->property("contentHeight").toReal() - list->height();
    list->setProperty("contentY", qBound(0.0, itemY - list->height() / 3, bottom));
}

// The device side without a device, the model named for the device type, and a screen loaded
// from its address with the value lists of the named fields read.
inline bool loadScreen(ViewFixture& fixture, const QString& url, int deviceType, QSize size,
    const QStringList& listFields)
{
    if (!startWithoutDevice(fixture))
        return false;
    fixture.model()->updateDeviceName(deviceNameOfType(deviceType));
    if (!fixture.load(url, size)) {
        qWarning() << fixture.errors();
        return false;
    }
    for (const QString& name : listFields) {
        QQuickItem* field = fixture.item(name);
        if (!field
            || !QTest::qWaitFor(
                [field] { return field->property("isLoaded").toBool(); }, kListLoadTimeoutMs))
            return false;
    }
    return true;
}

// Closes an open panel as the panel itself does, by its back signal. A panel whose file is not
// there (its loader reports it) is closed by the screen's own handler.
inline void closePanel(ViewFixture& fixture, QQuickItem* panel, const QString& loaderName)
{
    QObject* loader = fixture.object(loaderName);
    QVERIFY(loader);
    QTRY_VERIFY(loader->property("status").toInt() != 2); // Loader.Loading
    if (auto* content = loader->property("item").value<QObject*>()) {
        QVERIFY(QMetaObject::invokeMethod(content, "back"));
        return;
    }
    const QStringList warnings = ViewTestBase::takeQmlWarnings();
    for (const QString& warning : warnings)
        QVERIFY2(
            warning.contains(QStringLiteral("qrc:/Views/ApplicationView/")), qPrintable(warning));
    fixture.eval(QStringLiteral("close()"), panel);
}

// Every write request the model can send to the device.
class WriteSpies
{
public:
    explicit WriteSpies(ZrqModel* model)
    {
        add(model, &ZrqModel::notifyRequestToWriteGains);
        add(model, &ZrqModel::notifyRequestToWriteDelays);
        add(model, &ZrqModel::notifyRequestToWritePreProcessingPatch);
        add(model, &ZrqModel::notifyRequestToWriteOutputPatch);
        add(model, &ZrqModel::notifyRequestToWriteEq);
        add(model, &ZrqModel::notifyRequestToWriteCompressor);
        add(model, &ZrqModel::notifyRequestToWriteSpeakerVariant);
        add(model, &ZrqModel::notifyRequestToWriteDigitalMux);
        add(model, &ZrqModel::notifyRequestToUploadFirmware);
        add(model, &ZrqModel::notifyRequestToChangeMainPreset);
        add(model, &ZrqModel::notifyRequestToChangeSubPreset);
    }

    int total() const
    {
        int count = 0;
        for (const auto& spy : m_spies)
            count += spy->count();
        return count;
    }

private:
    template<typename Signal>
    void add(ZrqModel* model, Signal signal)
    {
        m_spies.push_back(std::make_unique<QSignalSpy>(model, signal));
    }

    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

} // namespace ScreenTest

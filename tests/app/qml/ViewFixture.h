#pragma once

#include "HidSimulatorDeviceResponder.h"
#include "LinkTestBase.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

class QQmlContext;
class ZrqController;
class ZrqManager;
class ZrqModel;

// One view under test: the device side as the program builds it (over the linked simulated
// bridge), the context properties the program publishes, and a QQuickView that loads a view from
// the resource tree or from QML text. One per test function (ViewTestBase makes it in init and
// destroys it in cleanup).
class ViewFixture
{
public:
    ViewFixture();
    ~ViewFixture();

    ViewFixture(const ViewFixture&) = delete;
    ViewFixture& operator=(const ViewFixture&) = delete;

    // The simulated device. Its defaults match the built-in firmware image, so a plugged device
    // reaches "Polling"; change it before startDevice.
    const std::shared_ptr<HidSimulatorDeviceResponder> device
        = std::make_shared<HidSimulatorDeviceResponder>();

    // The data of the frames of that operation the simulated device received, each in hex,
    // oldest first.
    static QStringList receivedData(quint8 operationCode);

    // Builds the device side. With plugDevice false no bridge is present: the state machine
    // waits in "WaitingZrq" (and clears the model when it enters it) until HidSimulator::addBridge.
    void startDevice(bool plugDevice = true);
    ZrqManager* manager() const { return m_manager.get(); }
    ZrqModel* model() const;
    ZrqController* controller() const;
    // The model's connection flag, as the link sets it, and every group of its values counted
    // as read, as after the first polls: with it on, the views follow the model and take edits
    // even with no bridge plugged in (the settings groups then send nothing). Off, as the link
    // sets it: no group counts as read.
    void setModelConnected(bool isConnected) const;
    // Waits until the state machine has published stateText (entering "WaitingZrq" clears the
    // model, so wait for it before filling the model).
    bool waitForState(const QString& stateText, int timeoutMs = 20000) const;

    // Before load: "devicePixelRatio" (1 by default), and a stub in place of one published object
    // (QVariant::fromValue<QObject*>); a stub object must outlive the fixture.
    void setDevicePixelRatio(qreal ratio);
    void publish(const QString& name, const QVariant& value);
    void setIsFirstUse(bool isFirstUse);

    // Loads a view by its resource address ("qrc:/Buttons/RoundButton.qml") or QML text whose
    // relative imports resolve from the resource root (import "Buttons"). The view gets the
    // given size, or the root item's own size when none is given; false (with the errors in
    // errors()) when it cannot be created. startDevice is called first when it was not.
    bool load(const QString& url, const QSize& size = QSize());
    bool loadSource(const QByteArray& qml, const QSize& size = QSize());
    QQuickView* view() const { return m_view.get(); }
    QQmlContext* context() const;
    QQuickItem* root() const { return m_root; }
    QStringList errors() const { return m_errors; }

    // The first item (or object) below the root with this objectName, the root for an empty name.
    QQuickItem* item(const QString& objectName) const;
    QObject* object(const QString& objectName) const;

    // A JavaScript expression in the scope of an object (the root by default), as QML would
    // evaluate it there; a failed evaluation is a test failure (QTest::qFail) and gives an
    // invalid QVariant.
    QVariant eval(const QString& expression, QObject* scope = nullptr) const;

    // Mouse and keys at an item's scene position; pos is in the item's coordinates, its centre
    // when null.
    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton, QPointF pos = QPointF());
    void doubleClick(QQuickItem* item, QPointF pos = QPointF());
    void press(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton, QPointF pos = QPointF());
    void move(QQuickItem* item, QPointF pos);
    void release(
        QQuickItem* item, Qt::MouseButton button = Qt::LeftButton, QPointF pos = QPointF());
    // A time stamp of 0 leaves the receivers to their own clocks: notches of a gesture need
    // their own, some milliseconds apart.
    void wheel(QQuickItem* item, int angleDeltaY, QPointF pos = QPointF(), ulong timestamp = 0);
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    QPoint scenePoint(QQuickItem* item, QPointF pos = QPointF()) const;

    // Faults in the layout of the visible items below an item (the root by default), one line
    // each: an item that reaches outside the window (or, below a clipping item, outside that
    // item), two siblings that both show something (a text, an image or a named item) and
    // overlap, and a text whose capitals are drawn lower than minCapitalHeight. Items that are
    // hidden, transparent, empty or that fill their parent (backgrounds, mouse areas) are not
    // compared; names in mayOverlap are allowed to overlap their siblings. Over the whole window
    // besides: a notice with something that shows content drawn on top of it.
    QStringList layoutFaults(QQuickItem* from = nullptr, const QStringList& mayOverlap = {}) const;
    // The smallest text the views may draw, in pixels: the views' own minimum (the layout unit's
    // library) at the published devicePixelRatio.
    qreal minTextPixels() const;
    // How high the capitals of the smallest text stand as the program draws them: those of the
    // font the views name (applicationFont), as the font database resolves it, at
    // minTextPixels.
    qreal minCapitalHeight() const;
    // The size in pixels a text item's glyphs are drawn at: its font's size, fitted to its box
    // when it fits itself, times the scale of the item and its parents (the smaller of the two
    // directions).
    static qreal drawnPixelSize(const QQuickItem* text);
    // How high a text item's capitals are drawn, in pixels: its resolved font's capital height
    // at drawnPixelSize. A text in a font of lower capitals reads as the smaller.
    static qreal drawnCapitalHeight(const QQuickItem* text);
    // How far an item is drawn: its opacity and that of every item above it.
    static qreal drawnOpacity(const QQuickItem* item);
    // Where the named items lie in the scene once the window has drawn again (rows place their
    // items as it draws); empty when no frame came.
    QList<QPointF> scenePlacesAfterAFrame(const QStringList& names) const;

    // The item as drawn (the root by default); null when it cannot be grabbed.
    QImage grab(QQuickItem* item = nullptr) const;
    // Saves grab(item) as <build>/screenshots/<test name>-<name>.png; false when nothing could
    // be drawn or saved. Screenshots are for a person to look at, never compared.
    bool saveScreenshot(const QString& name, QQuickItem* item = nullptr) const;
    // True when the image has more than one colour.
    static bool hasContent(const QImage& image);
    // True when some pixel of the image is within 24 of the colour in each of red, green and blue.
    static bool showsColour(const QImage& image, const QColor& colour);

private:
    void ensureView();
    bool createRoot(class QQmlComponent& component, const QSize& size);
    QPointF itemPoint(QQuickItem* item, QPointF pos) const;

    std::unique_ptr<ZrqManager> m_manager;
    std::unique_ptr<QQuickView> m_view;
    QPointer<QQuickItem> m_root;
    QStringList m_errors;
    qreal m_devicePixelRatio = 1.0;
    bool m_isFirstUse = false;
    QList<QPair<QString, QVariant>> m_stubs;
};

// Base of the view tests. Once per executable: test mode for the standard folders, a temporary
// log folder, the program's types registered and a message handler that records every QML and
// JavaScript warning; closing the logger at the end. Per test function: the simulator reset with
// a short read time-out cap and a fresh fixture (m_fx); in cleanup the fixture destroyed and the
// test failed when a QML warning was recorded. A derived test with slots of the same names calls
// these first (init, initTestCase) or last (cleanup, cleanupTestCase).
class ViewTestBase : public LinkTestBase
{
    Q_OBJECT

public:
    // The QML warnings recorded since the last call, which clears them; a test that expects one
    // takes it here.
    static QStringList takeQmlWarnings();

protected slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

protected:
    std::unique_ptr<ViewFixture> m_fx;
    QTemporaryDir m_logDir;
};

/*
 * Shows QML views in a QQuickView on top of a ZrqManager and a simulated device, and lets tests
 * drive and examine them. load() and loadSource() build the view on demand: ensureView() starts
 * the device and publishes the context properties, then createRoot() makes the root item and waits
 * until the window is exposed. Values set earlier are stored and applied when the view is made;
 * later ones go straight to its context. Input is sent to the window at scene positions, and the
 * layout checks walk the item tree. ViewTestBase collects QML warnings through a message handler
 * and fails a test that leaves some behind.
 */
#include "ViewFixture.h"

#include "HidSimulator.h"
#include "QLoggerManager.h"
#include "QuilTypes.h"
#include "ZrqManager.h"
#include "ZrqModel.h"
#include "ZrqStateMachine.h"

#include <QDir>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLineF>
#include <QMetaEnum>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>

namespace {

// Closing the link waits for the listener's blocked read; keep that short.
constexpr int kReadTimeoutCapMs = 20;
// Also the limit for a component that is still loading, in createRoot().
constexpr int kGrabTimeoutMs = 5000;

// Guards g_qmlWarnings: a message handler is called on whichever thread logs.
QMutex g_warningsMutex;
QStringList g_qmlWarnings;
// Null until the first initTestCase() has installed recordQmlWarnings.
QtMessageHandler g_previousHandler = nullptr;

// Recognises QML's messages by their category or by the source location they begin with. Debug and
// info messages do not count, so console.log() in a view fails no test, while console.warn() does.
bool isQmlWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg)
        return false;
    const QLatin1String category(context.category ? context.category : "");
    return category == QLatin1String("qml") || category == QLatin1String("js")
        || message.startsWith(QLatin1String("qrc:/")) || message.startsWith(QLatin1String("file:"))
        || message.startsWith(QLatin1String("<Unknown File>"));
}

// Adds to the ordinary output instead of replacing it: each message goes on to the previous
// handler, after the lock is released, so slow output does not hold up warnings from other
// threads.
void recordQmlWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (isQmlWarning(type, context, message)) {
        QMutexLocker lock(&g_warningsMutex);
        g_qmlWarnings << message;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Runs pending deleteLater() calls at once instead of leaving them to an event loop. A destructor
// can post further deletions, hence more than one round.
void deleteLaterObjects()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An object goes through the QObject overload, which QML reads as that object.
void setProperty(QQmlContext* context, const QString& name, const QVariant& value)
{
    // The exact type is compared: a variant holding a pointer to a derived class has its own type
    // id and takes the other branch.
    if (value.userType() == QMetaType::QObjectStar)
        context->setContextProperty(name, value.value<QObject*>());
    else
        context->setContextProperty(name, value);
}

QString errorText(const QList<QQmlError>& errors)
{
    QStringList texts;
    for (const QQmlError& error : errors)
        texts << error.toString();
    return texts.join(QLatin1Char('\n'));
}

} // namespace

// The versions are set before startDevice() hands the device to the simulator, so they are there
// from the first read.
ViewFixture::ViewFixture()
{
    device->setMainFwVersion(QStringLiteral("2.11"));
    device->setDspFwVersion(QStringLiteral("2.11"));
    device->setPresetFwVersion(QStringLiteral("2.11/2.11"));
}

ViewFixture::~ViewFixture()
{
    // The views go first: their bindings read the model.
    m_view.reset();
    // Runs the deletions the view left pending while the manager still exists, since those objects
    // may be bound to its model too.
    deleteLaterObjects();
    m_manager.reset();
    deleteLaterObjects();
}

// Data of the received frames with this operation code, as lower-case hex in order of arrival. The
// command type is not compared, so frames that differ in it are returned together.
QStringList ViewFixture::receivedData(quint8 operationCode)
{
    QStringList data;
    for (const HidSimulatorFrame& frame : HidSimulator::receivedFrames()) {
        if (frame.operationCode == operationCode)
            data << QString::fromLatin1(frame.data.toHex());
    }
    return data;
}

// The first call decides: later ones return at once and ignore plugDevice. A test without a device
// calls startDevice(false) before it loads a view, because ensureView() uses the default.
void ViewFixture::startDevice(bool plugDevice)
{
    if (m_manager)
        return;
    // Responder and device are in place before the manager is made, which may look for the device
    // as soon as it exists.
    HidSimulator::setResponder(device);
    HidSimulator::setReadTimeoutCap(kReadTimeoutCapMs);
    if (plugDevice)
        HidSimulator::addBridge();
    m_manager.reset(new ZrqManager(false));
}

ZrqModel* ViewFixture::model() const
{
    return m_manager ? m_manager->model() : nullptr;
}

ZrqController* ViewFixture::controller() const
{
    return m_manager ? m_manager->controller() : nullptr;
}

// Tells the model directly, without going through the link. It needs the manager, so startDevice()
// or a load has to come first.
void ViewFixture::setModelConnected(bool isConnected) const
{
    if (!isConnected) {
        model()->onZrqDisconnected();
        return;
    }
    model()->onZrqConnected();
    // The enum's values are or-ed together: values 1, 2 and 4 would give 7. A group added to the
    // enum is included without a change here.
    const QMetaEnum groups = QMetaEnum::fromType<ZrqModel::enReadGroup>();
    int all = 0;
    for (int i = 0; i < groups.keyCount(); ++i)
        all |= groups.value(i);
    model()->setReadGroups(all);
}

// False at once when there is no manager or machine; otherwise the event loop runs until the text
// matches or the time is up.
bool ViewFixture::waitForState(const QString& stateText, int timeoutMs) const
{
    // The machine's own text: the model starts with "WaitingZrq" before the machine has entered
    // that state (and cleared the model).
    const ZrqStateMachine* machine = m_manager ? m_manager->findChild<ZrqStateMachine*>() : nullptr;
    return machine && QTest::qWaitFor([&] { return machine->stateText() == stateText; }, timeoutMs);
}

void ViewFixture::setDevicePixelRatio(qreal ratio)
{
    m_devicePixelRatio = ratio;
    if (m_view)
        context()->setContextProperty(QStringLiteral("devicePixelRatio"), ratio);
}

// Stubs are applied in order after the real context properties, so a stub replaces a real one of
// the same name, and of two stubs with one name the later wins.
void ViewFixture::publish(const QString& name, const QVariant& value)
{
    m_stubs << qMakePair(name, value);
    if (m_view)
        setProperty(context(), name, value);
}

void ViewFixture::setIsFirstUse(bool isFirstUse)
{
    m_isFirstUse = isFirstUse;
    if (m_view)
        context()->setContextProperty(QStringLiteral("isFirstUse"), isFirstUse);
}

QQmlContext* ViewFixture::context() const
{
    return m_view ? m_view->rootContext() : nullptr;
}

void ViewFixture::ensureView()
{
    // One view per fixture: a further load uses the same window, engine and context.
    if (m_view)
        return;
    startDevice();
    m_view.reset(new QQuickView());
    m_view->setColor(Qt::black);
    QQmlContext* root = m_view->rootContext();
    // The names have to be in the context before a component is created: a binding that ran
    // without one would log a ReferenceError, which cleanup() would report.
    QuilTypes::publishContextProperties(root, m_manager.get(), nullptr, m_isFirstUse);
    root->setContextProperty(QStringLiteral("devicePixelRatio"), m_devicePixelRatio);
    for (const auto& stub : qAsConst(m_stubs))
        setProperty(root, stub.first, stub.second);
}

bool ViewFixture::createRoot(QQmlComponent& component, const QSize& size)
{
    if (component.isLoading()
        && !QTest::qWaitFor([&] { return !component.isLoading(); }, kGrabTimeoutMs))
        m_errors << QStringLiteral("the view is still loading");
    // A component that did not compile is not ready; its errors are then collected below.
    QObject* object = component.isReady() ? component.create(context()) : nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        m_errors << errorText(component.errors());
        if (object)
            m_errors << QStringLiteral("the root object is not an item");
        // Nothing owns the object yet, and deleting null does nothing.
        delete object;
        return false;
    }
    // The JavaScript collector must not delete the root. Of the two parents set below, the QObject
    // parent deletes it with the view and the parent item makes it part of the scene.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    m_root = item;
    item->setParent(m_view->contentItem());
    item->setParentItem(m_view->contentItem());
    // Without a requested size the window takes the root's own, rounded and at least 1 x 1: 300.4
    // x 0 gives 300 x 1.
    const QSize viewSize = size.isValid()
        ? size
        : QSize(qMax(1, qRound(item->width())), qMax(1, qRound(item->height())));
    if (size.isValid())
        item->setSize(size);
    m_view->resize(viewSize);
    m_view->show();
    if (!QTest::qWaitForWindowExposed(m_view.get())) {
        m_errors << QStringLiteral("the view was not exposed");
        return false;
    }
    return true;
}

bool ViewFixture::load(const QString& url, const QSize& size)
{
    ensureView();
    QQmlComponent component(m_view->engine(), QUrl(url));
    return createRoot(component, size);
}

bool ViewFixture::loadSource(const QByteArray& qml, const QSize& size)
{
    ensureView();
    QQmlComponent component(m_view->engine());
    // The address makes relative imports resolve against the root of the resources, as for a view
    // stored there.
    component.setData(qml, QUrl(QStringLiteral("qrc:/ViewTest.qml")));
    return createRoot(component, size);
}

// Null also when the first object found under this name is not an item.
QQuickItem* ViewFixture::item(const QString& objectName) const
{
    return qobject_cast<QQuickItem*>(object(objectName));
}

QObject* ViewFixture::object(const QString& objectName) const
{
    if (!m_root)
        return nullptr;
    // An empty name stands for the root.
    if (objectName.isEmpty() || m_root->objectName() == objectName)
        return m_root;
    if (QObject* found = m_root->findChild<QObject*>(objectName))
        return found;
    // Items made by views and loaders are children of their parent item, not always QObject
    // children.
    QList<QQuickItem*> pending = m_root->childItems();
    while (!pending.isEmpty()) {
        // Level by level: items closer to the root are tried before deeper ones, each together
        // with its QObject children.
        QQuickItem* candidate = pending.takeFirst();
        if (candidate->objectName() == objectName)
            return candidate;
        if (QObject* found = candidate->findChild<QObject*>(objectName))
            return found;
        pending << candidate->childItems();
    }
    return nullptr;
}

QVariant ViewFixture::eval(const QString& expression, QObject* scope) const
{
    QObject* target = scope ? scope : m_root.data();
    // The context the target was created in, so the expression can use the ids and properties of
    // its QML file. A target without one is evaluated in the view's root context.
    QQmlContext* scopeContext = target ? qmlContext(target) : nullptr;
    if (!scopeContext)
        scopeContext = context();
    if (!scopeContext) {
        // qFail() marks the test as failed but does not leave it, so the caller gets an invalid
        // variant and goes on.
        QTest::qFail("no view is loaded", __FILE__, __LINE__);
        return QVariant();
    }
    QQmlExpression evaluation(scopeContext, target, expression);
    bool isUndefined = false;
    QVariant result = evaluation.evaluate(&isUndefined);
    if (evaluation.hasError()) {
        const QString message
            = QStringLiteral("%1: %2").arg(expression, evaluation.error().toString());
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
        return QVariant();
    }
    // A JavaScript value (array, object) comes back as a QJSValue: give its plain form.
    if (result.userType() == qMetaTypeId<QJSValue>())
        result = result.value<QJSValue>().toVariant();
    return result;
}

QPointF ViewFixture::itemPoint(QQuickItem* item, QPointF pos) const
{
    // (0, 0) counts as not given and means the centre: an 80 x 40 item is hit at (40, 20). To hit
    // the corner, pass a small offset such as (1, 1).
    if (!pos.isNull())
        return pos;
    return QPointF(item->width() / 2, item->height() / 2);
}

// Goes through the transforms of the item and its parents, so a scaled or moved item is hit where
// it is drawn.
QPoint ViewFixture::scenePoint(QQuickItem* item, QPointF pos) const
{
    return item->mapToScene(itemPoint(item, pos)).toPoint();
}

void ViewFixture::click(QQuickItem* item, Qt::MouseButton button, QPointF pos)
{
    QTest::mouseClick(m_view.get(), button, Qt::NoModifier, scenePoint(item, pos));
}

void ViewFixture::doubleClick(QQuickItem* item, QPointF pos)
{
    // As a window system delivers it: press, release, press, double click, release.
    const QPoint point = scenePoint(item, pos);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, point);
}

// Leaves the button down: a drag is press(), one or more move() and then release().
void ViewFixture::press(QQuickItem* item, Qt::MouseButton button, QPointF pos)
{
    QTest::mousePress(m_view.get(), button, Qt::NoModifier, scenePoint(item, pos));
}

void ViewFixture::move(QQuickItem* item, QPointF pos)
{
    QTest::mouseMove(m_view.get(), scenePoint(item, pos));
}

void ViewFixture::release(QQuickItem* item, Qt::MouseButton button, QPointF pos)
{
    QTest::mouseRelease(m_view.get(), button, Qt::NoModifier, scenePoint(item, pos));
}

void ViewFixture::wheel(QQuickItem* item, int angleDeltaY, QPointF pos, ulong timestamp)
{
    const QPointF local = scenePoint(item, pos);
    QWheelEvent event(local, m_view->mapToGlobal(local.toPoint()), QPoint(), QPoint(0, angleDeltaY),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // An event made by hand has no time of its own; the caller gives one for handlers that measure
    // the time between wheel steps.
    event.setTimestamp(timestamp);
    QCoreApplication::sendEvent(m_view.get(), &event);
}

void ViewFixture::key(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_view.get(), Qt::Key(key), modifiers);
}

namespace {

// Less than this is rounding, not a fault.
constexpr qreal kLayoutTolerance = 0.5;
// A fitted text's size is measured from its lines' height, to about this.
constexpr qreal kTextSizeTolerance = 0.25;

QString describe(const QQuickItem* item)
{
    QString text = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                : item->objectName();
    const QVariant shown = item->property("text");
    if (shown.type() == QVariant::String && !shown.toString().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(shown.toString().left(30));
    return text;
}

// The item's own rectangle, with a text's painted size where it is larger.
QRectF localRectOf(const QQuickItem* item)
{
    QRectF rect(QPointF(), item->size());
    // A text can paint beyond its box: 50 wide with a contentWidth of 80 counts as 80, so
    // overflowing text is found by the same checks as a misplaced item.
    if (item->inherits("QQuickText")) {
        rect.setWidth(qMax(rect.width(), item->property("contentWidth").toReal()));
        rect.setHeight(qMax(rect.height(), item->property("contentHeight").toReal()));
    }
    return rect;
}

QRectF sceneRectOf(const QQuickItem* item)
{
    return item->mapRectToScene(localRectOf(item));
}

// Looks at the item's own opacity; the walks do not go below a transparent parent, so its children
// do not get here.
bool isShown(const QQuickItem* item)
{
    return item->isVisible() && item->opacity() > 0.01 && item->width() >= 1
        && item->height() >= 1;
}

// Shows content of its own: compared with its siblings.
bool showsContent(const QQuickItem* item)
{
    const QQuickItem* parent = item->parentItem();
    // An item that covers its parent to within a pixel is a background or a wrapper; compared with
    // its siblings it would overlap them all.
    if (parent && qAbs(item->x()) < 1 && qAbs(item->y()) < 1
        && qAbs(item->width() - parent->width()) < 1 && qAbs(item->height() - parent->height()) < 1)
        return false;
    if (item->inherits("QQuickMouseArea"))
        return false;
    if (item->inherits("QQuickText"))
        return !item->property("text").toString().trimmed().isEmpty();
    // Of the remaining kinds images count, and so do items with a name: naming an item brings it
    // into the overlap check.
    return item->inherits("QQuickImage") || !item->objectName().isEmpty();
}

// Both directions must exceed the tolerance, so neighbours that share an edge or a strip 0.4 px
// wide do not overlap.
bool overlaps(const QRectF& a, const QRectF& b)
{
    const QRectF common = a.intersected(b);
    return common.width() > kLayoutTolerance && common.height() > kLayoutTolerance;
}

bool contains(const QRectF& outer, const QRectF& inner)
{
    return inner.left() >= outer.left() - kLayoutTolerance
        && inner.top() >= outer.top() - kLayoutTolerance
        && inner.right() <= outer.right() + kLayoutTolerance
        && inner.bottom() <= outer.bottom() + kLayoutTolerance;
}

QString rectText(const QRectF& rect)
{
    return QStringLiteral("(%1, %2, %3 x %4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

bool isText(const QQuickItem* item)
{
    return (item->inherits("QQuickText") || item->inherits("QQuickTextInput")
               || item->inherits("QQuickTextEdit"))
        && !item->property("text").toString().trimmed().isEmpty();
}

// isClipped: below a clipping item, whose content may reach past it (a scrolled list). Items
// without a size of their own (a plain Item holding others) are not compared, but what they
// hold is.
void walkLayout(const QQuickItem* item, const QRectF& area, bool isClipped,
    const QStringList& mayOverlap, qreal minCapitalHeight, QStringList& faults)
{
    // Children that take part in the overlap check; siblings are compared with each other, each
    // pair once.
    QList<const QQuickItem*> shown;
    for (const QQuickItem* child : item->childItems()) {
        if (!child->isVisible() || child->opacity() <= 0.01)
            continue;
        const QRectF rect = sceneRectOf(child);
        const bool hasSize = rect.width() >= 1 && rect.height() >= 1;
        if (hasSize) {
            // Outside a clipping item's area: clipped away, as a scrolled list's rows are.
            if (!overlaps(rect, area))
                continue;
            // A bare container (a list's content item) draws nothing of its own.
            const bool draws = child->flags().testFlag(QQuickItem::ItemHasContents)
                || showsContent(child);
            // In a clipping list 200 high, a row from 180 to 220 is cut at the edge and not
            // reported, and a row from 210 on was skipped above with all it holds. Without
            // clipping, the first row would be a fault against an area ending at 200.
            if (draws && !contains(area, rect) && !isClipped && !item->clip())
                faults << QStringLiteral("%1 at %2 reaches outside %3")
                              .arg(describe(child), rectText(rect), rectText(area));
            // A name in mayOverlap takes the item out of this comparison; its position, its text
            // and its children are still checked.
            if (showsContent(child) && isShown(child)
                && !mayOverlap.contains(child->objectName()))
                shown << child;
            if (isText(child)) {
                const qreal drawn = ViewFixture::drawnCapitalHeight(child);
                // With a minimum of 10, capitals of 9.8 pass and 9.7 are reported.
                if (drawn < minCapitalHeight - kTextSizeTolerance)
                    faults << QStringLiteral("%1 \"%2\" has capitals %3 px high, lower than %4 px")
                                  .arg(describe(child), child->property("text").toString().left(30))
                                  .arg(drawn, 0, 'f', 1)
                                  .arg(minCapitalHeight, 0, 'f', 1);
            }
        } else if (child->clip()) {
            // A clipping item without a size lets nothing through, so nothing below it can be
            // seen.
            continue;
        }
        const QRectF childArea = child->clip() ? area.intersected(rect) : area;
        walkLayout(
            child, childArea, isClipped || item->clip(), mayOverlap, minCapitalHeight, faults);
    }
    // Compared where they lie in their parent: a turned parent's perspective (a carousel's side
    // tiles) widens their rectangles in the scene, not what they cover.
    const auto inParent = [item](const QQuickItem* child) {
        return child->mapRectToItem(item, localRectOf(child));
    };
    for (int i = 0; i < shown.size(); ++i) {
        for (int j = i + 1; j < shown.size(); ++j) {
            if (overlaps(inParent(shown[i]), inParent(shown[j])))
                faults << QStringLiteral("%1 overlaps %2").arg(describe(shown[i]), describe(shown[j]));
        }
    }
}

// A notice: the program's "Popup" control or one made from it.
bool isNotice(const QQuickItem* item)
{
    for (const QMetaObject* meta = item->metaObject(); meta; meta = meta->superClass()) {
        // Types made from Popup.qml have class names such as Popup_QMLTYPE_7 with a varying
        // number; 13 characters cover the fixed part. Going up the superclasses finds the controls
        // derived from it.
        if (qstrncmp(meta->className(), "Popup_QMLTYPE", 13) == 0)
            return true;
    }
    return false;
}

// Entries later in the list are painted over earlier ones. The item is not owned; the pointer
// holds as long as the tree is unchanged.
struct DrawnItem
{
    const QQuickItem* item;
    // What of it the clipping items above it let through, in the scene.
    QRectF visibleRect;
};

// The visible items below an item in the order they are drawn: children by their z, those below
// zero before their parent.
void collectDrawingOrder(const QQuickItem* item, const QRectF& area, QList<DrawnItem>& order)
{
    if (!item->isVisible() || item->opacity() <= 0.01)
        return;
    const QRectF rect = sceneRectOf(item);
    const QRectF childArea = item->clip() ? area.intersected(rect) : area;
    QList<QQuickItem*> children = item->childItems();
    // Stable, because items with the same z are painted in the order of childItems().
    std::stable_sort(children.begin(), children.end(),
        [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    auto child = children.cbegin();
    // With z values -1, 0 and 2, the first child comes before the item itself and the other two
    // after it.
    for (; child != children.cend() && (*child)->z() < 0; ++child)
        collectDrawingOrder(*child, childArea, order);
    order << DrawnItem{item, area.intersected(rect)};
    for (; child != children.cend(); ++child)
        collectDrawingOrder(*child, childArea, order);
}

// Something that shows content drawn on top of a shown notice.
void noticeFaults(const QQuickItem* windowItem, const QRectF& window, QStringList& faults)
{
    QList<DrawnItem> order;
    collectDrawingOrder(windowItem, window, order);
    for (int i = 0; i < order.size(); ++i) {
        const QQuickItem* notice = order[i].item;
        if (!isNotice(notice) || !isShown(notice))
            continue;
        for (int j = i + 1; j < order.size(); ++j) {
            const QQuickItem* above = order[j].item;
            // What the notice itself contains belongs on top of it.
            if (notice->isAncestorOf(above) || !isShown(above) || !showsContent(above))
                continue;
            if (overlaps(order[j].visibleRect, order[i].visibleRect))
                faults << QStringLiteral("%1 at %2 is drawn over the notice %3 at %4")
                              .arg(describe(above), rectText(order[j].visibleRect),
                                  describe(notice), rectText(order[i].visibleRect));
        }
    }
}

} // namespace

// An empty list means that no fault was found. With from, the walk covers what is below that item,
// but the notice check still takes in the whole window, because what covers a notice can lie
// anywhere.
QStringList ViewFixture::layoutFaults(QQuickItem* from, const QStringList& mayOverlap) const
{
    QStringList faults;
    const QQuickItem* top = from ? from : m_root.data();
    if (!top || !m_view)
        return {QStringLiteral("nothing loaded")};
    const QRectF window(QPointF(), QSizeF(m_view->size()));
    const QRectF topRect = top->mapRectToScene(QRectF(QPointF(), top->size()));
    // walkLayout() starts with the children, so the top item itself is compared with the window
    // here.
    if (!contains(window, topRect))
        faults << QStringLiteral("%1 reaches outside the window").arg(describe(top));
    walkLayout(top, top->clip() ? window.intersected(topRect) : window, false, mayOverlap,
        minCapitalHeight(), faults);
    noticeFaults(m_view->contentItem(), window, faults);
    return faults;
}

// Asks the views' own LayoutUnit.js through a small object made in the view's context, so the
// limit follows the devicePixelRatio set there.
qreal ViewFixture::minTextPixels() const
{
    if (!m_view)
        return 0;
    QQmlComponent component(m_view->engine());
    component.setData("import QtQuick 2.10\n"
                      "import \"javascript/LayoutUnit.js\" as LayoutUnit\n"
                      "QtObject { readonly property real pixels: LayoutUnit.minTextPixels("
                      "devicePixelRatio) }\n",
        QUrl(QStringLiteral("qrc:/ViewTestMinText.qml")));
    std::unique_ptr<QObject> reader(component.create(context()));
    if (!reader) {
        QTest::qFail(qPrintable(errorText(component.errors())), __FILE__, __LINE__);
        return 0;
    }
    return reader->property("pixels").toReal();
}

qreal ViewFixture::drawnPixelSize(const QQuickItem* text)
{
    const QFont font = text->property("font").value<QFont>();
    // pixelSize() is -1 for a font given in points; QFontInfo then tells the size in pixels.
    qreal size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // A text that fits itself to its box is laid out at a smaller size: its lines are lower.
    const bool fits = text->property("fontSizeMode").toInt() != 0; // Text.FixedSize
    const int lines = text->property("lineCount").toInt();
    const QFontMetricsF metrics(font);
    if (fits && lines > 0 && metrics.height() > 0
        && qFuzzyCompare(text->property("lineHeight").toReal(), 1.0))
        size = qMin(size, size * text->property("contentHeight").toReal() / (lines * metrics.height()));
    // The scale of the item and its parents: a pixel down and a pixel across the text, in the
    // scene; a text squeezed either way (turned away) reads as the smaller.
    const QPointF middle(text->width() / 2, text->height() / 2);
    const QPointF centre = text->mapToScene(middle);
    // The length in the scene of one unit of the item: 0.5 inside a parent scaled by half, which
    // turns a size of 15 into 7.5.
    const qreal down = QLineF(centre, text->mapToScene(middle + QPointF(0, 1))).length();
    const qreal across = QLineF(centre, text->mapToScene(middle + QPointF(1, 0))).length();
    return size * qMin(down, across);
}

qreal ViewFixture::drawnCapitalHeight(const QQuickItem* text)
{
    QFont font = text->property("font").value<QFont>();
    const qreal size = drawnPixelSize(text);
    if (size <= 0)
        return 0;
    // A font takes whole pixels: a size of 12.4 is measured at 12 and the result multiplied by
    // 12.4 / 12. The lower bound of 1 is there because Qt refuses a pixel size of 0.
    font.setPixelSize(qMax(1, qRound(size)));
    return QFontMetricsF(font).capHeight() * size / font.pixelSize();
}

// Opacity multiplies down the tree: 0.5 inside a parent at 0.5 is drawn at 0.25.
qreal ViewFixture::drawnOpacity(const QQuickItem* item)
{
    qreal opacity = 1;
    for (const QQuickItem* up = item; up; up = up->parentItem())
        opacity *= up->opacity();
    return opacity;
}

QList<QPointF> ViewFixture::scenePlacesAfterAFrame(const QStringList& names) const
{
    if (!m_view)
        return {};
    // The spy is in place before the frame is asked for, so its swap is not missed.
    QSignalSpy frames(m_view.get(), &QQuickWindow::frameSwapped);
    m_view->update();
    if (!frames.wait())
        return {};
    QList<QPointF> places;
    for (const QString& name : names) {
        const QQuickItem* named = item(name);
        // All or nothing: one missing name empties the result, so places and names match by index
        // whenever there are any.
        if (!named)
            return {};
        places << named->mapToScene(QPointF());
    }
    return places;
}

qreal ViewFixture::minCapitalHeight() const
{
    if (!m_view)
        return 0;
    QFont font(context()->contextProperty(QStringLiteral("applicationFont")).toString());
    // Measured in the application's font, since capitals differ in height between fonts of one
    // pixel size.
    font.setPixelSize(qRound(minTextPixels()));
    return QFontMetricsF(font).capHeight();
}

QImage ViewFixture::grab(QQuickItem* item) const
{
    QQuickItem* target = item ? item : m_root.data();
    if (!target || target->width() < 1 || target->height() < 1)
        return QImage();
    // This requests the image; it is filled when a frame is rendered, which update() asks for. The
    // shared pointer keeps the result alive until then.
    const QSharedPointer<QQuickItemGrabResult> result = target->grabToImage();
    if (!result)
        return QImage();
    bool ready = false;
    QObject::connect(result.data(), &QQuickItemGrabResult::ready, [&ready] { ready = true; });
    m_view->update();
    if (!QTest::qWaitFor([&] { return ready; }, kGrabTimeoutMs))
        return QImage();
    return result->image();
}

bool ViewFixture::saveScreenshot(const QString& name, QQuickItem* item) const
{
    const QImage image = grab(item);
    if (image.isNull())
        return false;
    const QString testName = QString::fromLatin1(QTest::currentAppName());
    const QString slot = QString::fromLatin1(QTest::currentTestFunction());
    QDir dir(QStringLiteral(ORVI_SCREENSHOT_DIR));
    if (!dir.mkpath(QStringLiteral(".")))
        return false;
    // Gives names such as tst_views-opens-dark.png. The data row is not part of them, so rows of
    // one test need different names or the last one overwrites the others.
    QString base = QFileInfo(testName).baseName() + QLatin1Char('-') + slot;
    if (!name.isEmpty())
        base += QLatin1Char('-') + name;
    return image.save(dir.filePath(base + QStringLiteral(".png")));
}

// False for a null image or one of a single colour; one pixel unlike the first is enough for true.
bool ViewFixture::hasContent(const QImage& image)
{
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

bool ViewFixture::showsColour(const QImage& image, const QColor& colour)
{
    // Per channel and exclusive: a red of 200 matches 177 to 223. One such pixel is enough, and
    // transparency is not compared.
    constexpr int kTolerance = 24;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) < kTolerance
                && qAbs(pixel.green() - colour.green()) < kTolerance
                && qAbs(pixel.blue() - colour.blue()) < kTolerance)
                return true;
        }
    }
    return false;
}

// Hands over the warnings and leaves the list empty. A test that expects some takes them itself,
// so that cleanup() does not find them.
QStringList ViewTestBase::takeQmlWarnings()
{
    QMutexLocker lock(&g_warningsMutex);
    QStringList warnings;
    warnings.swap(g_qmlWarnings);
    return warnings;
}

void ViewTestBase::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_logDir.isValid());
    QLogger::QLoggerManager::getInstance()->setDefaultFileDestinationFolder(m_logDir.path());
    QLogger::QLoggerManager::getInstance()->setDefaultFileDestination(QStringLiteral("views"));
    QuilTypes::registerTypes();
    // Installing the handler again would return recordQmlWarnings as the previous one, and it
    // would then call itself without end.
    if (!g_previousHandler)
        g_previousHandler = qInstallMessageHandler(recordQmlWarnings);
}

void ViewTestBase::cleanupTestCase()
{
    QLogger::QLoggerManager::getInstance()->closeLogger();
}

void ViewTestBase::init()
{
    LinkTestBase::init();
    HidSimulator::setReadTimeoutCap(kReadTimeoutCapMs);
    // Discards what was logged before, so that it is not blamed on this test.
    takeQmlWarnings();
    m_fx.reset(new ViewFixture());
}

void ViewTestBase::cleanup()
{
    // The fixture goes before the warnings are read, so those raised while the views are torn down
    // count too.
    m_fx.reset();
    const QStringList warnings = takeQmlWarnings();
    QVERIFY2(warnings.isEmpty(),
        qPrintable(QStringLiteral("QML warnings:\n") + warnings.join(QLatin1Char('\n'))));
    LinkTestBase::cleanup();
}

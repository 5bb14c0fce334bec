#include "../application/ApplicationTestSupport.h"
#include "screentestsupport.h"

#include "QuilCloseGuard.h"
#include "TextContrast.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

// The smallest scale the program uses, where its minimum window is 512 x 384.
constexpr qreal kSmallestScale = 0.8;
// The thumbnails' design shape.
constexpr qreal kThumbnailAspect = 140.0 / 104.0;

// Windows from the minimum to a large one, a wide-short and a tall-narrow one.
const QSize kWindows[] = {QSize(512, 384), QSize(640, 480), QSize(1280, 800), QSize(1800, 1100),
    QSize(1600, 500), QSize(560, 1000)};

// Where every text is measured against what is drawn behind it: the minimum, the default and a
// large window.
const QSize kContrastWindows[] = {QSize(512, 384), QSize(640, 480), QSize(1800, 1100)};

// A slider's handle rides on its track; a thumbnail's switch sits in its plot's corner.
const QStringList kMayAlwaysOverlap{QStringLiteral("sliderTrack"), QStringLiteral("sliderHandle"),
    QStringLiteral("eqThumbnailSwitch"), QStringLiteral("compressorThumbnailSwitch")};

// The least space between two keys of a PIN pad, as a share of a key's diameter: rings that
// touch, or nearly, read as one shape.
constexpr qreal kMinKeyGapShare = 0.1;

// Threshold list rows (-60, -55, -30 and 0 dB) and ratio list rows (1:1 and infinite).
constexpr int kThresholdRows[] = {0, 10, 60, 120};
constexpr int kRatioRows[] = {0, 10};

// Speakers of the longest names and the most variants, for the screens that show them.
void fillOutputs(ZrqModel* model)
{
    model->getOutput(0)->updateSpeakerId(QStringLiteral("KA2"));
    model->getOutput(1)->updateSpeakerId(QStringLiteral("YY0"));
    model->getOutput(2)->updateSpeakerId(QStringLiteral("EB1"));
    model->getOutput(2)->updateSpeakerVariant(5);
}

// The page inside a window: the design's 3:2 shape, as large as fits, centred.
QRectF pageIn(const QSize& window)
{
    const qreal width = qMin<qreal>(window.width(), window.height() * 1.5);
    const qreal height = qMin<qreal>(window.height(), window.width() / 1.5);
    return QRectF((window.width() - width) / 2, (window.height() - height) / 2, width, height);
}

QRectF sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(QPointF(), item->size()));
}

// Alike but for the rounding of the maps between items, far below a pixel.
bool isSameRect(const QRectF& a, const QRectF& b)
{
    constexpr qreal kRounding = 1e-6;
    return qAbs(a.left() - b.left()) < kRounding && qAbs(a.top() - b.top()) < kRounding
        && qAbs(a.right() - b.right()) < kRounding && qAbs(a.bottom() - b.bottom()) < kRounding;
}

QString sizeName(const QSize& size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

using TextContrast::contrastRatio;
using TextContrast::dominantColour;
using TextContrast::kMinContrast;

bool isTextItem(const QQuickItem* item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput")
        || item->inherits("QQuickTextEdit");
}

// Where a text's glyphs lie in the item: its content placed by its alignment.
QRectF paintedRect(const QQuickItem* text)
{
    const qreal width = qMin(text->width(), text->property("contentWidth").toReal());
    const qreal height = qMin(text->height(), text->property("contentHeight").toReal());
    const int horizontal = text->property("effectiveHorizontalAlignment").isValid()
        ? text->property("effectiveHorizontalAlignment").toInt()
        : text->property("horizontalAlignment").toInt();
    const int vertical = text->property("verticalAlignment").toInt();
    qreal x = 0;
    if (horizontal & Qt::AlignRight)
        x = text->width() - width;
    else if (horizontal & Qt::AlignHCenter)
        x = (text->width() - width) / 2;
    qreal y = 0;
    if (vertical & Qt::AlignBottom)
        y = text->height() - height;
    else if (vertical & Qt::AlignVCenter)
        y = (text->height() - height) / 2;
    return text->mapRectToScene(QRectF(x, y, width, height));
}

// What of a rectangle the clipping items above an item let through.
QRectF unclipped(const QQuickItem* item, QRectF rect)
{
    for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (up->clip())
            rect = rect.intersected(up->mapRectToScene(QRectF(QPointF(), up->size())));
    }
    return rect;
}

// An item and those below it that are drawn (visible, not transparent, as is every item
// above them), parents before their children.
QList<QQuickItem*> drawnItems(QQuickItem* from)
{
    QList<QQuickItem*> drawn;
    QList<QQuickItem*> pending{from};
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeFirst();
        if (!item->isVisible() || item->opacity() <= 0.01)
            continue;
        drawn << item;
        pending << item->childItems();
    }
    return drawn;
}

// The visible texts below an item, with the part of the window their glyphs cover.
QList<QPair<QQuickItem*, QRect>> visibleTexts(QQuickItem* from, const QSize& window)
{
    QList<QPair<QQuickItem*, QRect>> texts;
    for (QQuickItem* item : drawnItems(from)) {
        if (!isTextItem(item) || item->property("text").toString().trimmed().isEmpty())
            continue;
        const QRect area = unclipped(item, paintedRect(item))
                               .intersected(QRectF(QPointF(), QSizeF(window)))
                               .toAlignedRect();
        if (area.width() > 1 && area.height() > 1)
            texts << qMakePair(item, area);
    }
    return texts;
}

// The views below an item that hold more than they show: the visible flickables (lists
// included) that the user moves and whose content reaches past them.
QList<QQuickItem*> scrollables(QQuickItem* from)
{
    QList<QQuickItem*> found;
    for (QQuickItem* item : drawnItems(from)) {
        // One the user cannot move (the tutorial's pictures) shows what it holds by other means.
        if (!item->inherits("QQuickFlickable") || !item->property("interactive").toBool())
            continue;
        if (item->property("contentHeight").toReal() > item->height() + 0.5
            || item->property("contentWidth").toReal() > item->width() + 0.5)
            found << item;
    }
    return found;
}

// check where nothing is scrolled, then with each scrollable view below an item moved through
// its content a page at a time (the others at their start), so that what lies past the fold
// (and the list rows made only once they come into view) is checked too; every view is put
// back after. check is given where the view stands, empty at the start.
void forEachScrollPage(QQuickItem* from, const std::function<void(const QString&)>& check)
{
    check(QString());
    for (QQuickItem* view : scrollables(from)) {
        const QPointF start(
            view->property("contentX").toReal(), view->property("contentY").toReal());
        for (const bool down : {true, false}) {
            const char* position = down ? "contentY" : "contentX";
            const char* origin = down ? "originY" : "originX";
            const char* extent = down ? "contentHeight" : "contentWidth";
            const qreal page = down ? view->height() : view->width();
            // A list's content size is an estimate until its rows are made: read it at each step.
            const auto end = [&] {
                return view->property(origin).toReal() + view->property(extent).toReal() - page;
            };
            qreal at = view->property(position).toReal();
            for (int step = 0; page > 1 && at < end() - 0.5 && step < 50; ++step) {
                at = qMin(at + page * 0.9, end());
                view->setProperty(position, at);
                QCoreApplication::processEvents();
                if (QTest::currentTestFailed())
                    break;
                check(QStringLiteral("%1 %2 at %3")
                          .arg(view->objectName().isEmpty()
                                  ? QString::fromLatin1(view->metaObject()->className())
                                  : view->objectName(),
                              QLatin1String(position))
                          .arg(at));
            }
            view->setProperty("contentX", start.x());
            view->setProperty("contentY", start.y());
        }
    }
}

QColor blend(const QColor& over, qreal opacity, const QColor& under)
{
    const qreal alpha = over.alphaF() * opacity;
    return QColor::fromRgbF(over.redF() * alpha + under.redF() * (1 - alpha),
        over.greenF() * alpha + under.greenF() * (1 - alpha),
        over.blueF() * alpha + under.blueF() * (1 - alpha));
}

} // namespace

// Every working screen, page, cover and tutorial picture at every window size, connected and with
// the device gone, each scrollable view moved through what it holds: nothing of it outside the
// window, no two of its parts on each other, no text smaller than the views' minimum, every text
// readable against what lies behind it, headers over the middle of their columns, thumbnails in
// their shape, the compressor graph's labels clear of its handles, a notice on top of everything
// and clear of what it is about, and an overlay that dims the whole window.
class tst_ScreenLayout : public ViewTestBase
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void screenHoldsAtEveryWindowSize_data();
    void screenHoldsAtEveryWindowSize();
    void compressorLabelsStayClearOfTheHandles();
    void smallLabelsStandOutFromWhatLiesBehind_data();
    void smallLabelsStandOutFromWhatLiesBehind();
    void noticeStaysClearOfWhatItIsAbout_data();
    void noticeStaysClearOfWhatItIsAbout();
    void overlayDimsTheWholeWindow();

private:
    // The window and the root at that size, the screen (when there is one) at the page's place
    // and size.
    void showIn(const QSize& window);
    // A screen from its file in the smallest window, the outputs filled, with one of its panels
    // opened (opens, evaluated on the screen, and ready, the panel's loader) and a page of the
    // panel shown (then, evaluated on the panel, and shownName, the page); null on failure.
    // With isNeverRead the device is gone before the screen is made, none of its values read.
    QQuickItem* openScreen(const QString& screen, const QString& opens = QString(),
        const QString& ready = QString(), const QString& then = QString(),
        const QString& shownName = QString(), bool isNeverRead = false);
    void verifyCentredOn(const QString& header, const QString& column, const QString& where);
    void verifyThumbnailShape(const QString& name, const QString& where);
    // The twelve round keys of a PIN pad, each ring clear of every other.
    void verifyKeysApart(const QString& where);
    // Every visible text below an item, as drawn, against what is drawn behind its glyphs (the
    // window as drawn, the text's own pixels left out, so that no item is changed): a line for
    // each under 4.5:1. A text faded to say its value is not current (with the device away) is
    // left out unless fadedToo.
    QStringList contrastFaults(QQuickItem* from, const QSize& window, bool fadedToo) const;
    // The screen the loader of the screens' window holds, or null.
    QQuickItem* loadedScreen() const;
    // Whether a click at the item's centre reaches it: shown, laid out in the window, and where
    // the window draws it next (rows and anchors place their items as it draws; a control not
    // placed yet is 0 x 0, and a click at it lands beside it).
    bool takesClicks(QQuickItem* item, const QSize& window) const;

    // The rows share windows, each made once: one whose loader takes each row's screen, and one
    // with the program's root for the notices. A row that fails leaves its window to be made
    // anew.
    enum class Window { None, Screens, Root };
    static Window windowOfCurrentRow();
    void dropSharedWindows();
    std::unique_ptr<ViewFixture> m_screensWindow;
    std::unique_ptr<ViewFixture> m_rootWindow;

    // Outlives the fixture, which cleanup destroys.
    StubUploader m_uploader;
};

tst_ScreenLayout::Window tst_ScreenLayout::windowOfCurrentRow()
{
    const QByteArray function(QTest::currentTestFunction());
    if (function == "noticeStaysClearOfWhatItIsAbout")
        return Window::Root;
    if (function == "overlayDimsTheWholeWindow")
        return Window::None;
    return Window::Screens;
}

void tst_ScreenLayout::init()
{
    ViewTestBase::init();
    m_uploader.set(QStringLiteral("Idle"));
    std::unique_ptr<ViewFixture>* shared = nullptr;
    switch (windowOfCurrentRow()) {
    case Window::Screens:
        shared = &m_screensWindow;
        break;
    case Window::Root:
        shared = &m_rootWindow;
        break;
    case Window::None:
        dropSharedWindows();
        return;
    }
    if (*shared)
        m_fx = std::move(*shared);
}

void tst_ScreenLayout::cleanup()
{
    const Window window = windowOfCurrentRow();
    if (window != Window::None && m_fx && m_fx->root() && !QTest::currentTestFailed()) {
        // The device back as a new row finds it.
        m_fx->setModelConnected(true);
        m_fx->model()->updateSecurityStatus(QStringLiteral("unlocked"));
        m_fx->model()->updateIsHwMode(false);
        m_uploader.set(QStringLiteral("Idle"));
        (window == Window::Screens ? m_screensWindow : m_rootWindow) = std::move(m_fx);
    }
    ViewTestBase::cleanup();
}

void tst_ScreenLayout::cleanupTestCase()
{
    dropSharedWindows();
    ViewTestBase::cleanupTestCase();
}

void tst_ScreenLayout::dropSharedWindows()
{
    m_screensWindow.reset();
    m_rootWindow.reset();
    const QStringList warnings = takeQmlWarnings();
    QVERIFY2(warnings.isEmpty(),
        qPrintable(QStringLiteral("QML warnings:\n") + warnings.join(QLatin1Char('\n'))));
}

QQuickItem* tst_ScreenLayout::loadedScreen() const
{
    QObject* loader = m_fx->object(QStringLiteral("screenLoader"));
    return loader ? qobject_cast<QQuickItem*>(loader->property("item").value<QObject*>())
                  : nullptr;
}

bool tst_ScreenLayout::takesClicks(QQuickItem* item, const QSize& window) const
{
    if (!item->isVisible() || !item->isEnabled() || ViewFixture::drawnOpacity(item) <= 0.01)
        return false;
    const QRectF before = sceneRect(item);
    if (before.isEmpty() || !QRectF(QPointF(), QSizeF(window)).contains(before.center()))
        return false;
    QSignalSpy frames(m_fx->view(), &QQuickWindow::frameSwapped);
    m_fx->view()->update();
    return frames.wait() && isSameRect(sceneRect(item), before);
}

QStringList tst_ScreenLayout::contrastFaults(
    QQuickItem* from, const QSize& window, bool fadedToo) const
{
    const auto texts = visibleTexts(from, window);
    const QImage drawnWindow = m_fx->grab();
    if (drawnWindow.isNull())
        return {QStringLiteral("the window could not be drawn")};
    QStringList faults;
    for (const auto& text : texts) {
        const qreal opacity = ViewFixture::drawnOpacity(text.first);
        if (!fadedToo && opacity < 0.99)
            continue;
        // The text's own pixels left out: first those of its colour, then of its colour as
        // drawn over what was found behind it (a faded text).
        const QColor colour = text.first->property("color").value<QColor>();
        const QColor firstFound = dominantColour(drawnWindow, text.second, colour);
        const QColor background
            = dominantColour(drawnWindow, text.second, blend(colour, opacity, firstFound));
        const QColor drawn = blend(colour, opacity, background);
        const qreal ratio = contrastRatio(drawn, background);
        if (ratio < kMinContrast) {
            const QString name = text.first->objectName().isEmpty()
                ? QString::fromLatin1(text.first->parentItem()->metaObject()->className())
                    + QStringLiteral("/")
                : text.first->objectName();
            faults << QStringLiteral("%1 \"%2\": %3 on %4 is %5:1")
                          .arg(name, text.first->property("text").toString().left(30),
                              drawn.name(), background.name())
                          .arg(ratio, 0, 'f', 2);
        }
    }
    return faults;
}

void tst_ScreenLayout::showIn(const QSize& window)
{
    m_fx->view()->resize(window);
    m_fx->root()->setSize(window);
    QQuickItem* screen = loadedScreen();
    if (!screen)
        screen = m_fx->item(QStringLiteral("screen"));
    if (screen) {
        const QRectF page = pageIn(window);
        screen->setPosition(page.topLeft());
        screen->setSize(page.size());
    }
    // Rows and columns place their items when the window next draws.
    QSignalSpy frames(m_fx->view(), &QQuickWindow::frameSwapped);
    m_fx->view()->update();
    QVERIFY(frames.wait());
}

QQuickItem* tst_ScreenLayout::openScreen(const QString& screen, const QString& opens,
    const QString& ready, const QString& then, const QString& shownName, bool isNeverRead)
{
    if (!m_fx->root()) {
        m_fx->setDevicePixelRatio(kSmallestScale);
        if (!ScreenTest::startWithoutDevice(*m_fx))
            return nullptr;
        // A screen's page of the stack over the program root's gradient, which the screens
        // without a background of their own show.
        if (!m_fx->loadSource("import QtQuick 2.10\nimport QtQuick.Controls 2.3\n"
                              "Rectangle {\n"
                              "    gradient: Gradient {\n"
                              "        GradientStop { position: 0.0; color: \"#26536b\" }\n"
                              "        GradientStop { position: 1.0; color: \"#223e4c\" }\n"
                              "    }\n"
                              "    Loader { objectName: \"screenLoader\" }\n}\n",
                kWindows[0])) {
            qWarning("%s", qPrintable(m_fx->errors().join('\n')));
            return nullptr;
        }
    }
    m_fx->model()->updateDeviceName(ScreenTest::deviceNameOfType(1));
    fillOutputs(m_fx->model());
    // Made anew for each row, with nothing open over it.
    QObject* screenLoader = m_fx->object(QStringLiteral("screenLoader"));
    screenLoader->setProperty("source", QUrl());
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (isNeverRead)
        m_fx->setModelConnected(false);
    screenLoader->setProperty("source", QUrl(QStringLiteral("qrc:/") + screen));
    QQuickItem* shown = loadedScreen();
    if (!shown) {
        qWarning("%s did not load", qPrintable(screen));
        return nullptr;
    }
    showIn(kWindows[0]);
    if (opens.isEmpty())
        return shown;
    m_fx->eval(opens, shown);
    if (ready.isEmpty())
        return shown;
    QObject* loader = m_fx->object(ready);
    const auto panel = [loader] {
        return loader ? qobject_cast<QQuickItem*>(loader->property("item").value<QObject*>())
                      : nullptr;
    };
    // The panels read their value lists, slowly under the sanitizers.
    const bool isLoaded = QTest::qWaitFor(
        [&] {
            const QQuickItem* content = panel();
            return content && loader->property("status").toInt() == 1 // Loader.Ready
                && content->property("listsReady") != false
                && content->property("thresholdListReady") != false
                && content->property("ratioListReady") != false
                && content->parentItem()->parentItem()->opacity() == 1.0;
        },
        240000);
    if (!isLoaded)
        return nullptr;
    shown = panel();
    if (then.isEmpty())
        return shown;
    m_fx->eval(then, shown);
    QQuickItem* page = nullptr;
    // The speaker chooser reads the speaker data itself, slowly under the sanitizers.
    const bool isShown = QTest::qWaitFor(
        [&] {
            page = ScreenTest::child(shown, shownName);
            const QQuickItem* carousel
                = page ? ScreenTest::child(page, QStringLiteral("carousel")) : nullptr;
            if (!page || page->opacity() != 1.0)
                return false;
            // In its place: the stack's push slides it in.
            const QQuickItem* stack = ScreenTest::child(shown, QStringLiteral("speakerStack"));
            if (stack && stack->property("busy").toBool())
                return false;
            if (!carousel)
                return true;
            // Filled, and turned to the current cabinet.
            const auto* current = carousel->property("currentItem").value<QQuickItem*>();
            return carousel->property("count").toInt() > 0 && current
                && qAbs(current->mapToItem(carousel, QPointF(current->width() / 2, 0)).x()
                       - carousel->width() / 2)
                < 1;
        },
        120000);
    return isShown ? page : nullptr;
}

void tst_ScreenLayout::verifyCentredOn(
    const QString& header, const QString& column, const QString& where)
{
    QQuickItem* top = m_fx->item(header);
    QQuickItem* below = m_fx->item(column);
    QVERIFY2(top && below, qPrintable(header + " / " + column));
    const qreal offset = sceneRect(top).center().x() - sceneRect(below).center().x();
    QVERIFY2(qAbs(offset) <= 2.0,
        qPrintable(QStringLiteral("%1 is %2 px beside %3 at %4").arg(header).arg(offset).arg(column, where)));
}

void tst_ScreenLayout::verifyThumbnailShape(const QString& name, const QString& where)
{
    QQuickItem* thumbnail = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((thumbnail = m_fx->item(name)) != nullptr, 20000);
    QVERIFY(thumbnail->height() > 0);
    const qreal aspect = thumbnail->width() / thumbnail->height();
    QVERIFY2(qAbs(aspect / kThumbnailAspect - 1) <= 0.05,
        qPrintable(QStringLiteral("%1 is %2 x %3 at %4")
                       .arg(name)
                       .arg(thumbnail->width())
                       .arg(thumbnail->height())
                       .arg(where)));
}

void tst_ScreenLayout::verifyKeysApart(const QString& where)
{
    QStringList names{QStringLiteral("pinKeyBack"), QStringLiteral("pinKeyEnter")};
    for (int digit = 0; digit < 10; ++digit)
        names << QStringLiteral("pinKey%1").arg(digit);
    QList<QRectF> rings;
    for (const QString& name : names) {
        const QQuickItem* key = m_fx->item(name);
        QVERIFY2(key && key->isVisible(), qPrintable(name + " is not shown at " + where));
        rings << sceneRect(key);
    }
    for (int a = 0; a < rings.size(); ++a) {
        for (int b = a + 1; b < rings.size(); ++b) {
            const qreal radiusA = qMin(rings.at(a).width(), rings.at(a).height()) / 2;
            const qreal radiusB = qMin(rings.at(b).width(), rings.at(b).height()) / 2;
            const qreal gap
                = QLineF(rings.at(a).center(), rings.at(b).center()).length() - radiusA - radiusB;
            QVERIFY2(gap >= kMinKeyGapShare * 2 * qMin(radiusA, radiusB),
                qPrintable(QStringLiteral("%1 and %2 (%3 and %4 px across) are %5 px apart at %6")
                               .arg(names.at(a), names.at(b))
                               .arg(2 * radiusA)
                               .arg(2 * radiusB)
                               .arg(gap)
                               .arg(where)));
        }
    }
}

void tst_ScreenLayout::screenHoldsAtEveryWindowSize_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("opens");
    QTest::addColumn<QString>("ready");
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QStringList>("mayOverlap");
    // Shown first with the device gone before any of its values was read.
    QTest::addColumn<bool>("isNeverRead");

    const QString inputs = QStringLiteral("Views/ApplicationView/InputPatchScreen.qml");
    const QString outputs = QStringLiteral("Views/ApplicationView/OutputScreen.qml");
    QTest::newRow("main") << QStringLiteral("Views/ApplicationView/MainScreen.qml") << QString()
                          << QString() << QString() << QString() << QStringList() << false;
    QTest::newRow("inputs and patching")
        << inputs << QString() << QString() << QString() << QString() << QStringList() << false;
    QTest::newRow("outputs") << outputs << QString() << QString() << QString() << QString()
                             << QStringList() << false;
    // Panels over a screen: the screen's own parts lie under them.
    QTest::newRow("speaker panel") << outputs << QStringLiteral("editSpeaker(0)")
                                   << QStringLiteral("speakerPanelLoader") << QString()
                                   << QString() << QStringList{QStringLiteral("speakerPanel")} << false;
    QTest::newRow("speaker chooser")
        << outputs << QStringLiteral("editSpeaker(0)") << QStringLiteral("speakerPanelLoader")
        << QStringLiteral("openChooser()") << QStringLiteral("speakerChooser")
        << QStringList{QStringLiteral("speakerPanel")} << false;
    QTest::newRow("compressor editor")
        << outputs << QStringLiteral("editCompressor(0)") << QStringLiteral("compressorPanelLoader")
        << QString() << QString() << QStringList{QStringLiteral("compressorPanel")} << false;
    // Nothing read yet: the rows stand blank and faded, under the words that say why.
    QTest::newRow("inputs and patching, never read")
        << inputs << QString() << QString() << QString() << QString() << QStringList() << true;
    QTest::newRow("outputs, never read") << outputs << QString() << QString() << QString()
                                         << QString() << QStringList() << true;
    QTest::newRow("EQ editor, never read")
        << inputs << QStringLiteral("openEq(0)") << QStringLiteral("eqPanelLoader") << QString()
        << QString() << QStringList{QStringLiteral("eqPanel")} << true;
    QTest::newRow("EQ editor") << inputs << QStringLiteral("openEq(0)")
                               << QStringLiteral("eqPanelLoader") << QString() << QString()
                               << QStringList{QStringLiteral("eqPanel")} << false;
    QTest::newRow("settings") << QStringLiteral("Views/SettingsView.qml") << QString() << QString()
                              << QString() << QString() << QStringList() << false;
    // The PIN pads with a digit typed: every key and "Clear" shown.
    QTest::newRow("PIN") << QStringLiteral("Views/PinView.qml")
                         << QStringLiteral("pinPad.pin = \"5\"") << QString() << QString()
                         << QString() << QStringList() << false;
    QTest::newRow("firmware") << QStringLiteral("FirmwareUpdate/FirmwareUpdate.qml") << QString()
                              << QString() << QString() << QString() << QStringList() << false;
    QTest::newRow("recovery PIN") << QStringLiteral("Views/ApplicationView/RecoveryPinView.qml")
                                  << QStringLiteral("pinPad.pin = \"5\"") << QString() << QString()
                                  << QString() << QStringList() << false;
    // The covers over the screens, each with its own text.
    QTest::newRow("loading cover")
        << QStringLiteral("Views/ApplicationView/FullSizeTextView.qml")
        << QStringLiteral("text = \"Loading, please wait\"") << QString() << QString()
        << QString() << QStringList() << false;
    QTest::newRow("firmware request cover")
        << QStringLiteral("Views/ApplicationView/FirmwareRequestView.qml") << QString()
        << QString() << QString() << QString() << QStringList() << false;
    QTest::newRow("firmware upload cover")
        << QStringLiteral("Views/ApplicationView/FirmwareUploadingView.qml") << QString()
        << QString() << QString() << QString() << QStringList() << false;
    QTest::newRow("locked on boot cover")
        << QStringLiteral("Views/ApplicationView/FatalView.qml") << QString() << QString()
        << QString() << QString() << QStringList() << false;
    // Each picture of the tutorial, with the buttons it shows.
    for (int step = 0; step < 6; ++step) {
        QTest::newRow(qPrintable(QStringLiteral("tutorial step %1").arg(step)))
            << QStringLiteral("QuilDemo.qml") << QStringLiteral("tutorialIndex = %1").arg(step)
            << QString() << QString() << QString() << QStringList() << false;
    }
}

void tst_ScreenLayout::screenHoldsAtEveryWindowSize()
{
    QFETCH(QString, screen);
    QFETCH(QString, opens);
    QFETCH(QString, ready);
    QFETCH(QString, then);
    QFETCH(QString, shownName);
    QFETCH(QStringList, mayOverlap);
    QFETCH(bool, isNeverRead);
    mayOverlap << kMayAlwaysOverlap;

    QQuickItem* shown = openScreen(screen, opens, ready, then, shownName, isNeverRead);
    QVERIFY(shown);
    const bool isInputs = screen.contains(QLatin1String("InputPatch")) && opens.isEmpty();
    const bool isOutputs = screen.contains(QLatin1String("OutputScreen")) && opens.isEmpty();
    const bool hasPinPad = screen.contains(QLatin1String("PinView"));

    // Connected, then with the device gone: the titles say "(Offline)" and the values stay.
    for (const bool isOffline : {false, true}) {
        if (isNeverRead && !isOffline)
            continue;
        if (isOffline)
            m_fx->setModelConnected(false);
        for (const QSize& window : kWindows) {
            showIn(window);
            const QString where = sizeName(window) + (isOffline ? ", offline" : "");
            const bool measuresContrast
                = std::find(std::begin(kContrastWindows), std::end(kContrastWindows), window)
                != std::end(kContrastWindows);
            forEachScrollPage(shown, [&](const QString& scrolled) {
                const QString here = scrolled.isEmpty() ? where : where + ", " + scrolled;
                const QStringList faults = m_fx->layoutFaults(shown, mayOverlap);
                QVERIFY2(faults.isEmpty(), qPrintable(here + ":\n" + faults.join('\n')));
                if (measuresContrast) {
                    const QStringList unreadable = contrastFaults(shown, window, !isOffline);
                    QVERIFY2(
                        unreadable.isEmpty(), qPrintable(here + ":\n" + unreadable.join('\n')));
                }
            });
            if (QTest::currentTestFailed())
                return;
            if (isInputs) {
                for (int channel = 0; channel < 2; ++channel) {
                    verifyCentredOn(QStringLiteral("channelHeader%1").arg(channel),
                        QStringLiteral("patchBullet%1_0").arg(channel), where);
                    verifyThumbnailShape(QStringLiteral("eqThumbnail%1").arg(channel), where);
                }
            }
            if (isOutputs) {
                for (int output = 0; output < 3; ++output) {
                    verifyCentredOn(QStringLiteral("linkCheck%1").arg(output),
                        QStringLiteral("outputName%1").arg(output), where);
                    verifyThumbnailShape(
                        QStringLiteral("compressorThumbnail%1").arg(output), where);
                }
            }
            if (hasPinPad)
                verifyKeysApart(where);
            if (QTest::currentTestFailed())
                return;
            m_fx->saveScreenshot(QString(QTest::currentDataTag()).replace(' ', '-') + "-"
                + QStringLiteral("%1x%2").arg(window.width()).arg(window.height())
                + (isOffline ? "-offline" : ""));
        }
    }
}

// Whatever the threshold and the ratio, the handles leave every axis label readable.
void tst_ScreenLayout::compressorLabelsStayClearOfTheHandles()
{
    QQuickItem* editor = openScreen(QStringLiteral("Views/ApplicationView/OutputScreen.qml"),
        QStringLiteral("editCompressor(0)"), QStringLiteral("compressorPanelLoader"));
    QVERIFY(editor);
    ZrqOutputItem* output = m_fx->model()->getOutput(0);
    QQuickItem* graph = ScreenTest::child(editor, QStringLiteral("compressorGraph"));
    QVERIFY(graph);
    QList<QQuickItem*> handles;
    for (const char* name : {"thresholdHandle", "ratioHandle"})
        handles << ScreenTest::child(graph, QLatin1String(name));
    QVERIFY(handles[0] && handles[1]);
    // The handles meet at 0 dB with no compression: they may lie on each other.
    const QStringList mayOverlap = QStringList{QStringLiteral("compressorPanel"),
                                       QStringLiteral("ratioHandle")}
        + kMayAlwaysOverlap;

    for (const int threshold : kThresholdRows) {
        for (const int ratio : kRatioRows) {
            output->updateCompressionThreshold(uchar(threshold));
            output->updateCompressionRatio(uchar(ratio));
            const QString handleText = handles[0]->property("label").toString();
            for (const QSize& window : kWindows) {
                showIn(window);
                const QString where = QStringLiteral("%1, threshold %2, ratio row %3")
                                          .arg(sizeName(window), handleText)
                                          .arg(ratio);
                const QStringList faults = m_fx->layoutFaults(editor, mayOverlap);
                QVERIFY2(faults.isEmpty(), qPrintable(where + ":\n" + faults.join('\n')));
                for (int step = 0; step <= 6; ++step) {
                    for (const char* axis : {"xLabel", "yLabel"}) {
                        const QQuickItem* label
                            = ScreenTest::child(graph, QLatin1String(axis) + QString::number(step));
                        QVERIFY(label);
                        for (const QQuickItem* handle : qAsConst(handles)) {
                            const QRectF common
                                = sceneRect(label).intersected(sceneRect(handle));
                            QVERIFY2(common.isEmpty(),
                                qPrintable(QStringLiteral("%1: %2 \"%3\" under %4")
                                               .arg(where, label->objectName(),
                                                   label->property("text").toString(),
                                                   handle->objectName())));
                        }
                    }
                }
                if (window == kWindows[0])
                    m_fx->saveScreenshot(QStringLiteral("%1-%2-512x384").arg(threshold).arg(ratio),
                        editor);
            }
        }
    }
}

void tst_ScreenLayout::smallLabelsStandOutFromWhatLiesBehind_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("opens");
    QTest::addColumn<QString>("ready");
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("shownName");
    // Object names (or their beginnings) of the texts, each found at least once.
    QTest::addColumn<QStringList>("labels");

    const QString outputs = QStringLiteral("Views/ApplicationView/OutputScreen.qml");
    QTest::newRow("the speaker chooser's family buttons and cabinet badges")
        << outputs << QStringLiteral("editSpeaker(0)") << QStringLiteral("speakerPanelLoader")
        << QStringLiteral("openChooser()") << QStringLiteral("speakerChooser")
        << QStringList{QStringLiteral("familyLabel_all"), QStringLiteral("familyLabel_"),
               QStringLiteral("cabinetBadgeText")};
    QTest::newRow("the EQ editor's axes over the crossover regions")
        << QStringLiteral("Views/ApplicationView/InputPatchScreen.qml")
        << QStringLiteral("openEq(0)") << QStringLiteral("eqPanelLoader") << QString()
        << QString() << QStringList{QStringLiteral("axisLabelText")};
}

// At the smallest window, as drawn: each small label of the chooser and the EQ plot at least the
// views' smallest text, and 4.5 times as light (or dark) as what its glyphs stand on.
void tst_ScreenLayout::smallLabelsStandOutFromWhatLiesBehind()
{
    QFETCH(QString, screen);
    QFETCH(QString, opens);
    QFETCH(QString, ready);
    QFETCH(QString, then);
    QFETCH(QString, shownName);
    QFETCH(QStringList, labels);

    QQuickItem* shown = openScreen(screen, opens, ready, then, shownName);
    QVERIFY(shown);
    // The crossover regions are drawn once the plot has laid them out.
    if (QQuickItem* crossOver = m_fx->item(QStringLiteral("crossOver_main")))
        QTRY_VERIFY(crossOver->isVisible());
    const QImage drawn = m_fx->grab();
    QVERIFY(!drawn.isNull());
    QCOMPARE(drawn.size(), kWindows[0]);

    QList<QQuickItem*> pending {shown};
    QHash<QString, int> found;
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeFirst();
        pending << item->childItems();
        if (!item->inherits("QQuickText") || !item->isVisible())
            continue;
        QString kind;
        for (const QString& label : labels) {
            if (kind.isEmpty() && item->objectName().startsWith(label))
                kind = label;
        }
        if (kind.isEmpty())
            continue;
        ++found[kind];
        const QString what = QStringLiteral("%1 \"%2\"")
                                 .arg(item->objectName(), item->property("text").toString());
        const qreal size = ViewFixture::drawnPixelSize(item);
        QVERIFY2(size >= m_fx->minTextPixels() - 0.25,
            qPrintable(QStringLiteral("%1 is drawn at %2 px").arg(what).arg(size)));
        const QRect area = sceneRect(item).toAlignedRect();
        const QColor text = item->property("color").value<QColor>();
        const QColor behind = dominantColour(drawn, area);
        const qreal ratio = contrastRatio(text, behind);
        QVERIFY2(ratio >= kMinContrast,
            qPrintable(QStringLiteral("%1: %2 on %3 is %4:1")
                           .arg(what, text.name(), behind.name())
                           .arg(ratio, 0, 'f', 2)));
    }
    for (const QString& label : labels)
        QVERIFY2(found.value(label) > 0, qPrintable(label));
    m_fx->saveScreenshot(QString(QTest::currentDataTag()).left(24).replace(' ', '-'));
}

void tst_ScreenLayout::noticeStaysClearOfWhatItIsAbout_data()
{
    QTest::addColumn<int>("screenIndex"); // of the application view's list
    // "hardware mode", "locked", "offline", "reading", "uploading"
    QTest::addColumn<QString>("deviceState");
    QTest::addColumn<QString>("control"); // pressed, or what the notice is about
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("isAtTop");
    // What else the notice must leave free: a click on a notice only hides it.
    QTest::addColumn<QString>("alsoClear");

    // A control in the lower half: the notice stands at the top, clear of the screen's back
    // button and title.
    QTest::newRow("hardware mode, an EQ switch at the bottom of the inputs")
        << 0 << "hardware mode" << "eqThumbnailSwitchArea" << "hwModePopup" << true
        << "inputBackButton,inputTitleSuffix";
    QTest::newRow("offline, a gain slider low on the outputs")
        << 2 << "offline" << "gainSlider0" << "offlinePopup" << true
        << "outputBackButton,outputTitleSuffix";
    // Connected again, the gains not read yet: the notice that says so.
    QTest::newRow("reading, a gain slider low on the outputs")
        << 2 << "reading" << "gainSlider0" << "readingPopup" << true
        << "outputBackButton,outputTitleSuffix";
    // A control in the upper half: the notice stays at the bottom.
    QTest::newRow("locked, the digital source at the top of the inputs")
        << 0 << "locked" << "digitalSourceSwitch" << "lockedPopup" << false
        << "inputBackButton";
    // A close held back during an update: the cover's caption and gauge stay in sight.
    QTest::newRow("a close during an update") << 1 << "uploading"
                                              << "uploadMessage,uploadGauge" << "programNotice"
                                              << false << QString();
}

void tst_ScreenLayout::noticeStaysClearOfWhatItIsAbout()
{
    QFETCH(int, screenIndex);
    QFETCH(QString, deviceState);
    QFETCH(QString, control);
    QFETCH(QString, notice);
    QFETCH(bool, isAtTop);
    QFETCH(QString, alsoClear);

    if (!m_fx->root()) {
        m_fx->setDevicePixelRatio(kSmallestScale);
        m_fx->publish(
            QStringLiteral("firmwareUpdater"), QVariant::fromValue<QObject*>(&m_uploader));
        QVERIFY(ScreenTest::startWithoutDevice(*m_fx));
        QVERIFY(loadRoot(*m_fx, kWindows[0]));
        QTRY_VERIFY(!m_fx->item("splash")->isVisible());
    }
    ZrqModel* model = m_fx->model();
    model->updateDeviceName(ScreenTest::deviceNameOfType(1));
    fillOutputs(model);
    // The last row's cover gone, which would take the clicks.
    QTRY_VERIFY(!m_fx->item("firmwareUploadingView")->isVisible());
    if (deviceState == QLatin1String("offline"))
        m_fx->setModelConnected(false);
    // Gone and back: connected, nothing read since.
    if (deviceState == QLatin1String("reading")) {
        m_fx->setModelConnected(false);
        model->onZrqConnected();
    }
    model->updateSecurityStatus(deviceState == QLatin1String("locked") ? QStringLiteral("locked")
                                                                       : QStringLiteral("unlocked"));
    model->updateIsHwMode(deviceState == QLatin1String("hardware mode"));
    if (deviceState == QLatin1String("uploading"))
        m_uploader.set(QStringLiteral("UploadingMain"), 0.4, QStringLiteral("Uploading firmware"));
    QQuickItem* screens = m_fx->item("screenList");
    screens->setProperty("currentIndex", screenIndex);
    QQuickItem* shown = m_fx->item(notice);
    QVERIFY(shown);
    if (deviceState == QLatin1String("uploading"))
        QTRY_COMPARE(m_fx->item("firmwareUploadingView")->opacity(), 1.0);

    for (const QSize& window : kWindows) {
        showIn(window);
        // The list keeps its current screen at its top as the screens change size.
        const QQuickItem* current
            = m_fx->eval(QStringLiteral("currentItem"), screens).value<QQuickItem*>();
        QVERIFY(current);
        const QString where = sizeName(window);
        QTRY_VERIFY2(isSameRect(sceneRect(current), sceneRect(screens)), qPrintable(where));
        QList<QQuickItem*> about;
        for (const QString& name : control.split(QLatin1Char(',')))
            about << m_fx->item(name);
        QVERIFY(!about.contains(nullptr));
        if (deviceState == QLatin1String("uploading"))
            m_fx->eval(QStringLiteral("showNotice(\"%1\")").arg(QuilCloseGuard::kNotice));
        else {
            QTRY_VERIFY2(takesClicks(about.first(), window), qPrintable(where));
            m_fx->click(about.first());
        }
        if (!alsoClear.isEmpty()) {
            for (const QString& name : alsoClear.split(QLatin1Char(',')))
                about << m_fx->item(name);
            QVERIFY(!about.contains(nullptr));
        }
        // Shown, and done jumping (the jump is a transform: the item's own place without it).
        QTRY_COMPARE(shown->opacity(), 0.8);
        QTRY_VERIFY(qAbs(sceneRect(shown).top()
                        - shown->parentItem()->mapToScene(shown->position()).y())
            < 0.01);
        const QRectF page = pageIn(window);
        const qreal middle = page.center().y();
        QVERIFY2((sceneRect(shown).bottom() < middle) == isAtTop, qPrintable(where));
        for (const QQuickItem* each : qAsConst(about)) {
            QVERIFY2(!sceneRect(shown).intersects(sceneRect(each)),
                qPrintable(QStringLiteral("%1: %2 under the notice").arg(where, each->objectName())));
        }
        // The page stack lies under the program's notices; the hidden developer-mode button
        // is a transparent corner of the main screen.
        const QStringList faults = m_fx->layoutFaults(m_fx->root(),
            QStringList{QStringLiteral("stackView"), QStringLiteral("devModeButton")}
                + kMayAlwaysOverlap);
        QVERIFY2(faults.isEmpty(), qPrintable(where + ":\n" + faults.join('\n')));
        // The notice (drawn at 0.8) and every other text of the window readable, the values
        // faded as not current (a lost device's, those not read again yet) aside.
        if (std::find(std::begin(kContrastWindows), std::end(kContrastWindows), window)
            != std::end(kContrastWindows)) {
            const bool isCurrent = deviceState != QLatin1String("offline")
                && deviceState != QLatin1String("reading");
            const QStringList unreadable = contrastFaults(shown, window, true)
                + contrastFaults(m_fx->root(), window, isCurrent);
            QVERIFY2(unreadable.isEmpty(), qPrintable(where + ":\n" + unreadable.join('\n')));
        }
        m_fx->saveScreenshot(QString(QTest::currentDataTag()).left(20).replace(' ', '-') + "-"
            + QStringLiteral("%1x%2").arg(window.width()).arg(window.height()));
        m_fx->eval(QStringLiteral("hide()"), shown);
        QTRY_VERIFY(!shown->isVisible());
    }
}

// The link choice of the inputs screen in a 640 x 480 window: its page is 640 x 427, the
// strips above and below are dimmed with it. The screen is made outside the window and put in it
// afterwards, as the program's list of screens does.
void tst_ScreenLayout::overlayDimsTheWholeWindow()
{
    QVERIFY(ScreenTest::startWithoutDevice(*m_fx));
    const QSize window(640, 480);
    QVERIFY2(m_fx->loadSource("import QtQuick 2.10\nimport QtQml.Models 2.2\n"
                              "import \"Views/ApplicationView\"\n"
                              "Item {\n    ObjectModel {\n"
                              "        InputPatchScreen { objectName: \"screen\" }\n    }\n}\n",
                 window),
        qPrintable(m_fx->errors().join('\n')));
    m_fx->item("screen")->setParentItem(m_fx->root());
    showIn(window);
    m_fx->item("linkageChoice")->setProperty("isOpen", true);
    QQuickItem* top = m_fx->item("windowDimTop");
    QQuickItem* bottom = m_fx->item("windowDimBottom");
    QVERIFY(top && bottom);
    const QRectF page = pageIn(window);
    QTRY_COMPARE(sceneRect(top), QRectF(0, 0, window.width(), page.top()));
    QTRY_COMPARE(sceneRect(bottom), QRectF(0, page.bottom(), window.width(), window.height() - page.bottom()));
    QVERIFY(top->isVisible());

    // Drawn over the window, in the overlay's own dimming colour.
    QCOMPARE(top->window(), static_cast<QQuickWindow*>(m_fx->view()));
    QVERIFY(top->opacity() > 0.99 && top->parentItem() && top->parentItem()->isVisible());
    QCOMPARE(top->property("color").value<QColor>(), QColor("#CC223e4c"));

    m_fx->item("linkageChoice")->setProperty("isOpen", false);
    QTRY_VERIFY(!top->isVisible());
}

QTEST_MAIN(tst_ScreenLayout)
#include "tst_screenlayout.moc"

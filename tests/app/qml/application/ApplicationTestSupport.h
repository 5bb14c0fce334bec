#pragma once

#include "RVEQBand.h"
#include "RVEq.h"
#include "ViewFixture.h"
#include "ZrqManager.h"
#include "ZrqModel.h"
#include "ZrqPreProcItem.h"

#include <QAbstractState>
#include <QObject>
#include <QQuickItem>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QtTest>

// Stands in for the firmware uploader: the views read only these properties (the firmware page
// its log text as well).
class StubUploader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString state MEMBER m_state NOTIFY stateChanged)
    Q_PROPERTY(double progress MEMBER m_progress NOTIFY progressChanged)
    Q_PROPERTY(QString displayMessage MEMBER m_displayMessage NOTIFY displayMessageChanged)
    Q_PROPERTY(QString debugMessage MEMBER m_debugMessage CONSTANT)

public:
    void set(const QString& state, double progress = 0, const QString& message = QString())
    {
        m_state = state;
        m_progress = progress;
        m_displayMessage = message;
        emit stateChanged();
        emit progressChanged();
        emit displayMessageChanged();
    }

signals:
    void stateChanged();
    void progressChanged();
    void displayMessageChanged();

private:
    QString m_state = QStringLiteral("Idle");
    double m_progress = 0;
    QString m_displayMessage;
    QString m_debugMessage;
};

// Loads the program's root into the fixture and waits for its first page, the application
// view (objectName "main"); null when it did not come.
inline QQuickItem* loadRoot(ViewFixture& fx, const QSize& size = QSize(480, 320))
{
    if (!fx.load(QStringLiteral("qrc:/QuilMain.qml"), size)) {
        qWarning("%s", qPrintable(fx.errors().join(QLatin1Char('\n'))));
        return nullptr;
    }
    if (!QTest::qWaitFor([&fx] { return fx.item(QStringLiteral("main")) != nullptr; }))
        qWarning("the application view was not pushed");
    return fx.item(QStringLiteral("main"));
}

// The program's list of screens set at once to a screen (0 the inputs, 1 the main screen, 2
// the outputs) and held there as the program holds it (the main screen's toolbar, the screens'
// back buttons), and come to rest there; false when it did not come.
inline bool turnScreens(ViewFixture& fx, int screenIndex)
{
    QQuickItem* screens = fx.item(QStringLiteral("screenList"));
    if (!screens)
        return false;
    // Set, not turned: the list's move between screens is no part of what the tests look at.
    screens->setProperty("currentIndex", screenIndex);
    screens->setProperty("interactive", screenIndex == 1);
    auto* screen = fx.eval(QStringLiteral("currentItem"), screens).value<QQuickItem*>();
    return screen && QTest::qWaitFor([screens, screen] {
        return !screens->property("moving").toBool()
            && qAbs(screen->mapToScene(QPointF()).y() - screens->mapToScene(QPointF()).y()) < 0.5;
    });
}

// The program's root in a window of that size, its list of screens turned to one of the working
// screens (turnScreens); the screen, or null when it did not come.
inline QQuickItem* showWorkingScreen(ViewFixture& fx, int screenIndex, const QSize& size)
{
    if (!loadRoot(fx, size))
        return nullptr;
    QQuickItem* splash = fx.item(QStringLiteral("splash"));
    if (!splash || !QTest::qWaitFor([splash] { return !splash->isVisible(); })
        || !turnScreens(fx, screenIndex))
        return nullptr;
    return fx.eval(QStringLiteral("currentItem"), fx.item(QStringLiteral("screenList")))
        .value<QQuickItem*>();
}

// The first channel's EQ editor, every band in use and none selected, opened over the inputs
// screen in a window of that size (showWorkingScreen); its band list, or null when it did not
// come within timeoutMs.
inline QQuickItem* showEqWithEveryBand(ViewFixture& fx, const QSize& size, int timeoutMs)
{
    RVEq* eq = fx.model()->getPreProc(0)->eq();
    for (int band = 0; band < eq->maxBandCount(); ++band)
        eq->addBand(uchar(20 + 10 * band), 36, 17, true, RVEQBand::BandType1);
    eq->clearSelected();
    QQuickItem* screen = showWorkingScreen(fx, 0, size);
    if (!screen)
        return nullptr;
    fx.eval(QStringLiteral("openEq(0)"), screen);
    QObject* loader = fx.object(QStringLiteral("eqPanelLoader"));
    if (!loader
        || !QTest::qWaitFor(
            [loader] { return loader->property("isItemReady").toBool(); }, timeoutMs))
        return nullptr;
    return fx.item(QStringLiteral("eqBandList"));
}

// Base of the tests on the application view: the root over a device side whose bridge is not
// plugged in, so that the state text is the test's to set, and a stub firmware uploader.
class ApplicationViewTestBase : public ViewTestBase
{
    Q_OBJECT

protected slots:
    void init()
    {
        ViewTestBase::init();
        m_uploader.reset(new StubUploader);
        m_fx->publish(
            QStringLiteral("firmwareUpdater"), QVariant::fromValue<QObject*>(m_uploader.get()));
    }

    void cleanup()
    {
        ViewTestBase::cleanup();
        m_uploader.reset();
        m_main = nullptr;
    }

protected:
    void loadWithoutDevice()
    {
        m_fx->startDevice(false);
        QVERIFY(m_fx->waitForState(QStringLiteral("WaitingZrq")));
        m_main = loadRoot(*m_fx);
        QVERIFY(m_main);
        QTRY_VERIFY(!m_fx->item(QStringLiteral("splash"))->isVisible());
    }

    QQuickItem* item(const QString& objectName) const
    {
        QQuickItem* found = m_fx->item(objectName);
        if (!found)
            qWarning("no item named %s", qPrintable(objectName));
        return found;
    }

    int depth() const { return m_fx->eval(QStringLiteral("stackView.depth")).toInt(); }

    std::unique_ptr<StubUploader> m_uploader;
    QQuickItem* m_main = nullptr;
};

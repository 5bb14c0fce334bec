#include "ApplicationTestSupport.h"
#include "ViewFixture.h"

#include "ZrqModel.h"
#include "ZrqOutputItem.h"
#include "ZrqPreProcListModel.h"

#include <QQuickItem>
#include <QtTest>

#include <memory>

namespace {

// Panels and pages load their lists and pictures under the sanitizers: slow on a small machine.
constexpr int kLoadTimeoutMs = 120000;
// The deepest level is three strokes from the main screen.
constexpr int kMostStrokesToMain = 3;

} // namespace

// The back keys from every screen, panel and page of the program's root: one stroke goes back
// one level, as the level's back arrow does.
class tst_BackKeys : public ApplicationViewTestBase
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void oneStrokeGoesBackOneLevel_data();
    void oneStrokeGoesBackOneLevel();
    void strokeTakenByATypedFieldStaysThere_data();
    void strokeTakenByATypedFieldStaysThere();
    void typedValueLeavesTheBackKeysToTheScreen();
    void pageDuringAnUploadStays();

private:
    // Where the user is: the pages of the stack above the first one, or the screen of the
    // application view with what is open over it ("output/speaker/chooser").
    QString level() const;
    // Opens the levels of a path one by one, from the main screen.
    void open(const QString& path);
    // Waits until every transition has ended.
    void settle();
    QObject* panelContent(const QString& loaderName) const;

    // The rows of oneStrokeGoesBackOneLevel share one window: after a row, back strokes take it
    // to the main screen, where the next row starts (a fresh window starts there too). A row
    // that fails, or whose window does not reach the main screen, leaves it to be made anew.
    static bool isSharedWindowRow();
    void backToMain();
    void dropSharedWindow();
    std::unique_ptr<ViewFixture> m_sharedFx;
    std::unique_ptr<StubUploader> m_sharedUploader;
    QQuickItem* m_sharedMain = nullptr;
    int m_sharedRowsLeft = 0;
};

bool tst_BackKeys::isSharedWindowRow()
{
    return qstrcmp(QTest::currentTestFunction(), "oneStrokeGoesBackOneLevel") == 0;
}

void tst_BackKeys::init()
{
    ApplicationViewTestBase::init();
    if (!isSharedWindowRow()) {
        dropSharedWindow();
        return;
    }
    if (m_sharedFx) {
        m_fx = std::move(m_sharedFx);
        m_uploader = std::move(m_sharedUploader);
        m_main = m_sharedMain;
    }
}

void tst_BackKeys::cleanup()
{
    const bool rowsLeft = isSharedWindowRow() && --m_sharedRowsLeft > 0;
    if (rowsLeft && m_main && !QTest::currentTestFailed()) {
        backToMain();
        if (!QTest::currentTestFailed()) {
            m_sharedFx = std::move(m_fx);
            m_sharedUploader = std::move(m_uploader);
            m_sharedMain = m_main;
        }
    }
    ApplicationViewTestBase::cleanup();
}

void tst_BackKeys::cleanupTestCase()
{
    dropSharedWindow();
    ApplicationViewTestBase::cleanupTestCase();
}

void tst_BackKeys::backToMain()
{
    for (int stroke = 0; stroke < kMostStrokesToMain && level() != QLatin1String("main");
         ++stroke) {
        if (depth() > 1)
            QTest::ignoreMessage(QtDebugMsg, "back key clicked");
        m_fx->key(Qt::Key_Escape);
        settle();
    }
    QCOMPARE(level(), QStringLiteral("main"));
    QCOMPARE(depth(), 1);
    for (const char* panel : {"compressorPanel", "speakerPanel", "eqPanel"})
        QVERIFY2(!item(QLatin1String(panel))->property("isOpen").toBool(), panel);
    QCOMPARE(m_fx->model()->activeScreen(), QStringLiteral("main"));
    // As a fresh window has it.
    m_fx->model()->setDevModeEnabled(false);
}

void tst_BackKeys::dropSharedWindow()
{
    if (!m_sharedFx)
        return;
    m_sharedFx.reset();
    m_sharedUploader.reset();
    m_sharedMain = nullptr;
    const QStringList warnings = takeQmlWarnings();
    QVERIFY2(warnings.isEmpty(),
        qPrintable(QStringLiteral("QML warnings:\n") + warnings.join(QLatin1Char('\n'))));
}

QObject* tst_BackKeys::panelContent(const QString& loaderName) const
{
    QObject* loader = m_fx->object(loaderName);
    return loader ? loader->property("item").value<QObject*>() : nullptr;
}

QString tst_BackKeys::level() const
{
    QStringList path;
    const int depth = this->depth();
    if (depth > 1) {
        for (int i = 1; i < depth; ++i)
            path << m_fx->eval(QStringLiteral("stackView.get(%1).objectName").arg(i)).toString();
        return path.join('/');
    }
    const int screen = item("screenList")->property("currentIndex").toInt();
    if (screen == 1)
        return QStringLiteral("main");
    if (screen == 0) {
        path << QStringLiteral("input");
        if (item("eqPanel")->property("isOpen").toBool())
            path << QStringLiteral("eq");
        if (item("linkageChoice")->property("isOpen").toBool())
            path << QStringLiteral("linkage");
        return path.join('/');
    }
    path << QStringLiteral("output");
    if (item("compressorPanel")->property("isOpen").toBool())
        path << QStringLiteral("compressor");
    if (item("speakerPanel")->property("isOpen").toBool()) {
        path << QStringLiteral("speaker");
        QObject* panel = panelContent(QStringLiteral("speakerPanelLoader"));
        if (panel && panel->property("isChooserShown").toBool())
            path << QStringLiteral("chooser");
    }
    return path.join('/');
}

void tst_BackKeys::settle()
{
    QTRY_VERIFY(!m_fx->eval(QStringLiteral("stackView.busy")).toBool());
    // The list slides to its current screen.
    QQuickItem* screens = item("screenList");
    QTRY_COMPARE(screens->property("contentY").toReal(),
        screens->property("currentIndex").toInt() * screens->height());
    for (const char* panel : {"compressorPanel", "speakerPanel", "eqPanel"}) {
        QQuickItem* each = item(QLatin1String(panel));
        const qreal target = each->property("isOpen").toBool() ? 1.0 : 0.0;
        QTRY_COMPARE(each->opacity(), target);
    }
    if (QObject* panel = panelContent(QStringLiteral("speakerPanelLoader"))) {
        QTRY_VERIFY(!m_fx->eval(QStringLiteral("stack.busy"), panel).toBool());
    }
}

void tst_BackKeys::open(const QString& path)
{
    const QStringList steps = path.split('/');
    for (const QString& step : steps) {
        if (step == QLatin1String("output")) {
            m_fx->click(item("outputSettingsButton"));
        } else if (step == QLatin1String("input")) {
            m_fx->click(item("patchButton"));
        } else if (step == QLatin1String("compressor") || step == QLatin1String("speaker")) {
            const bool isCompressor = step == QLatin1String("compressor");
            m_fx->eval(isCompressor ? QStringLiteral("editCompressor(0)")
                                    : QStringLiteral("editSpeaker(0)"),
                item("outputScreen"));
            const QString loader = isCompressor ? QStringLiteral("compressorPanelLoader")
                                                : QStringLiteral("speakerPanelLoader");
            QTRY_VERIFY_WITH_TIMEOUT(panelContent(loader) != nullptr, kLoadTimeoutMs);
        } else if (step == QLatin1String("chooser")) {
            QObject* panel = panelContent(QStringLiteral("speakerPanelLoader"));
            QVERIFY(panel);
            m_fx->eval(QStringLiteral("openChooser()"), panel);
        } else if (step == QLatin1String("eq")) {
            m_fx->eval(QStringLiteral("openEq(0)"), item("inputPatchScreen"));
            QTRY_VERIFY_WITH_TIMEOUT(
                panelContent(QStringLiteral("eqPanelLoader")) != nullptr, kLoadTimeoutMs);
        } else if (step == QLatin1String("linkage")) {
            // Two different EQs asked to link, which waits for the EQs to be read: the model
            // believes a device is there, its values read, for the click only.
            qobject_cast<ZrqPreProcListModel*>(m_fx->model()->preProcList())
                ->addBand(0, 60, 42, 20);
            m_fx->setModelConnected(true);
            m_fx->click(item("eqLinkButton"));
            m_fx->setModelConnected(false);
        } else if (step == QLatin1String("settingsView")) {
            m_fx->click(item("settingsButton"));
        } else if (step == QLatin1String("pinView")) {
            m_fx->click(item("securityRowButton"));
        } else if (step == QLatin1String("testCommunicationView")
            || step == QLatin1String("firmwareView")) {
            // Developer pages.
            m_fx->model()->setDevModeEnabled(true);
            const QString row = step == QLatin1String("firmwareView")
                ? QStringLiteral("firmwareRow")
                : QStringLiteral("testRow");
            QTRY_COMPARE(item(row)->opacity(), 1.0);
            m_fx->click(item(row + QStringLiteral("Button")));
        } else if (step == QLatin1String("configureTestView")) {
            m_fx->eval(QStringLiteral("configure()"), item("testCommunicationView"));
        } else {
            QFAIL(qPrintable("no way to open " + step));
        }
        settle();
    }
    QCOMPARE(level(), path);
}

void tst_BackKeys::oneStrokeGoesBackOneLevel_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("activeScreen");

    const struct
    {
        const char* from;
        const char* to;
        const char* activeScreen;
    } levels[] = {
        {"output", "main", "main"},
        {"input", "main", "main"},
        {"output/compressor", "output", "output"},
        {"output/speaker", "output", "output"},
        {"output/speaker/chooser", "output/speaker", "speakerAndMode"},
        {"input/eq", "input", "input"},
        {"input/linkage", "input", "input"},
        {"settingsView", "main", "main"},
        {"settingsView/pinView", "settingsView", "settings"},
        // The test page's back button writes "main" as it leaves.
        {"settingsView/testCommunicationView", "settingsView", "main"},
        {"settingsView/testCommunicationView/configureTestView",
            "settingsView/testCommunicationView", "test"},
        {"settingsView/firmwareView", "settingsView", "settings"},
    };
    m_sharedRowsLeft = 0;
    for (const auto& each : levels) {
        for (const int key : {int(Qt::Key_Escape), int(Qt::Key_Backspace)}) {
            QTest::addRow("%s, %s", each.from, key == Qt::Key_Escape ? "Escape" : "Backspace")
                << each.from << key << each.to << each.activeScreen;
            ++m_sharedRowsLeft;
        }
    }
}

void tst_BackKeys::oneStrokeGoesBackOneLevel()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    QFETCH(QString, activeScreen);

    if (!m_main)
        loadWithoutDevice();
    open(from);
    if (QTest::currentTestFailed())
        return;

    if (from.startsWith(QLatin1String("settingsView")))
        QTest::ignoreMessage(QtDebugMsg, "back key clicked");
    m_fx->key(key);
    settle();
    QCOMPARE(level(), to);
    QCOMPARE(m_fx->model()->activeScreen(), activeScreen);
    if (from == QLatin1String("input/linkage"))
        QVERIFY(!m_fx->model()->preProcList()->property("isEqLinked").toBool());
}

void tst_BackKeys::strokeTakenByATypedFieldStaysThere_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("textAfter");

    // Escape ends the typing and shows the field's value again; Backspace deletes a digit.
    QTest::newRow("Escape") << int(Qt::Key_Escape) << "-10.0";
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << "-2";
}

void tst_BackKeys::strokeTakenByATypedFieldStaysThere()
{
    QFETCH(int, key);
    QFETCH(QString, textAfter);

    loadWithoutDevice();
    // Edits are the device's: the model believes one is there, its values read.
    m_fx->setModelConnected(true);
    m_fx->model()->getOutput(0)->updateCompressionThreshold(100);
    open(QStringLiteral("output/compressor"));
    QQuickItem* field = item("thresholdField");
    QTRY_VERIFY_WITH_TIMEOUT(field->property("isLoaded").toBool(), kLoadTimeoutMs);
    QQuickItem* text = field->findChild<QQuickItem*>(QStringLiteral("slideFieldText"));
    QVERIFY(text);
    QTRY_COMPARE(text->property("text").toString(), QStringLiteral("-10.0"));
    m_fx->click(field->findChild<QQuickItem*>(QStringLiteral("slideFieldTextArea")));
    QTRY_VERIFY(text->hasActiveFocus());
    for (const char typed : {'-', '2', '0'})
        QTest::keyClick(m_fx->view(), typed);
    QCOMPARE(text->property("text").toString(), QStringLiteral("-20"));

    m_fx->key(key);
    settle();
    QCOMPARE(level(), QStringLiteral("output/compressor"));
    QCOMPARE(text->property("text").toString(), textAfter);

    // Typing over (Return ends what is still typed), the next stroke leaves the editor.
    m_fx->key(Qt::Key_Return);
    QVERIFY(!text->hasActiveFocus());
    m_fx->key(Qt::Key_Escape);
    settle();
    QCOMPARE(level(), QStringLiteral("output"));
}

void tst_BackKeys::typedValueLeavesTheBackKeysToTheScreen()
{
    // Small enough for the gain row to be in the window.
    m_fx->setDevicePixelRatio(0.5);
    loadWithoutDevice();
    m_fx->setModelConnected(true);
    open(QStringLiteral("output"));
    QQuickItem* field = item("gainField0");
    QTRY_VERIFY_WITH_TIMEOUT(field->property("isLoaded").toBool(), kLoadTimeoutMs);
    QQuickItem* text = field->findChild<QQuickItem*>(QStringLiteral("slideFieldText"));
    QVERIFY(text);
    m_fx->click(field->findChild<QQuickItem*>(QStringLiteral("slideFieldTextArea")));
    QTRY_VERIFY(text->hasActiveFocus());
    QTest::keyClick(m_fx->view(), '3');
    m_fx->key(Qt::Key_Return);
    QCOMPARE(int(m_fx->model()->getOutput(0)->gain()), 42);

    m_fx->key(Qt::Key_Escape);
    settle();
    QCOMPARE(level(), QStringLiteral("main"));
}

void tst_BackKeys::pageDuringAnUploadStays()
{
    loadWithoutDevice();
    open(QStringLiteral("settingsView/firmwareView"));
    m_uploader->set(QStringLiteral("UploadingMain"), 0.5);

    // Inert as its back arrow is.
    m_fx->key(Qt::Key_Escape);
    settle();
    QCOMPARE(level(), QStringLiteral("settingsView/firmwareView"));

    m_uploader->set(QStringLiteral("Idle"));
    QTest::ignoreMessage(QtDebugMsg, "back key clicked");
    m_fx->key(Qt::Key_Escape);
    settle();
    QCOMPARE(level(), QStringLiteral("settingsView"));
}

QTEST_MAIN(tst_BackKeys)
#include "tst_backkeys.moc"

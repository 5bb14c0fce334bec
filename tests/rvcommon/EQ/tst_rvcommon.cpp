/*
 * Checks how a module registers its types, how its single instance comes and goes, and what QML
 * sees of it. The registration in initTestCase() comes first, as the later cases look the types up
 * by name or import them in QML. Cases that need QML build a small document with create() and read
 * its properties back. The deletion count and the log file are shared: each case that deletes an
 * instance counts it, and the last case compares that count with the records written.
 */
#include "Corvan.h"
#include "QLoggerManager.h"
#include "RVCommon.h"
#include "RVCommonQmlUtils.h"
#include "RVAppVersion.h"
#include "RVEQBiquadFilter.h"
#include "RVGeometryTypes.h"
#include "RVMultiPartName.h"
#include "RVProxyParamPath.h"
#include "RVRawValue.h"
#include "RVStats.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Filled by recordMessage() while it is installed, which is only during the second registration in
// initTestCase().
QStringList g_messages;

// A plain function, since Qt takes a function pointer as message handler. It passes nothing on, so
// messages do not reach the test output while it is installed.
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& p_message)
{
    g_messages << p_message;
}

// Stored as an int in the test table, so the enumeration needs no metatype of its own.
enum Kind { Enumeration, Flags, ByValue };

const char* const kRegisteredNames[] = {"RVDeviceFamily", "RVDeviceSubfamily", "RVRGBColor",
    "RVValueSet", "RVValueSetF", "RVSecurityType", "RVSecurityMode", "RVNetworkMapDisposition",
    "RVNetworkMapMode", "RVMatchingWay", "RVMatchingOperation", "RVPreferredMatching",
    "RVProxyType", "RVParamFamily", "RVProxyParamName", "RVHandlerType", "RVApplyingType",
    "RVApplyingTypes", "RVProxyParamScope", "RVProxyParamScopes", "RVProxyParamPath",
    "RVRawValue", "RVRawType", "RVTransformer*", "RVMultiPartName", "RVAppVersion",
    "RVEQBandType", "RVEQBiquadCoefs", "RVGPIOType", "RVGPIOOption", "RVGPIOPolarity"};

// An unregistered name gives QMetaType::UnknownType instead of failing, so a single search of the
// list finds any missing name.
QList<int> currentIds()
{
    QList<int> ids;
    for (const char* name : kRegisteredNames)
        ids << QMetaType::type(name);
    return ids;
}

// Puts the imports before the body and creates the object at once. The caller owns the result. It
// is null if the document has an error, and the reason is then printed as a warning.
QObject* create(QQmlEngine& p_engine, const QByteArray& p_body)
{
    QQmlComponent component(&p_engine);
    component.setData("import QtQml 2.15\nimport DUZizev.ui 1.0\n" + p_body, QUrl());
    QObject* object = component.create();
    if (!object)
        qWarning("%s", qPrintable(component.errorString()));
    return object;
}

} // namespace

class TestRVCommon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void instanceLivesUntilClosed();
    void openingTheModuleRegistersCorvanTable();
    void namesAndQualifiedNamesShareOneId_data();
    void namesAndQualifiedNamesShareOneId();
    void qmlReadsTheEnumerationsAndCallsTheSingleton();
    void qmlCallsTheCurveMaths();
    void qmlRefusesToCreateEnumerationOnlyTypes_data();
    void qmlRefusesToCreateEnumerationOnlyTypes();
    void singletonOutlivesEveryEngine();
    // Has to stay the last case: Qt Test runs the slots in the order of their declaration, and
    // this one closes the logger and relies on the deletions counted before it.
    void everyDeletedInstanceLogsOneRecord();

private:
    // Holds the log file and is removed with the test object.
    QTemporaryDir m_logDir;
    // Instances deleted so far, each with its log record.
    int m_deletions = 0;
};

void TestRVCommon::initTestCase()
{
    QVERIFY(m_logDir.isValid());
    // Set up before any instance exists, so that even the first deletion is written to the file.
    QVERIFY(QLogger::QLoggerManager::getInstance()->addDestination("rvcommon.log", "RVCommon",
        QLogger::Debug, m_logDir.path(), QLogger::FileOnly, QLogger::LogFileDisplay(-1),
        QLogger::ShowLevel | QLogger::ShowModule | QLogger::ShowFunction | QLogger::ShowFileLine
            | QLogger::ShowMessage));

    {
        // Nothing of the module exists before the registration.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.15\nimport DUZizev.ui 1.0\n"
                          "QtObject { property int interval: RVCommonUtils.doubleClickInterval() }",
            QUrl());
        // The import itself must fail. This only proves something as long as nothing registers the
        // module before this point.
        QVERIFY(component.isError());
    }

    RVCommon::initializeTypes();
    // Kept to show that a second registration hands out the same ids.
    const QList<int> firstIds = currentIds();
    QVERIFY(!firstIds.contains(QMetaType::UnknownType));
    // Corvan's types come with them.
    QVERIFY(QMetaType::type("RVBOOL") != QMetaType::UnknownType);

    // Registering twice must not make Qt complain. The handler is put back before the check that
    // follows, or the output of a failure would be swallowed.
    QtMessageHandler previous = qInstallMessageHandler(&recordMessage);
    RVCommon::initializeTypes();
    qInstallMessageHandler(previous);
    QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join('\n')));
    QCOMPARE(currentIds(), firstIds);
}

// Deletes the instance that the last case leaves alive. The logger is closed by then, so this
// deletion is not among the counted records.
void TestRVCommon::cleanupTestCase()
{
    RVCommon::closeInstance();
}

void TestRVCommon::instanceLivesUntilClosed()
{
    // Needs to run before any case that calls instance(), as it starts from the state in which
    // none was ever made.
    QVERIFY(!RVCommon::INSTANCE);
    // With no instance, both ways of closing do nothing. They are not counted as deletions, so a
    // log record from them would make the last case fail.
    RVCommon::closeInstance();
    RVCommon::onLeavingModule();
    QVERIFY(!RVCommon::INSTANCE);

    // The guarded pointer turns null on deletion, which tells a deleted instance from one that was
    // merely forgotten.
    QPointer<RVCommon> first = RVCommon::instance();
    QVERIFY(first);
    QCOMPARE(RVCommon::INSTANCE, first.data());
    QCOMPARE(RVCommon::instance(), first.data());
    // Without a parent, no other object deletes the instance along with itself.
    QVERIFY(!first->parent());
    RVCommon::closeInstance();
    ++m_deletions;
    QVERIFY(!first);
    QVERIFY(!RVCommon::INSTANCE);

    QPointer<RVCommon> second = RVCommon::instance();
    QVERIFY(second);
    // Called by name, as a caller that knows only the meta-object would do it. In the same thread
    // the call is direct, so the instance is gone when it returns.
    QMetaObject::invokeMethod(second, "onLeavingModule");
    ++m_deletions;
    QVERIFY(!second);
    QVERIFY(!RVCommon::INSTANCE);

    const QMetaObject& meta = RVCommon::staticMetaObject;
    QCOMPARE(QByteArray(meta.className()), QByteArray("RVCommon"));
    // The offset leaves out what is inherited from QObject, so exactly two methods are the class's
    // own. Their names and order are fixed by the next checks.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 2);
    QCOMPARE(meta.method(meta.methodOffset()).methodSignature(), QByteArray("onOpenningModule()"));
    QCOMPARE(meta.method(meta.methodOffset() + 1).methodSignature(),
        QByteArray("onLeavingModule()"));
    QCOMPARE(meta.method(meta.methodOffset()).methodType(), QMetaMethod::Slot);
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
}

void TestRVCommon::openingTheModuleRegistersCorvanTable()
{
    // Emptied first, so that the size of 1 below counts only the table added by the call.
    Corvan::g_qLocalizedTables.clear();
    RVCommon::onOpenningModule();
    QVERIFY(Corvan::qLocalTableForName(QStringLiteral("QLocalizable")));
    QCOMPARE(Corvan::g_qLocalizedTables.size(), 1);
}

void TestRVCommon::namesAndQualifiedNamesShareOneId_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("qualified");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");

    // Enumerations take 4 bytes unless the row says otherwise.
    const auto enumeration = [](const char* p_namespace, const char* p_name, int p_size = 4) {
        QTest::newRow(p_name) << QByteArray(p_name)
                              << QByteArray(p_namespace) + "::" + QByteArray(p_name)
                              << int(Enumeration) << p_size;
    };
    enumeration("RVFamilyUtils", "RVDeviceFamily");
    enumeration("RVFamilyUtils", "RVDeviceSubfamily");
    for (const char* name : {"RVSecurityType", "RVSecurityMode", "RVNetworkMapDisposition",
             "RVNetworkMapMode", "RVMatchingWay", "RVMatchingOperation", "RVPreferredMatching"}) {
        enumeration("RVCommonConstants", name);
    }
    enumeration("RVProxyParamConstants", "RVProxyType");
    enumeration("RVProxyParamConstants", "RVParamFamily");
    enumeration("RVProxyParamConstants", "RVProxyParamName");
    // These two take 2 bytes, so they cannot have int as their underlying type. The flags type
    // RVApplyingTypes below still takes 4, because QFlags stores an int.
    enumeration("RVProxyParamConstants", "RVHandlerType", 2);
    enumeration("RVProxyParamConstants", "RVApplyingType", 2);
    enumeration("RVProxyParamConstants", "RVProxyParamScope");
    enumeration("RVTransformConstants", "RVRawType");
    enumeration("RVEQConstants", "RVEQBandType");
    enumeration("RVGPIOConstants", "RVGPIOType");
    enumeration("RVGPIOConstants", "RVGPIOOption");
    enumeration("RVGPIOConstants", "RVGPIOPolarity");

    QTest::newRow("RVApplyingTypes")
        << QByteArray("RVApplyingTypes") << QByteArray("RVProxyParamConstants::RVApplyingTypes")
        << int(Flags) << 4;
    QTest::newRow("RVProxyParamScopes") << QByteArray("RVProxyParamScopes")
                                        << QByteArray("RVProxyParamConstants::RVProxyParamScopes")
                                        << int(Flags) << 4;

    // The size comes from sizeof on the C++ type, so a class may grow without a change here.
    const auto value = [](const char* p_name, const char* p_qualified, int p_size) {
        QTest::newRow(p_name) << QByteArray(p_name) << QByteArray(p_qualified) << int(ByValue)
                              << p_size;
    };
    value("RVRGBColor", "RVRGBColor", sizeof(RVRGBColor));
    // The registered name and the C++ type differ: RVValueSet is checked against the size of
    // RVStats, and RVValueSetF against RVStatsF.
    value("RVValueSet", "RVValueSet", sizeof(RVStats));
    value("RVValueSetF", "RVValueSetF", sizeof(RVStatsF));
    value("RVProxyParamPath", "RVProxyParamPath", sizeof(RVProxyParamPath));
    value("RVRawValue", "RVRawValue", sizeof(RVRawValue));
    value("RVTransformer*", "RVTransformer*", sizeof(void*));
    value("RVMultiPartName", "RVMultiPartName", sizeof(RVMultiPartName));
    value("RVAppVersion", "RVAppVersion", sizeof(RVAppVersion));
    // The only row in this group whose short and qualified names differ, because the type is
    // nested in a class.
    value("RVEQBiquadCoefs", "RVEQBiquadFilter::RVEQBiquadCoefs",
        sizeof(RVEQBiquadFilter::RVEQBiquadCoefs));
}

void TestRVCommon::namesAndQualifiedNamesShareOneId()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, qualified);
    QFETCH(int, kind);
    QFETCH(int, size);

    const int id = QMetaType::type(name.constData());
    QVERIFY(id != QMetaType::UnknownType);
    QCOMPARE(QMetaType::type(qualified.constData()), id);
    // Both names lead to one id, but the id itself must carry the qualified name; the short one is
    // only an alias.
    QCOMPARE(QByteArray(QMetaType::typeName(id)), qualified);
    QCOMPARE(QMetaType::sizeOf(id), size);
    const QMetaType::TypeFlags flags = QMetaType::typeFlags(id);
    // Qt marks plain enumerations only, so the flag is expected to be missing for the QFlags rows
    // as well as for the classes.
    QCOMPARE(bool(flags & QMetaType::IsEnumeration), kind == Enumeration);
    if (kind != ByValue) {
        // The meta-object of an enumeration is that of the scope declaring it:
        // "RVEQConstants::RVEQBandType" has to lead to "RVEQConstants".
        const QByteArray enclosing = qualified.left(qualified.indexOf("::"));
        QVERIFY(QMetaType::metaObjectForType(id));
        QCOMPARE(QByteArray(QMetaType::metaObjectForType(id)->className()), enclosing);
    }
}

void TestRVCommon::qmlReadsTheEnumerationsAndCallsTheSingleton()
{
    QQmlEngine engine;
    // Everything is read through the properties of one document, so a single wrong name makes the
    // creation fail, and the printed warning tells which.
    QScopedPointer<QObject> object(create(engine,
        "QtObject {\n"
        "    property int bell: RVEQConstants.RVEQTypeBell\n"
        "    property int gain: RVPP.RVPPGain\n"
        "    property int zrq: RVFamilyUtils.RVFamilyZrq\n"
        "    property int rawString: RVTransformConstants.RVRawTypeString\n"
        "    property int gpo: RVGPIOConstants.RVGPIOTypeGPO\n"
        "    property int yes: CorvanConstants.RVYES\n"
        "    property QtObject utils: RVCommonUtils\n"
        "    property string joined: RVCommonUtils.rvLocalizedStringf('%1+%2', 'a', 'b')\n"
        "    property string lowest: RVCommonUtils.rvLocalizedStringf('%1+%2', 'a')\n"
        "    property string built: RVCommonUtils.path(RVPP.RVPPChannels, 1, RVPP.RVPPMute)"
        ".stringValue\n"
        "    property string parsed: RVCommonUtils.path('inputs.8.level').stringValue\n"
        "    property string mask: RVCommonUtils.pathMask(RVPP.RVPPChannels, 5).stringValue\n"
        "    property var raw: RVCommonUtils.rawValueFromInt(7)\n"
        "    property double b0: RVCommonUtils.eqBiquadCoefsGain(20).b0\n"
        "    property double dB: RVCommonUtils.eqLinearToDB(10)\n"
        "    property int interval: RVCommonUtils.doubleClickInterval()\n"
        "}\n"));
    QVERIFY(object);
    QCOMPARE(object->property("bell").toInt(), 1);
    QCOMPARE(object->property("gain").toInt(), 89);
    QCOMPARE(object->property("zrq").toInt(), 4);
    QCOMPARE(object->property("rawString").toInt(), 1);
    QCOMPARE(object->property("gpo").toInt(), 1);
    QCOMPARE(object->property("yes").toInt(), 1);
    // Compares addresses: QML must get the same object as C++, not a second one.
    QCOMPARE(qvariant_cast<QObject*>(object->property("utils")),
        static_cast<QObject*>(RVCommonQmlUtils::instance()));
    QCOMPARE(object->property("joined").toString(), QStringLiteral("a+b"));
    // The call gave one argument for two places, so the place without an argument stays in the
    // text as it is.
    QCOMPARE(object->property("lowest").toString(), QStringLiteral("a+%2"));
    QCOMPARE(object->property("built").toString(), QStringLiteral("channels.1.mute"));
    QCOMPARE(object->property("parsed").toString(), QStringLiteral("inputs.8.level"));
    QCOMPARE(object->property("mask").toString(), QStringLiteral("mask:channels.5"));
    const RVRawValue raw = object->property("raw").value<RVRawValue>();
    QCOMPARE(raw.type, RVTransformConstants::RVRawTypeInt);
    QCOMPARE(raw.value.toInt(), 7);
    // A gain of 20 dB is a factor of 10^(20/20) = 10. The next check goes the other way, 20 *
    // log10(10) = 20.
    QCOMPARE(object->property("b0").toDouble(), 10.0);
    QCOMPARE(object->property("dB").toDouble(), 20.0);
    // Read from the running platform rather than fixed, as the interval depends on its settings.
    QCOMPARE(object->property("interval").toInt(),
        QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void TestRVCommon::qmlCallsTheCurveMaths()
{
    QQmlEngine engine;
    QScopedPointer<QObject> object(create(engine, "QtObject {}\n"));
    QVERIFY(object);
    // The expression runs in the context of the created object, whose document has the module
    // import, so RVCommonUtils can be resolved. On an error the result is invalid and the
    // comparison sees an empty list.
    const auto evaluate = [&](const QString& p_expression) {
        QQmlExpression expression(qmlContext(object.data()), object.data(), p_expression);
        const QVariant result = expression.evaluate();
        if (expression.hasError())
            qWarning("%s", qPrintable(expression.error().toString()));
        return result;
    };
    using Reals = QList<qreal>;
    // Three points from 0 to 12000 are 0, 6000 and 12000. Divided by half the sample rate, 24000,
    // they give 0, 0.25 and 0.5.
    QCOMPARE(evaluate("RVCommonUtils.eqNormalizedFrequenciesLin(0, 12000, 3, 48000)")
                 .value<Reals>(),
        Reals({0.0, 0.25, 0.5}));
    // The count of 2 cuts the list short: 6000 and 12000 become 0.25 and 0.5, and 18000 is left
    // out.
    QCOMPARE(evaluate("RVCommonUtils.eqNormalizedFrequencies([6000, 12000, 18000], 2, 48000)")
                 .value<Reals>(),
        Reals({0.25, 0.5}));
    // Nothing in the lists is a drawable: a flat response.
    QCOMPARE(evaluate("RVCommonUtils.eqCalculateMagnitudes([], [1, 'x', RVCommonUtils], 48000, 2,"
                      " [0.1, 0.2])")
                 .value<Reals>(),
        Reals({1.0, 1.0}));
}

// These types are there in QML for their enumeration values only. The import has to work while the
// attempt to create an object fails.
void TestRVCommon::qmlRefusesToCreateEnumerationOnlyTypes_data()
{
    QTest::addColumn<QByteArray>("type");
    for (const char* name : {"RVFamilyUtils", "RVCommonConstants", "RVPP",
             "RVTransformConstants", "RVEQBiquadFilter", "RVEQConstants", "RVGPIOConstants"}) {
        QTest::newRow(name) << QByteArray(name);
    }
}

void TestRVCommon::qmlRefusesToCreateEnumerationOnlyTypes()
{
    QFETCH(QByteArray, type);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import DUZizev.ui 1.0\n" + type + " {}\n", QUrl());
    QVERIFY(component.isError());
    const QList<QQmlError> errors = component.errors();
    // Exactly one error, so that the refusal is not hidden among others, such as a failed import.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().description(), QStringLiteral("Error: access to enums and flags only."));
}

void TestRVCommon::singletonOutlivesEveryEngine()
{
    QPointer<RVCommonQmlUtils> utils = RVCommonQmlUtils::instance();
    // The second round shows that the end of the first engine left the singleton usable.
    for (int round = 0; round < 2; ++round) {
        QQmlEngine engine;
        // Declared after the engine, so the object is destroyed before it.
        QScopedPointer<QObject> object(
            create(engine, "QtObject { property QtObject utils: RVCommonUtils }\n"));
        QVERIFY(object);
        QCOMPARE(qvariant_cast<QObject*>(object->property("utils")),
            static_cast<QObject*>(utils.data()));
        // With C++ ownership the engine's garbage collector leaves the singleton alone.
        QCOMPARE(QQmlEngine::objectOwnership(utils), QQmlEngine::CppOwnership);
    }
    QVERIFY(utils);
    QVERIFY(QMetaType::type("RVCommonQmlUtils*") != QMetaType::UnknownType);
}

void TestRVCommon::everyDeletedInstanceLogsOneRecord()
{
    RVCommon::instance();
    RVCommon::closeInstance();
    ++m_deletions;
    // Nothing is left to delete here, so this call must add no record.
    RVCommon::closeInstance();
    // A fresh instance logs nothing while it lives.
    RVCommon::instance();
    QVERIFY(QLogger::QLoggerManager::getInstance()->closeLogger());

    QFile file(m_logDir.filePath("logs/rvcommon.log"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // In a full run the count is 3: two deletions in instanceLivesUntilClosed() and one here.
    QCOMPARE(lines.size(), m_deletions);
    // The writer ends every record with a space.
    for (const QString& line : lines) {
        // The record contains the source position of the logging call in the destructor, so moving
        // that call means changing this text too.
        QCOMPARE(line,
            QStringLiteral("[Debug][RVCommon][~RVCommon]{rvcommon:45} # RVCommon invalidation "));
    }
}

// Starts a QGuiApplication or a QApplication, which the double-click interval from the style hints
// needs.
QTEST_MAIN(TestRVCommon)
#include "tst_rvcommon.moc"

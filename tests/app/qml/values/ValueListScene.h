#pragma once

#include "ViewFixture.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QtTest>

// Base of the value tests: the controls need the published objects but no device, so the device
// side waits for one (no link traffic in flight when a test ends).
class ValueTestBase : public ViewTestBase
{
    Q_OBJECT

protected slots:
    void init()
    {
        ViewTestBase::init();
        m_fx->startDevice(false);
    }
};

// The shipped value lists as the views read them (XmlListModel on the built-in resources), for
// scenes of the value tests. `lists` names the ones a scene needs (reading a list is slow in the
// sanitized build, the delay list most): gain, frequency, q, threshold, ratio, inverseRatio,
// delayMs, delayM, delayFt and the unit lists gainUnits, qUnits, delayUnits, ratioUnits, each
// under that id; listsReady once they have loaded. The scene's own items follow in `body`.
inline QByteArray valueListScene(
    const QByteArray& body, const QStringList& lists, const QByteArray& imports = QByteArray())
{
    auto list = [](const char* id, const char* file, const char* column) {
        return QByteArray("    XmlListModel { id: ") + id + "; source: \"qrc:/xml/" + file
            + "\"; query: \"/paramList/paramValue\"\n"
              "        XmlRole { name: \"deviceValue\"; query: \"deviceValue/number()\" }\n"
              "        XmlRole { name: \"displayValue\"; query: \""
            + column + "/number()\" } }\n";
    };
    auto firstFormUnits = [](const char* id, const char* file) {
        return QByteArray("    XmlListModel { id: ") + id + "; source: \"qrc:/xml/" + file
            + "\"; query: \"/paramList/uofLabels\"\n"
              "        XmlRole { name: \"labelValue\"; query: \"uofLabel/string()\" } }\n";
    };
    auto secondFormUnits = [](const char* id, const char* file) {
        return QByteArray("    XmlListModel { id: ") + id + "; source: \"qrc:/xml/" + file
            + "\"; query: \"/paramList/uofLabels/uofLabel\"\n"
              "        XmlRole { name: \"labelValue\"; query: \"labelValue/string()\" } }\n";
    };
    const QMap<QString, QByteArray> known {
        {"gain", list("gain", "gainList.xml", "displayValue")},
        {"frequency", list("frequency", "frequencyList.xml", "displayValue")},
        {"q", list("q", "qList.xml", "displayValue")},
        {"threshold", list("threshold", "thresholdList.xml", "displayValue")},
        {"ratio", list("ratio", "compressionRatio.xml", "compressionRatio")},
        {"inverseRatio", list("inverseRatio", "compressionRatio.xml", "inverseCompressionRatio")},
        {"delayMs", list("delayMs", "delayList.xml", "timeValue")},
        {"delayM", list("delayM", "delayList.xml", "meterValue")},
        {"delayFt", list("delayFt", "delayList.xml", "feetValue")},
        {"gainUnits", firstFormUnits("gainUnits", "gainList.xml")},
        {"qUnits", firstFormUnits("qUnits", "qList.xml")},
        {"delayUnits", secondFormUnits("delayUnits", "delayList.xml")},
        {"ratioUnits", secondFormUnits("ratioUnits", "compressionRatio.xml")},
    };
    QByteArray qml = "import QtQuick 2.10\nimport QtQuick.XmlListModel 2.0\n"
                     "import \"javascript/ParameterXmlModelHelper.js\" as XmlModelHelper\n"
        + imports
        + "Rectangle {\n"
          "    id: scene\n"
          "    color: \"#223e4c\"\n"
          "    readonly property var allLists: ["
        + lists.join(QStringLiteral(", ")).toUtf8()
        + "]\n"
          "    readonly property bool listsReady: allLists.every(function (m) {\n"
          "        return m.status === XmlListModel.Ready })\n";
    for (const QString& name : lists) {
        Q_ASSERT(known.contains(name));
        qml += known.value(name);
    }
    qml += body;
    qml += "}\n";
    return qml;
}

// Loads a value list scene and waits for its lists.
inline bool loadValueListScene(ViewFixture& fx, const QByteArray& body, const QStringList& lists,
    const QSize& size, const QByteArray& imports = QByteArray())
{
    if (!fx.loadSource(valueListScene(body, lists, imports), size)) {
        qWarning("%s", qPrintable(fx.errors().join(QLatin1Char('\n'))));
        return false;
    }
    if (QTest::qWaitFor([&fx] { return fx.root()->property("listsReady").toBool(); }, 120000))
        return true;
    qWarning("value lists not loaded: %s",
        qPrintable(fx.eval("allLists.map(function (m) { return m.status + \" \" + m.errorString() "
                           "}).join(\", \")")
                       .toString()));
    return false;
}

#include "ValueListScene.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QtTest>

namespace {

// One value field in the list scene, recording what it emits in `events`.
QByteArray fieldScene(const QString& settings)
{
    return QStringLiteral(R"(
    // A list with gaps between its device values, in three units.
    ListModel {
        id: sparse
        ListElement { deviceValue: 0; displayValue: 0.0 }
        ListElement { deviceValue: 10; displayValue: 1.0 }
        ListElement { deviceValue: 20; displayValue: 2.0 }
    }
    ListModel {
        id: sparseM
        ListElement { deviceValue: 0; displayValue: 0.0 }
        ListElement { deviceValue: 10; displayValue: 0.34 }
        ListElement { deviceValue: 20; displayValue: 0.68 }
    }
    ListModel {
        id: sparseFt
        ListElement { deviceValue: 0; displayValue: 0.0 }
        ListElement { deviceValue: 10; displayValue: 1.12 }
        ListElement { deviceValue: 20; displayValue: 2.23 }
    }
    ListModel {
        id: threeUnits
        ListElement { labelValue: "ms" }
        ListElement { labelValue: "m" }
        ListElement { labelValue: "ft" }
    }
    property var events: []
    SlideField {
        id: field
        objectName: "field"
        x: 10; y: 10; width: 260; height: 40
        onNotifyDeviceValueChanged: scene.events.push("value " + devValue)
        onNotifyEditingStarted: scene.events.push("started")
        onNotifyEditingEnded: scene.events.push("ended")
        onReadOnlyInteraction: scene.events.push("readOnly")
        %1
    }
)")
        .arg(settings)
        .toUtf8();
}

const QByteArray kControls = "import \"Controls\"\n";

// Types text into the view's focus item, one key at a time.
void type(QWindow* window, const QString& text)
{
    for (const QChar character : text)
        QTest::keyClick(window, character.toLatin1());
}
QString gainField(int deviceValue, const QString& more = QString())
{
    return QStringLiteral("valuesModels: [gain]; unitOfMeasuresModel: gainUnits; resetValue: 36; "
                          "deviceValue: %1; %2")
        .arg(deviceValue)
        .arg(more);
}

} // namespace

class tst_ValueField : public ValueTestBase
{
    Q_OBJECT

private slots:
    void showsTheNearestRowOfADeviceValue_data();
    void showsTheNearestRowOfADeviceValue();
    void typedValueSelectsTheNearestRow_data();
    void typedValueSelectsTheNearestRow();
    void wheelStepsOneRowWithinTheBounds();
    void dragStepsOneRowPerMoveOnceSidewaysEnough();
    void doubleClickTogglesResetAndRememberedValue();
    void unitLabelCyclesTheUnits();
    void readOnlyFieldOnlyReportsTouches();
    void fieldIsInertUntilItsListLoads();

private:
    bool loadField(const QString& settings);
    QStringList events() const { return m_fx->eval("events").toStringList(); }
    QString text() const { return m_fx->item("slideFieldText")->property("text").toString(); }
    int row() const { return m_fx->item("field")->property("value").toInt(); }
};

bool tst_ValueField::loadField(const QString& settings)
{
    // The lists the settings name.
    QStringList lists;
    for (const char* name :
        {"gain", "frequency", "q", "ratio", "gainUnits", "qUnits", "ratioUnits"}) {
        if (settings.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(name))))
            lists << QString::fromLatin1(name);
    }
    return loadValueListScene(*m_fx, fieldScene(settings), lists, QSize(300, 100), kControls);
}

void tst_ValueField::showsTheNearestRowOfADeviceValue_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unit");

    QTest::newRow("gain") << "valuesModels: [gain]; unitOfMeasuresModel: gainUnits; deviceValue: 39"
                          << 39 << "1.5"
                          << "dB";
    QTest::newRow("gain beyond the list")
        << "valuesModels: [gain]; deviceValue: 100" << 72 << "18.0"
        << "";
    QTest::newRow("gain within row bounds")
        << "valuesModels: [gain]; minValue: 24; maxValue: 48; deviceValue: 60" << 48 << "6.0"
        << "";
    QTest::newRow("between two rows") << "valuesModels: [sparse]; deviceValue: 12" << 1 << "1.0"
                                      << "";
    QTest::newRow("Q by device value, two decimals")
        << "valuesModels: [q]; unitOfMeasuresModel: qUnits; precision: 2; deviceValue: 17" << 23
        << "1.40"
        << "";
    QTest::newRow("third unit")
        << "valuesModels: [sparse, sparseM, sparseFt]; unitOfMeasuresModel: "
           "threeUnits; unitOfMeasureIndex: 2; precision: 2; deviceValue: 10"
        << 1 << "1.12"
        << "ft";
    QTest::newRow("frequency in kHz")
        << "valuesModels: [frequency]; showK: true; deviceValue: 68" << 68 << "1.0"
        << "k";
    QTest::newRow("ratio, last row infinite")
        << "valuesModels: [ratio]; unitOfMeasuresModel: ratioUnits; enableInfiniteAtLast: true; "
           "deviceValue: 10"
        << 10 << QStringLiteral("\u221E") << ":1";
    QTest::newRow("ratio, row before the last")
        << "valuesModels: [ratio]; unitOfMeasuresModel: ratioUnits; enableInfiniteAtLast: true; "
           "deviceValue: 9"
        << 9 << "10.0"
        << ":1";
}

void tst_ValueField::showsTheNearestRowOfADeviceValue()
{
    QFETCH(QString, settings);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, unit);

    QVERIFY(loadField(settings));
    QCOMPARE(this->row(), row);
    QCOMPARE(this->text(), text);
    QCOMPARE(m_fx->item("slideFieldUnit")->property("text").toString(), unit);
    // Showing a device value is no edit.
    QVERIFY(events().isEmpty());
}

void tst_ValueField::typedValueSelectsTheNearestRow_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("outOfRange");
    QTest::addColumn<QStringList>("events");

    const QStringList noValue {"started", "ended"};
    QTest::newRow("comma as the decimal point")
        << gainField(36) << "1,5" << false << QStringList {"started", "value 39", "ended"};
    QTest::newRow("point as the decimal point")
        << gainField(36) << "-3.2" << false << QStringList {"started", "value 30", "ended"};
    QTest::newRow("above the list: red, then the last row")
        << gainField(39) << "25" << true << QStringList {"started", "value 72", "ended"};
    QTest::newRow("below the list: red, then the first row")
        << gainField(39) << "-20" << true << QStringList {"started", "value 0", "ended"};
    QTest::newRow("the same row: nothing to send") << gainField(39) << "1.6" << false << noValue;
    QTest::newRow("infinite allowed: never red")
        << "valuesModels: [ratio]; enableInfiniteAtLast: true; deviceValue: 0"
        << "500" << false << QStringList {"started", "value 10", "ended"};
    QTest::newRow("kHz typed, Hz looked up")
        << "valuesModels: [frequency]; showK: true; deviceValue: 0"
        << "1" << false << QStringList {"started", "value 68", "ended"};
    QTest::newRow("not a number") << gainField(39) << "-" << false << noValue;
}

void tst_ValueField::typedValueSelectsTheNearestRow()
{
    QFETCH(QString, settings);
    QFETCH(QString, typed);
    QFETCH(bool, outOfRange);
    QFETCH(QStringList, events);

    QVERIFY(loadField(settings));
    QQuickItem* input = m_fx->item("slideFieldText");
    const QString before = text();
    m_fx->click(m_fx->item("slideFieldTextArea"));
    QTRY_VERIFY(input->hasActiveFocus());
    type(m_fx->view(), typed);
    QCOMPARE(input->property("text").toString(), typed);
    QCOMPARE(m_fx->item("field")->property("isOutOfRange").toBool(), outOfRange);
    QCOMPARE(input->property("color").value<QColor>(), QColor(outOfRange ? "#FF0000" : "#FFFFFF"));

    m_fx->key(Qt::Key_Return);
    QVERIFY(!input->hasActiveFocus());
    QCOMPARE(this->events(), events);
    QCOMPARE(input->property("color").value<QColor>(), QColor("#FFFFFF"));
    if (events.size() == 2)
        QCOMPARE(text(), before);
}

void tst_ValueField::wheelStepsOneRowWithinTheBounds()
{
    QVERIFY(loadField(gainField(39, "maxValue: 40")));
    QQuickItem* area = m_fx->item("slideFieldTextArea");

    m_fx->wheel(area, 120);
    QCOMPARE(row(), 40);
    QCOMPARE(text(), QStringLiteral("2.0"));
    m_fx->wheel(area, 120);
    QCOMPARE(row(), 40);
    m_fx->wheel(area, -120);
    m_fx->wheel(area, -120);
    QCOMPARE(row(), 38);
    QCOMPARE(events(),
        QStringList({"started", "value 40", "ended", "started", "ended", "started", "value 39",
            "ended", "started", "value 38", "ended"}));
}

void tst_ValueField::dragStepsOneRowPerMoveOnceSidewaysEnough()
{
    QVERIFY(loadField(gainField(71)));
    QQuickItem* handle = m_fx->item("slideFieldHandle");

    m_fx->press(handle, Qt::LeftButton, QPointF(20, 20));
    QCOMPARE(events(), QStringList {"started"});
    m_fx->move(handle, QPointF(23, 20));
    QCOMPARE(row(), 72);
    QCOMPARE(text(), QStringLiteral("18.0"));
    m_fx->move(handle, QPointF(26, 20)); // at the last row: no step
    QCOMPARE(row(), 72);
    m_fx->move(handle, QPointF(24, 20));
    QCOMPARE(row(), 71);
    // 40 pixels below the press point a step needs more than 10 pixels sideways.
    m_fx->move(handle, QPointF(22, 60));
    m_fx->move(handle, QPointF(16, 60));
    QCOMPARE(row(), 71);
    m_fx->move(handle, QPointF(13, 60));
    QCOMPARE(row(), 70);
    // The sideways movement counts again from the step.
    m_fx->move(handle, QPointF(10, 60));
    QCOMPARE(row(), 70);
    m_fx->release(handle, Qt::LeftButton, QPointF(10, 60));
    QCOMPARE(events(),
        QStringList({"started", "value 72", "value 71", "value 70", "ended", "value 70"}));
}

void tst_ValueField::doubleClickTogglesResetAndRememberedValue()
{
    QVERIFY(loadField(gainField(39)));

    m_fx->doubleClick(m_fx->item("slideFieldHandle"));
    QCOMPARE(row(), 36);
    QCOMPARE(text(), QStringLiteral("0.0"));
    QVERIFY(events().contains("value 36"));
    m_fx->eval("events = []");

    m_fx->doubleClick(m_fx->item("slideFieldTextArea"));
    QCOMPARE(row(), 39);
    QCOMPARE(text(), QStringLiteral("1.5"));
    QCOMPARE(events().filter("value"), QStringList {"value 39"});
}

void tst_ValueField::unitLabelCyclesTheUnits()
{
    QVERIFY(loadField("valuesModels: [sparse, sparseM, sparseFt]; unitOfMeasuresModel: threeUnits; "
                      "precision: 2; deviceValue: 10"));
    QQuickItem* unit = m_fx->item("slideFieldUnit");
    const QStringList expected[] = {{"0.34", "m"}, {"1.12", "ft"}, {"1.00", "ms"}};
    for (const QStringList& shown : expected) {
        m_fx->click(unit);
        QCOMPARE(text(), shown.at(0));
        QCOMPARE(unit->property("text").toString(), shown.at(1));
        QCOMPARE(row(), 1);
    }
    QVERIFY(events().isEmpty());
}

void tst_ValueField::readOnlyFieldOnlyReportsTouches()
{
    QVERIFY(loadField("valuesModels: [sparse, sparseM, sparseFt]; unitOfMeasuresModel: threeUnits; "
                      "precision: 2; deviceValue: 10; resetValue: 0; isReadOnly: true"));
    QQuickItem* handle = m_fx->item("slideFieldHandle");
    QQuickItem* textArea = m_fx->item("slideFieldTextArea");

    m_fx->press(handle, Qt::LeftButton, QPointF(20, 20));
    m_fx->move(handle, QPointF(30, 20));
    m_fx->release(handle, Qt::LeftButton, QPointF(30, 20));
    m_fx->wheel(textArea, 120);
    m_fx->click(textArea);
    type(m_fx->view(), "5");
    m_fx->key(Qt::Key_Return);
    m_fx->click(m_fx->item("slideFieldUnit"));

    QCOMPARE(events(), QStringList({"readOnly", "readOnly", "readOnly"}));
    m_fx->doubleClick(handle);
    const QStringList touches = events();
    QCOMPARE(touches.count("readOnly"), touches.size());
    QCOMPARE(row(), 1);
    QCOMPARE(text(), QStringLiteral("1.00"));
    QCOMPARE(m_fx->item("field")->property("unitOfMeasureIndex").toInt(), 0);
}

void tst_ValueField::fieldIsInertUntilItsListLoads()
{
    QVERIFY(loadValueListScene(*m_fx, fieldScene(R"qml(
        resetValue: 0; deviceValue: 39
        valuesModels: [late]
        XmlListModel {
            id: late
            query: "/paramList/paramValue"
            XmlRole { name: "deviceValue"; query: "deviceValue/number()" }
            XmlRole { name: "displayValue"; query: "displayValue/number()" }
        })qml"),
        {}, QSize(300, 100), kControls));
    QCOMPARE(text(), QString());
    m_fx->doubleClick(m_fx->item("slideFieldHandle"));
    m_fx->wheel(m_fx->item("slideFieldTextArea"), 120);
    m_fx->click(m_fx->item("slideFieldTextArea"));
    type(m_fx->view(), "3");
    m_fx->key(Qt::Key_Return);
    QVERIFY(events().isEmpty());

    m_fx->eval("late.source = \"qrc:/xml/gainList.xml\"", m_fx->item("field"));
    QTRY_COMPARE(text(), QStringLiteral("1.5"));
    QCOMPARE(row(), 39);
}

QTEST_MAIN(tst_ValueField)
#include "tst_valuefield.moc"

// The value lists and the speaker data as the views read them: through an XmlListModel with
// the views' queries and roles, loaded from the built-in resources.

#include <QAbstractItemModel>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QtTest>

namespace {

// Same numbers as XmlListModel's own Status values, so that the int read from the status property
// can be compared without the QML type's C++ header.
enum XmlListModelStatus { Null = 0, Ready = 1, Loading = 2, Error = 3 };

// An XmlListModel over source with one role per (name, query) pair.
QObject* createModel(QQmlEngine& engine, const QString& source, const QString& query,
    const QList<QPair<QString, QString>>& roles)
{
    // The two-argument arg() fills %1 and %2 in one pass, so a percent sign inside source is not
    // replaced by query. Both strings land unescaped in QML string literals and so must hold no
    // double quote or backslash.
    QString qml = QStringLiteral("import QtQuick 2.10\nimport QtQuick.XmlListModel 2.0\n"
                                 "XmlListModel {\n    source: \"%1\"\n    query: \"%2\"\n")
                      .arg(source, query);
    for (const auto& role : roles)
        qml += QStringLiteral("    XmlRole { name: \"%1\"; query: \"%2\" }\n")
                   .arg(role.first, role.second);
    qml += QStringLiteral("}\n");
    QQmlComponent component(&engine);
    component.setData(qml.toUtf8(), QUrl());
    // The caller owns the model: paramValues gives it a parent, the other tests hold it in a
    // QScopedPointer.
    QObject* model = component.create();
    if (!model)
        qWarning().noquote() << component.errorString();
    return model;
}

// True only for Ready. Error, Null and a timeout after 120 seconds all give false. qWaitFor keeps
// the event loop running, which the model needs because it loads asynchronously.
bool waitUntilLoaded(QObject* model)
{
    // The delay list's 2281 rows take a while under the sanitizers.
    return QTest::qWaitFor([model] { return model->property("status").toInt() != Loading; }, 120000)
        && model->property("status").toInt() == Ready;
}

// The display columns of each value list.
QStringList columnsOf(const QString& file)
{
    if (file == QLatin1String("delayList.xml"))
        return {"timeValue", "meterValue", "feetValue"};
    if (file == QLatin1String("compressionRatio.xml"))
        return {"compressionRatio", "inverseCompressionRatio"};
    // Fallback for the gain, frequency, Q and threshold lists, which have one display column.
    return {"displayValue"};
}

// Reads a cell by role name. roleNames() maps ids to names, so key() searches it backwards; an
// unknown name gives -1, which is no role's id.
QVariant cell(QAbstractItemModel* model, int row, const QByteArray& role)
{
    return model->data(model->index(row, 0), model->roleNames().key(role, -1));
}

} // namespace

class tst_ValueLists : public QObject
{
    Q_OBJECT

private slots:
    void listRowsMatchTheirDeviceValues_data();
    void listRowsMatchTheirDeviceValues();
    void unitLabels_data();
    void unitLabels();
    void speakerPanelReadsTheCabinetsByType();

private:
    // One model per list, read once, with a number and a text role per display column.
    QAbstractItemModel* paramValues(const QString& file);

    QQmlEngine m_engine;
    // Keyed by the bare file name. A failed load is kept as null, so later data rows of the same
    // file fail at once instead of loading it again.
    QHash<QString, QObject*> m_paramValues;
};

// Loads the list on the first request and serves later ones from m_paramValues. Returns null if
// the model could not be created or did not become ready.
QAbstractItemModel* tst_ValueLists::paramValues(const QString& file)
{
    if (!m_paramValues.contains(file)) {
        QList<QPair<QString, QString>> roles {{"deviceValue", "deviceValue/number()"}};
        for (const QString& column : columnsOf(file)) {
            // Each column is read twice: displayValue gives the role displayValue as a number and
            // displayValueText as the literal text. Only the text still shows trailing zeros, as
            // in 0.50.
            roles.append({column, column + "/number()"});
            roles.append({column + "Text", column + "/string()"});
        }
        QObject* model = createModel(m_engine, "qrc:/xml/" + file, "/paramList/paramValue", roles);
        if (model && !waitUntilLoaded(model)) {
            delete model;
            model = nullptr;
        }
        if (model)
            model->setParent(this);
        // Inserted even when null, because contains() is what marks a file as tried.
        m_paramValues.insert(file, model);
    }
    return qobject_cast<QAbstractItemModel*>(m_paramValues.value(file));
}

void tst_ValueLists::listRowsMatchTheirDeviceValues_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("rows");
    // Also sets the direction: 0 means the device values rise from 0, anything else that they fall
    // by one per row.
    QTest::addColumn<int>("firstDeviceValue");
    // row, then the column's text at that row: "row=text" pairs.
    QTest::addColumn<QStringList>("samples");

    // 73 rows are -18 to 18 in steps of 0.5: row 35 is -18 + 17.5 = -0.50. The samples sit on both
    // sides of zero and at both ends.
    QTest::newRow("gain") << "gainList.xml"
                          << "displayValue" << 73 << 0
                          << QStringList {"0=-18.00", "35=-0.50", "36=0.00", "37=0.50", "72=18.00"};
    QTest::newRow("frequency") << "frequencyList.xml"
                               << "displayValue" << 121 << 0
                               << QStringList {"0=20.00", "1=21.20", "3=23.60", "11=37.50",
                                      "12=40.00", "13=42.50", "40=200.00", "60=630.00",
                                      "80=2000.00", "119=19000.00", "120=20000.00"};
    // Rows run from device value 40 down to 0: the row index is not the device value.
    QTest::newRow("q") << "qList.xml"
                       << "displayValue" << 41 << 40
                       << QStringList {
                              "0=0.10", "3=0.14", "20=1.00", "22=1.25", "39=9.00", "40=10.00"};
    // The samples fit twelve rows per millisecond: row 39 is 39 / 12 = 3.25 and row 2280 is
    // 190.00.
    QTest::newRow("delay time") << "delayList.xml"
                                << "timeValue" << 2281 << 0
                                << QStringList {"0=0.00", "1=0.08", "39=3.25", "2280=190.00"};
    // Metres and feet from the exact time, rounded half up once.
    QTest::newRow("delay metres") << "delayList.xml"
                                  << "meterValue" << 2281 << 0
                                  << QStringList {"1=0.03", "39=1.11", "100=2.83", "2280=64.60"};
    // Row 39 shows why the exact time matters. The samples fit 0.34 m per millisecond, so 3.25 ms
    // is 1.105 m, shown as 1.11. In feet 1.105 / 0.3048 is 3.625, shown as 3.63; starting from the
    // rounded 1.11 would give 3.64.
    QTest::newRow("delay feet") << "delayList.xml"
                                << "feetValue" << 2281 << 0
                                << QStringList {"1=0.09", "39=3.63", "100=9.30", "2280=211.94"};
    QTest::newRow("threshold") << "thresholdList.xml"
                               << "displayValue" << 121 << 0
                               << QStringList {"0=-60.0", "1=-59.5", "119=-0.5", "120=0.0"};
    QTest::newRow("ratio") << "compressionRatio.xml"
                           << "compressionRatio" << 11 << 0
                           << QStringList {"0=1.00", "1=1.10", "7=3.30", "9=10.00", "10=100.00"};
    // The inverse column holds the file's own figures, not a computed reciprocal: row 1 pairs the
    // ratio 1.10 with 0.90, where 1 / 1.10 would round to 0.91.
    QTest::newRow("inverse ratio") << "compressionRatio.xml"
                                   << "inverseCompressionRatio" << 11 << 0
                                   << QStringList {"0=1.00", "1=0.90", "9=0.10", "10=0.00"};
}

void tst_ValueLists::listRowsMatchTheirDeviceValues()
{
    QFETCH(QString, file);
    QFETCH(QString, column);
    QFETCH(int, rows);
    QFETCH(int, firstDeviceValue);
    QFETCH(QStringList, samples);

    QAbstractItemModel* model = paramValues(file);
    QVERIFY(model);
    // Checked before the loop, which relies on rows for its range.
    QCOMPARE(model->rowCount(), rows);
    const QByteArray number = column.toLatin1();
    const QByteArray text = number + "Text";

    // Every device value once, one step apart, in the file's direction; display values
    // strictly monotonic with them.
    const int step = firstDeviceValue == 0 ? 1 : -1;
    for (int row = 0; row < rows; ++row) {
        // For the Q list, starting at 40 with step -1, row 3 must hold 37 and row 40 must hold 0.
        QCOMPARE(cell(model, row, "deviceValue").toInt(), firstDeviceValue + step * row);
        if (row > 0) {
            const double previous = cell(model, row - 1, number).toDouble();
            const double current = cell(model, row, number).toDouble();
            // Strict comparison also rejects two equal neighbours. Only the inverse ratio falls
            // from row to row; the Q values rise although their device values fall.
            QVERIFY2(column == "inverseCompressionRatio" ? current < previous : current > previous,
                qPrintable(QStringLiteral("row %1").arg(row)));
        }
    }

    for (const QString& sample : qAsConst(samples)) {
        // The part before the first equals sign is the row, the rest is the text: "35=-0.50" gives
        // row 35 and "-0.50".
        const int row = sample.section('=', 0, 0).toInt();
        const QString expected = sample.section('=', 1);
        // The text role pins the number of decimals, the number role the value the views calculate
        // with.
        QCOMPARE(cell(model, row, text).toString(), expected);
        QCOMPARE(cell(model, row, number).toDouble(), expected.toDouble());
    }
}

void tst_ValueLists::unitLabels_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("paramName");
    // Tells where the label text sits: directly in uofLabel when true, in a labelValue element
    // below each uofLabel when false.
    QTest::addColumn<bool>("singleLabel");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("gain") << "gainList.xml"
                          << "gain" << true << QStringList {"dB"};
    QTest::newRow("frequency") << "frequencyList.xml"
                               << "frequency" << true << QStringList {"Hz"};
    // The Q list's name is its own text, "threshold".
    QTest::newRow("q") << "qList.xml"
                       << "threshold" << true << QStringList {""};
    // Three labels, in the same order as the time, metre and feet columns in columnsOf.
    QTest::newRow("delay") << "delayList.xml"
                           << "delay" << false << QStringList {"ms", "m", "ft"};
    QTest::newRow("threshold") << "thresholdList.xml"
                               << "threshold" << false << QStringList {"dB"};
    QTest::newRow("ratio") << "compressionRatio.xml"
                           << "cr" << false << QStringList {":1"};
}

void tst_ValueLists::unitLabels()
{
    QFETCH(QString, file);
    QFETCH(QString, paramName);
    QFETCH(bool, singleLabel);
    QFETCH(QStringList, labels);

    // The two forms of the label list, each read with its own query.
    QScopedPointer<QObject> object(createModel(m_engine, "qrc:/xml/" + file,
        singleLabel ? "/paramList/uofLabels" : "/paramList/uofLabels/uofLabel",
        {{"labelValue", singleLabel ? "uofLabel/string()" : "labelValue/string()"}}));
    QVERIFY(object);
    QVERIFY(waitUntilLoaded(object.data()));
    auto* model = qobject_cast<QAbstractItemModel*>(object.data());
    QStringList read;
    for (int row = 0; row < model->rowCount(); ++row)
        read << cell(model, row, "labelValue").toString();
    // Compares count, order and text. For the Q list this asks for one row with an empty label,
    // not for no rows.
    QCOMPARE(read, labels);

    QScopedPointer<QObject> names(createModel(
        m_engine, "qrc:/xml/" + file, "/paramList", {{"paramName", "paramName/string()"}}));
    QVERIFY(waitUntilLoaded(names.data()));
    auto* nameModel = qobject_cast<QAbstractItemModel*>(names.data());
    // The query names the root element, so the model has exactly one row.
    QCOMPARE(nameModel->rowCount(), 1);
    QCOMPARE(cell(nameModel, 0, "paramName").toString(), paramName);
}

void tst_ValueLists::speakerPanelReadsTheCabinetsByType()
{
    QScopedPointer<QObject> object(
        createModel(m_engine, "qrc:/xml/presets.xml", "/families/family/cabs/cab",
            {{"id", "id/string()"}, {"name", "name/string()"}, {"type", "type/string()"}}));
    QVERIFY(object);
    QVERIFY(waitUntilLoaded(object.data()));
    auto* model = qobject_cast<QAbstractItemModel*>(object.data());
    QCOMPARE(model->rowCount(), 51);
    int pass = 0;
    int sub = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString type = cell(model, row, "type").toString();
        // The comparison adds 1 or 0. As 31 + 20 is the full 51 rows, the counts below also prove
        // that no cabinet has another type.
        pass += type == "PASS";
        sub += type == "SUB";
        QVERIFY(!cell(model, row, "name").toString().isEmpty());
    }
    QCOMPARE(pass, 31);
    QCOMPARE(sub, 20);
    // The first and last ids pin the order of the cabinets in the document.
    QCOMPARE(cell(model, 0, "id").toString(), QStringLiteral("XX"));
    QCOMPARE(cell(model, 50, "id").toString(), QStringLiteral("YY"));
}

// The class is declared in a .cpp file, so its moc output has to be included below or its
// meta-object would not link.
QTEST_MAIN(tst_ValueLists)
#include "tst_valuelists.moc"

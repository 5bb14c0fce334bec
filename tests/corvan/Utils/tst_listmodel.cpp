/*
 * Pins down which signals ListModel emits, in which order, and who owns its items. Most tests fill
 * a model with TestItem rows, attach a ModelLog, perform one operation and compare the recorded
 * lines with the full expected list, so an extra, missing or reordered signal fails. The log is
 * attached after filling, since it would otherwise hold the insertions too. Items belong to the
 * model once added and are deleted on removal, except when taken out with takeRow(). A last test
 * runs a chain of operations under Qt's own model checker.
 */
#include "ListItem.h"
#include "ListModel.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <thread>

namespace {

// The base ListItem answers this role itself, under the name notifierInt; TestItem only adds the
// role after it.
constexpr int NotifierRole = 257;
constexpr int NameRole = 258;

// Smallest concrete item: its name doubles as its id, so a list of ids shows the order of the
// rows.
class TestItem : public ListItem
{
    Q_OBJECT

public:
    explicit TestItem(const QString& name = QString(), QObject* parent = nullptr)
        : ListItem(parent), name(name)
    {
    }

    QString id() const override { return name; }

    QVariant data(int role) const override
    {
        if (role == NameRole)
            return name;
        // Other roles go to the base class, which keeps the notifier role working; a role known to
        // neither gives an invalid QVariant.
        return ListItem::data(role);
    }

    QHash<int, QByteArray> roleNames() const override
    {
        // Starts from the base names because the model's role table is expected to hold both
        // entries.
        QHash<int, QByteArray> names = ListItem::roleNames();
        names.insert(NameRole, "name");
        return names;
    }

    QString name;
};

// Keeps the order of the roles: 257 and 5 give "{257,5}", and an empty list gives "{}".
QString rolesText(const QVector<int>& roles)
{
    QStringList parts;
    for (int role : roles)
        parts << QString::number(role);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Records every signal of the model as one text line, in emission order.
class ModelLog : public QObject
{
public:
    // Passing this as context ties the connections to the log's lifetime. In the tests the log is
    // declared after the model and so dies first, leaving the removal done by the model's
    // destructor unrecorded. No Q_OBJECT is needed, as the class has only lambdas and no signals
    // or slots of its own.
    explicit ModelLog(ListModel* model)
    {
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) {
                lines << QStringLiteral("aboutToInsert %1-%2").arg(first).arg(last);
            });
        connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                lines << QStringLiteral("inserted %1-%2").arg(first).arg(last);
            });
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                lines << QStringLiteral("aboutToRemove %1-%2").arg(first).arg(last);
            });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                lines << QStringLiteral("removed %1-%2").arg(first).arg(last);
            });
        connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                const QVector<int>& roles) {
                // Records the rows and roles as sent. An empty role list is Qt's way of saying
                // that all roles may have changed.
                lines << QStringLiteral("data %1-%2 %3")
                             .arg(topLeft.row())
                             .arg(bottomRight.row())
                             .arg(rolesText(roles));
            });
        connect(model, &QAbstractItemModel::modelReset, this,
            [this] { lines << QStringLiteral("reset"); });
        connect(model, &ListModel::innerDataChanged, this,
            [this] { lines << QStringLiteral("inner"); });
        connect(
            model, &ListModel::countChanged, this, [this] { lines << QStringLiteral("count"); });
    }

    QStringList lines;
};

QStringList names(const ListModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.at(row)->id();
    return result;
}

// Adds the items in a single appendRows() call, hence one insertion however many ids there are.
// The items get no parent here; the model deletes them later. Ids may repeat.
void fill(ListModel& model, const QStringList& ids)
{
    QListExtended<ListItem*> items;
    for (const QString& id : ids)
        items << new TestItem(id);
    model.appendRows(items);
}

// Has to match the model's message character by character, because QTest::ignoreMessage() compares
// the whole text.
QString outOfBounds(const char* operation, int row, int count)
{
    return QStringLiteral("ListModel, %1: Row, index out of bounds: row[%2] count[%3]")
        .arg(QLatin1String(operation))
        .arg(row)
        .arg(count);
}

} // namespace

class TestListModel : public QObject
{
    Q_OBJECT

private slots:
    void appendRowOnEmptyModelAnnouncesRowZeroThenCount()
    {
        // The constructor argument is a prototype item, not a row: the first append still gets row
        // 0. The model owns it and deletes it.
        ListModel model(new TestItem);
        ModelLog log(&model);
        QSignalSpy countSpy(&model, &ListModel::countChanged);

        model.appendRow(new TestItem(QStringLiteral("A")));

        // The count signal comes after the end of the insertion, so a listener reading the count
        // there sees the new value.
        QCOMPARE(log.lines, QStringList({"aboutToInsert 0-0", "inserted 0-0", "count"}));
        QCOMPARE(countSpy.count(), 1);
        QCOMPARE(model.property("count").toInt(), 1);
    }

    void appendRowsAnnouncesOneInsertionAndOneCountChange()
    {
        ListModel model(new TestItem);
        fill(model, {"A", "B"});
        ModelLog log(&model);

        fill(model, {"C", "D", "E"});

        // Two rows exist already, so the three new ones take 2 to 4.
        QCOMPARE(log.lines, QStringList({"aboutToInsert 2-4", "inserted 2-4", "count"}));
        QCOMPARE(names(model), QStringList({"A", "B", "C", "D", "E"}));
    }

    void appendRowsOfEmptyListAnnouncesNothing()
    {
        ListModel model(new TestItem);
        fill(model, {"A"});
        ModelLog log(&model);

        // An insertion of no rows would need a last row before the first, so the model has to stay
        // silent.
        model.appendRows(QListExtended<ListItem*>());

        QVERIFY(log.lines.isEmpty());
        QCOMPARE(model.count(), 1);
    }

    void itemChangeIsAnnouncedOnNotifierRoleFirst_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVector<int>>("roles");
        QTest::addColumn<QStringList>("expected");

        // kind 0: dataChanged(int) with roles[0]; 1: dataChanged(); 2: dataRolesChanged(roles)
        QTest::newRow("role 5") << 0 << QVector<int> {5}
                                << QStringList(
                                       {"data 1-1 {257}", "inner", "data 1-1 {5}", "inner"});
        // Without an argument the second announcement has an empty role list, meaning every role,
        // unlike the empty list of kind 2, which yields no second announcement.
        QTest::newRow("every role")
            << 1 << QVector<int>()
            << QStringList({"data 1-1 {257}", "inner", "data 1-1 {}", "inner"});
        QTest::newRow("role 257") << 0 << QVector<int> {NotifierRole}
                                  << QStringList({"data 1-1 {257}", "inner"});
        QTest::newRow("empty roles")
            << 2 << QVector<int>() << QStringList({"data 1-1 {257}", "inner"});
        QTest::newRow("roles 257 and 5")
            << 2 << QVector<int> {NotifierRole, 5} << QStringList({"data 1-1 {257,5}", "inner"});
        QTest::newRow("roles 5 and 6")
            << 2 << QVector<int> {5, 6}
            << QStringList({"data 1-1 {257}", "inner", "data 1-1 {5,6}", "inner"});
    }

    void itemChangeIsAnnouncedOnNotifierRoleFirst()
    {
        QFETCH(int, kind);
        QFETCH(QVector<int>, roles);
        QFETCH(QStringList, expected);

        ListModel model(new TestItem);
        fill(model, {"A", "B", "C"});
        ModelLog log(&model);
        QSignalSpy innerSpy(&model, &ListModel::innerDataChanged);
        // Row 1 of three, so a wrong row in the signal cannot pass as the first or last one.
        ListItem* item = model.at(1);

        if (kind == 0)
            emit item->dataChanged(roles.first());
        else if (kind == 1)
            emit item->dataChanged();
        else
            emit item->dataRolesChanged(roles);

        QCOMPARE(log.lines, expected);
        // Counts the signal through a second listener, which checks the log's own "inner" lines.
        QCOMPARE(innerSpy.count(), expected.count(QStringLiteral("inner")));
    }

    void itemChangeFromAnotherThreadReachesModelQueuedInSameOrder()
    {
        ListModel model(new TestItem);
        fill(model, {"A", "B"});
        ModelLog log(&model);
        // Fetched before the thread starts, so the worker touches the item only to emit and never
        // calls the model.
        ListItem* item = model.at(0);

        std::thread worker([item] { emit item->dataChanged(5); });
        worker.join();
        // Emitting in a thread other than the receiver's queues the call. After join() the signal
        // has been sent, yet nothing may reach the log until this thread handles events.
        QVERIFY(log.lines.isEmpty());

        // QTRY_COMPARE runs the event loop while it waits, which is what delivers the queued
        // calls.
        QTRY_COMPARE(log.lines, QStringList({"data 0-0 {257}", "inner", "data 0-0 {5}", "inner"}));
    }

    void dataAnswersItemRolesAndNotifierRole()
    {
        ListModel model(new TestItem);
        fill(model, {"A", "B"});

        QCOMPARE(model.data(model.index(1, 0), NameRole).toString(), QStringLiteral("B"));
        QCOMPARE(model.data(model.index(0, 0), NotifierRole), QVariant(0));
        // No item answers the display role, so views must ask for the named roles.
        QVERIFY(!model.data(model.index(0, 0), Qt::DisplayRole).isValid());
        QCOMPARE(model.at(0)->property("notifierInt"), QVariant(0));

        const QHash<int, QByteArray> roles = model.roleNames();
        QCOMPARE(roles.size(), 2);
        QCOMPARE(roles.value(NotifierRole), QByteArray("notifierInt"));
        QCOMPARE(roles.value(NameRole), QByteArray("name"));
    }

    void outOfBoundsRowLogsCriticalAndChangesNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("row");

        // The row in the expected message is the one passed in, also for removeRows, where rows 2
        // and 3 are asked for and only the last is missing. Nothing may be removed even though row
        // 2 exists.
        QTest::newRow("removeRow past end") << "removeRow" << 5;
        QTest::newRow("removeRow negative") << "removeRow" << -1;
        QTest::newRow("removeRows past end") << "removeRows" << 2;
        QTest::newRow("data past end") << "data" << 7;
        QTest::newRow("at negative") << "at" << -1;
        QTest::newRow("at count") << "at" << 3;
    }

    void outOfBoundsRowLogsCriticalAndChangesNothing()
    {
        QFETCH(QString, operation);
        QFETCH(int, row);

        ListModel model(new TestItem);
        fill(model, {"A", "B", "C"});
        ModelLog log(&model);

        // Registers the critical message before the call; the test fails if the message never
        // arrives. The count of 3 is the size of the model, not the number of rows requested.
        QTest::ignoreMessage(QtCriticalMsg, qPrintable(outOfBounds(qPrintable(operation), row, 3)));
        if (operation == QLatin1String("removeRow")) {
            QVERIFY(!model.removeRow(row));
        } else if (operation == QLatin1String("removeRows")) {
            QVERIFY(!model.removeRows(row, 2));
        } else if (operation == QLatin1String("data")) {
            // a row that is not in the model, made through an index of another model
            QStandardItemModel other(10, 1);
            // The other model has ten rows so that its index for row 7 is valid and reaches the
            // bounds check of data().
            QVERIFY(!model.data(other.index(row, 0), NameRole).isValid());
        } else {
            QCOMPARE(model.at(row), nullptr);
        }

        QVERIFY(log.lines.isEmpty());
        QCOMPARE(names(model), QStringList({"A", "B", "C"}));
    }

    void removeRowsDeletesItemsWithOneCountChange()
    {
        ListModel model(new TestItem);
        fill(model, {"A", "B", "C"});
        // QPointer turns null once its object is deleted, without keeping it alive. It is filled
        // before the removal because the rows cannot be asked for afterwards.
        QPointer<ListItem> b = model.at(1);
        QPointer<ListItem> c = model.at(2);
        ModelLog log(&model);

        QVERIFY(model.removeRows(1, 2));

        QCOMPARE(log.lines, QStringList({"aboutToRemove 1-2", "removed 1-2", "count"}));
        // No event loop has run since the call, so the items must be deleted at once rather than
        // by deleteLater().
        QVERIFY(b.isNull());
        QVERIFY(c.isNull());
        QCOMPARE(names(model), QStringList({"A"}));
    }

    void removeRowsOfNoRowsAnnouncesNothing_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count");

        QTest::newRow("count 0") << 1 << 0;
        // Row 3 is one past the end. With a count of zero it is no error, just a removal that does
        // nothing and returns false.
        QTest::newRow("count 0 at end") << 3 << 0;
        QTest::newRow("negative count") << 2 << -1;
    }

    void removeRowsOfNoRowsAnnouncesNothing()
    {
        QFETCH(int, row);
        QFETCH(int, count);

        ListModel model(new TestItem);
        fill(model, {"A", "B", "C"});
        ModelLog log(&model);

        QVERIFY(!model.removeRows(row, count));

        QVERIFY(log.lines.isEmpty());
        QCOMPARE(names(model), QStringList({"A", "B", "C"}));
    }

    void removedItemIsDeletedWithoutTellingItsListeners()
    {
        ListModel model(new TestItem);
        fill(model, {"A", "B"});
        QPointer<ListItem> item = model.at(0);
        // The spy must stay at 0: the item is deleted, as the QPointer shows, but its listeners do
        // not get destroyed(). Code that holds items has to follow the model's row signals
        // instead.
        QSignalSpy destroyedSpy(item.data(), &QObject::destroyed);
        ModelLog log(&model);

        QVERIFY(model.removeRow(0));

        QVERIFY(item.isNull());
        QCOMPARE(destroyedSpy.count(), 0);
        QCOMPARE(log.lines, QStringList({"aboutToRemove 0-0", "removed 0-0", "count"}));
    }

    void removeOneRemovesOnlyRows()
    {
        ListModel model(new TestItem);
        fill(model, {"A", "B"});
        // Lives on the stack and never belongs to the model. removeOne() must refuse it by
        // pointer, since deleting it would destroy a local variable.
        TestItem stranger(QStringLiteral("X"));
        ModelLog log(&model);

        QVERIFY(!model.removeOne(nullptr));
        QVERIFY(!model.removeOne(&stranger));
        QVERIFY(log.lines.isEmpty());

        QVERIFY(model.removeOne(model.at(1)));
        QCOMPARE(names(model), QStringList({"A"}));
    }

    void swapExchangesRowsThroughTwoRemovalsAndTwoInsertions()
    {
        ListModel model(new TestItem);
        fill(model, {"A", "B", "C"});
        ListItem* a = model.at(0);
        ModelLog log(&model);

        model.swap(2, 0);

        QCOMPARE(names(model), QStringList({"C", "B", "A"}));
        // The higher row leaves first, so that row 0 keeps its index, and the lower one is filled
        // first, so that row 2 is a valid place again. The rows go A B C, A B, B, C B, C B A. The
        // count is announced at each of the four steps.
        QCOMPARE(log.lines,
            QStringList({"aboutToRemove 2-2", "removed 2-2", "count", "aboutToRemove 0-0",
                "removed 0-0", "count", "aboutToInsert 0-0", "inserted 0-0", "count",
                "aboutToInsert 2-2", "inserted 2-2", "count"}));

        // swapped items stay connected exactly once
        log.lines.clear();
        // Item A now sits in row 2. Taking a row disconnects its item and inserting connects it
        // again; a connection left over would show as doubled lines.
        emit a->dataChanged(NameRole);
        QCOMPARE(log.lines, QStringList({"data 2-2 {257}", "inner", "data 2-2 {258}", "inner"}));
    }

    void swapOfOneRowWithItselfDoesNothing()
    {
        ListModel model(new TestItem);
        fill(model, {"A", "B", "C"});
        ModelLog log(&model);

        model.swap(1, 1);

        QVERIFY(log.lines.isEmpty());
        QCOMPARE(names(model), QStringList({"A", "B", "C"}));
    }

    void clearRemovesEveryRowInOneRemoval()
    {
        ListModel model(new TestItem);
        ModelLog log(&model);

        // Clearing an empty model has no rows to announce and must not emit a count change either.
        model.clear();
        QVERIFY(log.lines.isEmpty());

        fill(model, {"A", "B", "C"});
        QPointer<ListItem> b = model.at(1);
        log.lines.clear();

        model.clear();

        QCOMPARE(log.lines, QStringList({"aboutToRemove 0-2", "removed 0-2", "count"}));
        QCOMPARE(model.count(), 0);
        QVERIFY(b.isNull());
    }

    void takenItemStaysAliveAndIsIgnored()
    {
        ListModel model(new TestItem);
        fill(model, {"A", "B"});
        ModelLog log(&model);

        // takeRow() hands ownership to the caller, so the scoped pointer deletes the item at the
        // end of the test.
        QScopedPointer<ListItem> taken(model.takeRow(0));

        QCOMPARE(taken->id(), QStringLiteral("A"));
        QCOMPARE(log.lines, QStringList({"aboutToRemove 0-0", "removed 0-0", "count"}));
        QCOMPARE(names(model), QStringList({"B"}));

        log.lines.clear();
        // Both signals are tried, as the model listens to each of them and must have let go of
        // both.
        emit taken->dataChanged(NameRole);
        emit taken->dataRolesChanged({NameRole});
        QVERIFY(log.lines.isEmpty());
    }

    void insertRowConnectsItemButSetRowDoesNot()
    {
        ListModel model(new TestItem);
        fill(model, {"A", "C"});
        auto* b = new TestItem(QStringLiteral("B"));
        auto* d = new TestItem(QStringLiteral("D"));
        ModelLog log(&model);

        model.insertRow(1, b);
        // Row 3 equals the current count, so setRow() extends the model by one row and announces
        // that like an insertion.
        model.setRow(3, d);

        QCOMPARE(names(model), QStringList({"A", "B", "C", "D"}));
        QCOMPARE(log.lines,
            QStringList({"aboutToInsert 1-1", "inserted 1-1", "count", "aboutToInsert 3-3",
                "inserted 3-3", "count"}));

        log.lines.clear();
        emit b->dataChanged(NameRole);
        emit d->dataChanged(NameRole);
        // Only the change of B arrives. An item placed with setRow() is in the model, but its
        // changes are not forwarded.
        QCOMPARE(log.lines, QStringList({"data 1-1 {257}", "inner", "data 1-1 {258}", "inner"}));
    }

    void lookupsFindItemsByPointerAndId()
    {
        ListModel model(new TestItem);
        // Two rows share the id B. find() returns the first of them, while lookups by pointer tell
        // the two apart.
        fill(model, {"A", "B", "B"});
        // Has the id of a real row but not its address, so the pointer lookups must miss it.
        TestItem stranger(QStringLiteral("B"));

        QCOMPARE(model.find(QStringLiteral("B")), model.at(1));
        QCOMPARE(model.find(QStringLiteral("Z")), nullptr);
        QCOMPARE(model.getRow(model.at(2)), 2);
        QCOMPARE(model.getRow(&stranger), -1);
        QCOMPARE(model.indexFromItem(model.at(2)), model.index(2, 0));
        QVERIFY(!model.indexFromItem(&stranger).isValid());
    }

    void destructionDeletesPrototypeAndItemsAfterAnnouncingRemoval()
    {
        auto* prototype = new TestItem;
        QPointer<ListItem> prototypeGuard = prototype;
        auto* model = new ListModel(prototype);
        fill(*model, {"A", "B"});
        QPointer<ListItem> a = model->at(0);
        // Outlives the model here, which lets it record what the destructor emits: one removal of
        // both rows and one count change.
        ModelLog log(model);

        delete model;

        QVERIFY(prototypeGuard.isNull());
        QVERIFY(a.isNull());
        QCOMPARE(log.lines, QStringList({"aboutToRemove 0-1", "removed 0-1", "count"}));
    }

    void modelPassesItemModelChecksThroughEveryOperation()
    {
        ListModel model(new TestItem);
        // Listens to the model's signals and checks the model's consistency at each of them,
        // reporting a violation as a test failure.
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        model.appendRow(new TestItem(QStringLiteral("A")));
        fill(model, {"B", "C", "D"});
        model.appendRows(QListExtended<ListItem*>());
        model.insertRow(0, new TestItem(QStringLiteral("Z")));
        model.insertRow(model.count(), new TestItem(QStringLiteral("E")));
        emit model.at(2)->dataChanged(NameRole);
        emit model.at(3)->dataChanged();
        emit model.at(1)->dataRolesChanged({NameRole, NotifierRole});
        // The rows are Z A B C D E. This swap gives E A B C D Z and the next one E D B C A Z.
        model.swap(0, 5);
        model.swap(4, 1);
        model.swap(2, 2);
        // Removing row 2 leaves E D C A Z, and the two rows from 1 on leave E A Z. Dropping row 0
        // and then taking the next one leaves Z alone, hence the count of 1.
        QVERIFY(model.removeRow(2));
        QVERIFY(!model.removeRows(1, 0));
        QVERIFY(model.removeRows(1, 2));
        QVERIFY(model.removeOne(model.at(0)));
        delete model.takeRow(0);
        QCOMPARE(model.count(), 1);
        fill(model, {"F", "G", "H"});
        model.clear();
        // The second call meets an empty model, and the fill after it shows that the model can
        // still be used.
        model.clear();
        fill(model, {"I"});
        QCOMPARE(names(model), QStringList({"I"}));
    }
};

// Starts a QCoreApplication, whose event loop the queued-signal test needs. The moc output below
// also covers TestItem, which is declared in this source file with Q_OBJECT.
QTEST_GUILESS_MAIN(TestListModel)
#include "tst_listmodel.moc"

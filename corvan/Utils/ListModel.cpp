/*
 * Keeps a list of row objects and tells the attached views about every insertion, removal and
 * change. Each edit of the list sits between the matching begin and end calls of
 * QAbstractListModel, with countChanged emitted after the end call, when the new count is already
 * readable. Rows added by append or insert are connected to the change handlers, which find the
 * row again from the signal's sender, so no row number is stored that later edits could make
 * stale.
 */
#include "ListModel.h"

#include "ListItem.h"

#include <utility>

namespace {

void logOutOfBounds(const char* operation, int row, int count)
{
    qCritical("ListModel, %s: Row, index out of bounds: row[%d] count[%d]", operation, row, count);
}

} // namespace

ListModel::ListModel(ListItem* prototype, QObject* parent)
    : QAbstractListModel(parent), prototype(prototype)
{
}

// Virtual calls made from here resolve to this class's own versions, so clear() runs the
// removeRows below even for a derived model. Removing rows does not need the prototype.
ListModel::~ListModel()
{
    delete prototype;
    prototype = nullptr;
    clear();
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    // A list has no rows below a row; answering the count there would make every row look
    // like the parent of the whole list.
    if (parent.isValid())
        return 0;
    return items.count();
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (row < 0 || row >= items.count()) {
        logOutOfBounds("data", row, items.count());
        return QVariant();
    }
    return items.at(row)->data(role);
}

QHash<int, QByteArray> ListModel::roleNames() const
{
    return prototype->roleNames();
}

void ListModel::appendRow(ListItem* item)
{
    appendRows(QListExtended<ListItem*> {item});
}

void ListModel::appendRows(const QListExtended<ListItem*>& newItems)
{
    // An empty range would be announced with its last row before its first.
    if (newItems.isEmpty())
        return;
    // With 3 rows present and 2 new ones, the announced range is 3 to 4.
    const int first = items.count();
    beginInsertRows(QModelIndex(), first, first + newItems.count() - 1);
    for (ListItem* item : newItems) {
        connectItem(item);
        items.append(item);
    }
    endInsertRows();
    emit countChanged();
}

void ListModel::insertRow(int row, ListItem* item)
{
    beginInsertRows(QModelIndex(), row, row);
    connectItem(item);
    items.insert(row, item);
    endInsertRows();
    emit countChanged();
}

// Inserts rather than replaces: the rows from this position on move up by one. The item is not
// connected here, which suits one that came from takeRow.
void ListModel::setRow(int row, ListItem* item)
{
    beginInsertRows(QModelIndex(), row, row);
    items.insert(row, item);
    endInsertRows();
    emit countChanged();
}

// Hands the item to the caller, who then owns it. Its signals stay connected, but while it is
// outside the list getRow gives -1 and the change handlers ignore it.
ListItem* ListModel::takeRow(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    ListItem* item = items.takeAt(row);
    endRemoveRows();
    emit countChanged();
    return item;
}

bool ListModel::removeRow(int row, const QModelIndex& parent)
{
    Q_UNUSED(parent)
    if (row < 0 || row >= items.count()) {
        logOutOfBounds("removeRow", row, items.count());
        return false;
    }
    beginRemoveRows(QModelIndex(), row, row);
    deleteItem(items.takeAt(row));
    endRemoveRows();
    emit countChanged();
    return true;
}

bool ListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    Q_UNUSED(parent)
    if (row < 0 || row + count > items.count()) {
        logOutOfBounds("removeRows", row, items.count());
        return false;
    }
    // Nothing to remove: announcing it would give a range whose last row precedes its first.
    if (count < 1)
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    // Later rows move down after each take, so the same index is taken every time.
    for (int i = 0; i < count; ++i)
        deleteItem(items.takeAt(row));
    endRemoveRows();
    emit countChanged();
    return true;
}

bool ListModel::removeOne(ListItem* item)
{
    if (!item)
        return false;
    const int row = getRow(item);
    if (row < 0)
        return false;
    return removeRow(row, QModelIndex());
}

void ListModel::clear()
{
    const int count = rowCount();
    if (count >= 1)
        removeRows(0, count);
}

// The higher row is taken first so that the lower index stays valid, and the lower one is refilled
// first so that the higher index is right again. For p q r s, swap(1, 3) leaves p r, then p s r,
// then p s r q.
void ListModel::swap(int a, int b)
{
    if (a == b)
        return;
    if (a > b)
        std::swap(a, b);
    // Taken items stay connected, so setRow puts them back without connecting them again.
    ListItem* itemB = takeRow(b);
    ListItem* itemA = takeRow(a);
    setRow(a, itemB);
    setRow(b, itemA);
}

ListItem* ListModel::at(int row) const
{
    if (row >= 0 && row < rowCount())
        return items.at(row);
    logOutOfBounds("at", row, items.count());
    return nullptr;
}

int ListModel::getRow(ListItem* item) const
{
    return items.indexOf(item);
}

QModelIndex ListModel::indexFromItem(const ListItem* item) const
{
    // The cast only matches the list's element type; the pointer is compared, not written through.
    const int row = items.indexOf(const_cast<ListItem*>(item));
    if (row < 0)
        return QModelIndex();
    return index(row, 0);
}

ListItem* ListModel::find(const QString& id) const
{
    for (ListItem* item : items) {
        if (item->id() == id)
            return item;
    }
    return nullptr;
}

void ListModel::handleItemChange(int role)
{
    const int row = getRow(qobject_cast<ListItem*>(sender()));
    if (row < 0)
        return;
    const QModelIndex changed = index(row, 0);
    // A negative role becomes an empty role list, which Qt's views read as every role having
    // changed.
    emit dataChanged(changed, changed, role >= 0 ? QVector<int> {role} : QVector<int>());
    emit innerDataChanged();
}

void ListModel::handleItemChange(QVector<int> roles)
{
    const int row = getRow(qobject_cast<ListItem*>(sender()));
    // An empty list must stop here, since passing it on would announce a change of all roles.
    if (row < 0 || roles.isEmpty())
        return;
    const QModelIndex changed = index(row, 0);
    emit dataChanged(changed, changed, roles);
    emit innerDataChanged();
}

void ListModel::connectItem(ListItem* item)
{
    connect(item, qOverload<int>(&ListItem::dataChanged), this,
        qOverload<int>(&ListModel::handleItemChange));
    connect(item, &ListItem::dataRolesChanged, this,
        qOverload<QVector<int>>(&ListModel::handleItemChange));
}

void ListModel::deleteItem(ListItem* item)
{
    // Drops every connection of the item's signals, its destroyed() notification included.
    item->disconnect();
    delete item;
}

#pragma once

#include "corvan_global.h"

#include <QAbstractListModel>
#include <QList>
#include <QVector>

class ListItem;

// The library's list template: a QList that converts from and to QList.
template<typename T>
class QListExtended : public QList<T>
{
public:
    using QList<T>::QList;
    QListExtended() = default;
    QListExtended(const QList<T>& other) : QList<T>(other) { }
};

// List model whose rows are ListItem objects owned by the model. An item's change signals
// become the model's dataChanged for the item's row. Belongs to one thread (the views').
class CORVAN_EXPORT ListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // Takes ownership of the prototype, which only serves for its role names; must not be null.
    explicit ListModel(ListItem* prototype, QObject* parent = nullptr);
    ~ListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    QHash<int, QByteArray> roleNames() const override;

    virtual bool removeRow(int row, const QModelIndex& parent = QModelIndex());
    virtual bool removeOne(ListItem* item);

    int count() const { return items.count(); }

    void appendRow(ListItem* item);
    void appendRows(const QListExtended<ListItem*>& newItems);
    void insertRow(int row, ListItem* item);
    void setRow(int row, ListItem* item);
    ListItem* takeRow(int row);
    void clear();
    void swap(int a, int b);

    ListItem* at(int row) const;
    int getRow(ListItem* item) const;
    QModelIndex indexFromItem(const ListItem* item) const;
    ListItem* find(const QString& id) const;

signals:
    void innerDataChanged();
    void countChanged();

private slots:
    void handleItemChange(int role = -1);
    void handleItemChange(QVector<int> roles);

protected:
    ListItem* prototype;
    QList<ListItem*> items; // rows in row order, each owned

private:
    void connectItem(ListItem* item);
    void deleteItem(ListItem* item);
};

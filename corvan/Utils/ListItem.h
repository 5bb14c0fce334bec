#pragma once

#include "corvan_global.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QVariant>
#include <QVector>

// One row of a ListModel. Every change is also announced on the fixed role 257
// ("notifierInt"), so a QML binding on that role is re-evaluated on any change of the row.
class CORVAN_EXPORT ListItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int notifierInt READ notifierInt)

public:
    static constexpr int NotifierRole = 257;

    // Inline so that the item's own hookups are made before a model connects to it: the
    // role-257 announcement then always reaches the model first.
    explicit ListItem(QObject* parent = nullptr) : QObject(parent)
    {
        connect(this, qOverload<int>(&ListItem::dataChanged), this,
            qOverload<int>(&ListItem::onDataChanged));
        connect(this, &ListItem::dataRolesChanged, this, &ListItem::onDataRolesChanged);
    }

    virtual QString id() const = 0;
    virtual QVariant data(int role) const;
    virtual QHash<int, QByteArray> roleNames() const;

    int notifierInt() const { return 0; }

signals:
    // role -1 stands for every role of the row
    void dataChanged(int role = -1);
    void dataRolesChanged(QVector<int> roles);
    void notify();

private slots:
    void onDataChanged(int role = -1);
    void onDataRolesChanged(QVector<int> roles);
};

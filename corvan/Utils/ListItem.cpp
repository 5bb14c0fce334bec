/*
 * Answers the notifier role with a constant 0 and repeats other changes on that role, skipping its
 * own so that the announcement cannot recurse.
 */
#include "ListItem.h"

QVariant ListItem::data(int role) const
{
    if (role == NotifierRole)
        return 0;
    return QVariant();
}

QHash<int, QByteArray> ListItem::roleNames() const
{
    return {{NotifierRole, QByteArrayLiteral("notifierInt")}};
}

void ListItem::onDataChanged(int role)
{
    if (role != NotifierRole)
        emit dataChanged(NotifierRole);
}

void ListItem::onDataRolesChanged(QVector<int> roles)
{
    if (!roles.contains(NotifierRole))
        emit dataChanged(NotifierRole);
}

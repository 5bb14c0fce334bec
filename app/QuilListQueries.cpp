#include "QuilListQueries.h"

#include <QObject>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVector>

int QuilListQueries::dropQueued(QObject* root)
{
    if (!root)
        return 0;
    int dropped = 0;
    // An item is most often both an object child and a child item of its parent.
    QSet<QObject*> seen;
    QVector<QObject*> pending {root};
    while (!pending.isEmpty()) {
        QObject* object = pending.takeLast();
        if (seen.contains(object))
            continue;
        seen.insert(object);
        pending += QVector<QObject*>::fromList(object->children());
        if (const auto* item = qobject_cast<QQuickItem*>(object)) {
            const QList<QQuickItem*> childItems = item->childItems();
            for (QQuickItem* child : childItems)
                pending.append(child);
        }
        if (!object->inherits("QQuickXmlListModel"))
            continue;
        // The text first: a model with both reads the text, and one left with either reloads.
        object->setProperty("xml", QString());
        object->setProperty("source", QUrl());
        ++dropped;
    }
    return dropped;
}

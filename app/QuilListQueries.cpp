#include "QuilListQueries.h"

#include <QAbstractItemModel>
#include <QString>
#include <QUrl>

int QuilListQueries::dropQueued(QObject* root)
{
    if (!root)
        return 0;
    int dropped = 0;
    for (QAbstractItemModel* model : root->findChildren<QAbstractItemModel*>()) {
        if (!model->inherits("QQuickXmlListModel"))
            continue;
        // The text first: a model with both reads the text, and one left with either reloads.
        model->setProperty("xml", QString());
        model->setProperty("source", QUrl());
        ++dropped;
    }
    return dropped;
}

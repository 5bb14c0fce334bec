/*
 * Gives the input list its prototype row and collects the items of any list as pointers, not
 * copies.
 */
#include "ZrqInputListModel.h"

#include "ZrqInputItem.h"

ZrqInputListModel::ZrqInputListModel(QObject* parent) : ListModel(new ZrqInputItem(), parent) { }

QList<ListItem*> collectListItems(ListModel* model)
{
    QList<ListItem*> items;
    if (!model)
        return items;
    for (int row = 0; row < model->rowCount(); ++row)
        items << model->at(row);
    return items;
}

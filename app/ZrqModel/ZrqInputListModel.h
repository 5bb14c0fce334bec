#pragma once

#include "ListModel.h"

// The device's six inputs.
class ZrqInputListModel : public ListModel
{
    Q_OBJECT

public:
    explicit ZrqInputListModel(QObject* parent = nullptr);
};

// The items of every row of a list in row order; empty for a null list.
QList<ListItem*> collectListItems(ListModel* model);

/*
 * Builds the patch list on a prototype row without input.
 */
#include "ZrqInputPatchListModel.h"

#include "ZrqInputPatchItem.h"

ZrqInputPatchListModel::ZrqInputPatchListModel(QObject* parent)
    : ListModel(new ZrqInputPatchItem(), parent)
{
}

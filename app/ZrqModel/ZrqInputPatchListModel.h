#pragma once

#include "ListModel.h"

// The inputs of one pre-processing channel with their patch state, one row per input in the
// input list's order.
class ZrqInputPatchListModel : public ListModel
{
    Q_OBJECT

public:
    explicit ZrqInputPatchListModel(QObject* parent = nullptr);
};

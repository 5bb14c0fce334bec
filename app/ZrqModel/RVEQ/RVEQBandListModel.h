#pragma once

#include "ListModel.h"

// The band rows of one EQ editor, in device order.
class RVEQBandListModel : public ListModel
{
    Q_OBJECT

public:
    explicit RVEQBandListModel(QObject* parent = nullptr);
};

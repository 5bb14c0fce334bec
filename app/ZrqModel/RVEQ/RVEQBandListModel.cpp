/*
 * Gives the base list a default band, index -1, as prototype.
 */
#include "RVEQBandListModel.h"

#include "RVEQBand.h"

RVEQBandListModel::RVEQBandListModel(QObject* parent) : ListModel(new RVEQBand(), parent) { }

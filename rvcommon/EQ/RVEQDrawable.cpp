/*
 * Supplies defaults for subclasses: a band counts as used, and both setters ignore their value.
 */
#include "RVEQDrawable.h"

RVEQDrawable::RVEQDrawable(QObject* p_parent)
    : QObjectXML(p_parent)
{
}

RVEQDrawable::~RVEQDrawable() = default;

void RVEQDrawable::setOn(CorvanConstants::RVBOOL) { }

bool RVEQDrawable::used() const
{
    return true;
}

void RVEQDrawable::setUsed(bool) { }

/*
 * Defines construction and destruction; a non-null parent owns the worker.
 */
#include "RVEQWorker.h"

RVEQWorker::RVEQWorker(QObject* p_parent)
    : QObject(p_parent)
{
}

RVEQWorker::~RVEQWorker() = default;

#pragma once

#include "rvcommon_global.h"

#include <QObject>

// A worker object of the EQ curve generation, kept for its meta-object; nothing creates one.
class RVCOMMON_EXPORT RVEQWorker : public QObject
{
    Q_OBJECT

public:
    explicit RVEQWorker(QObject* p_parent = nullptr);
    ~RVEQWorker() override;
};

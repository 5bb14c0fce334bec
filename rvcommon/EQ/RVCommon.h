#pragma once

#include "rvcommon_global.h"

#include <QObject>

// Front door of the library for a host: the module slots and the registration of RVCommon's
// meta-types and QML types. Meant for the host's main thread; nothing here is locked.
class RVCOMMON_EXPORT RVCommon : public QObject
{
    Q_OBJECT

public:
    explicit RVCommon(QObject* p_parent = nullptr);
    ~RVCommon() override;

    static RVCommon* instance();
    static void closeInstance();

    // Registers Corvan's types, then RVCommon's meta-types, the singleton "RVCommonUtils" and the
    // enumeration-only types in "DUZizev.ui" 1.0. Call it before a QML engine loads the module;
    // a second call registers nothing new.
    static void initializeTypes();

    static RVCommon* INSTANCE;

public slots:
    static void onOpenningModule();
    // Deletes the singleton.
    static void onLeavingModule();
};

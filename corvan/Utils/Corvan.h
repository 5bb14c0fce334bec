#pragma once

#include "CorvanConstants.h"
#include "corvan_global.h"

#include <QHash>
#include <QObject>
#include <QString>

// Module object of the library: entry and exit point for a host, registry of the localised-string
// tables and lazily created singleton. Nothing here is locked: the members are meant for the
// thread that opens and leaves modules, while no other thread looks strings up.
class CORVAN_EXPORT Corvan : public QObject
{
    Q_OBJECT

public:
    explicit Corvan(QObject* parent = nullptr);
    ~Corvan() override;

    static Corvan* instance();
    static void closeInstance();

    // The registry does not own the tables; they must outlive their registration.
    static void addQLocalTable(const QString& name, const CorvanConstants::LocalizedTable* table);
    static const CorvanConstants::LocalizedTable* qLocalTableForName(const QString& name);

    // Registers the library's meta-types and its QML types in "DUZizev.ui" 1.0 (defined with the
    // application services). No guard: a second call repeats every registration harmlessly.
    static void initializeTypes();

    static Corvan* INSTANCE;
    static QHash<QString, const CorvanConstants::LocalizedTable*> g_qLocalizedTables;

public slots:
    // Registers the library's own table under "QLocalizable".
    static void onOpenningModule();
    // Empties the registry and deletes the singleton.
    static void onLeavingModule();
};

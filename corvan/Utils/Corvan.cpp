/*
 * Holds the shared module object and the registry in which CorvanConstants looks up its texts. The
 * library's own texts can be found only between onOpenningModule and onLeavingModule.
 */
#include "Corvan.h"

#include "ModuleLog.h"
#include "QLocalizable.h"

Corvan* Corvan::INSTANCE = nullptr;
QHash<QString, const CorvanConstants::LocalizedTable*> Corvan::g_qLocalizedTables;

Corvan::Corvan(QObject* parent) : QObject(parent) { }

Corvan::~Corvan()
{
    // No destination is added here: the logger keeps the record until the module has one.
    const ModuleLog log(QString::fromLatin1(metaObject()->className()));
    MODULE_LOG(log, Debug, QStringLiteral("# Corvan invalidation"));
}

Corvan* Corvan::instance()
{
    if (!INSTANCE)
        INSTANCE = new Corvan();
    return INSTANCE;
}

void Corvan::closeInstance()
{
    // Deleting null does nothing, so a second close is harmless; the reset lets instance() make a
    // new object afterwards.
    delete INSTANCE;
    INSTANCE = nullptr;
}

void Corvan::addQLocalTable(const QString& name, const CorvanConstants::LocalizedTable* table)
{
    // A second table under the same name replaces the first.
    g_qLocalizedTables.insert(name, table);
}

const CorvanConstants::LocalizedTable* Corvan::qLocalTableForName(const QString& name)
{
    return g_qLocalizedTables.value(name, nullptr);
}

void Corvan::onOpenningModule()
{
    addQLocalTable(QString::fromLatin1(QLocalizable::staticMetaObject.className()),
        &QLocalizable::k_CorvanLocalizableHash);
}

void Corvan::onLeavingModule()
{
    g_qLocalizedTables.clear();
    closeInstance();
}

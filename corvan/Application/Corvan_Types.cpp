/*
 * Makes the message, data and error types known to Qt's meta-type system by name, so that variants
 * and queued signals can carry them, then exposes the QML-facing types in one QML module. The
 * helpers hold the two repeated pieces: the double registration and the error text for types that
 * QML may name but not create.
 */
#include "Corvan.h"

#include "CorvanConstants.h"
#include "QApplicationMessage.h"
#include "QApplicationMessageAction.h"
#include "QBackupDocument.h"
#include "QCoreWindowController.h"
#include "QDocument.h"
#include "QRawData.h"
#include "TranslationController.h"

#include <QMetaType>
#include <QtQml>

namespace {

constexpr const char* kQmlModule = "DUZizev.ui";
constexpr int kQmlMajor = 1;
constexpr int kQmlMinor = 0;

// Registers T under its declared name, then the short name as an alias of it; where the declared
// registration fails, the short name is registered on its own. Repeating it re-registers the same
// ids and aliases.
template<typename T>
void registerWithAlias(const char* p_name)
{
    // In the fallback the pointer is a mere marker: being non-null, it makes Qt skip the search
    // for a declared id to alias. It is not dereferenced.
    if (qRegisterMetaType<T>() > QMetaType::UnknownType)
        qRegisterMetaType<T>(p_name);
    else
        qRegisterMetaType<T>(p_name, reinterpret_cast<T*>(quintptr(-1)));
}

QString cannotBeCreated(const char* p_typeName)
{
    return QStringLiteral("The type %1 cannot be created in QML.").arg(QLatin1String(p_typeName));
}

} // namespace

// Call this before loading QML that imports the module or making queued connections that carry
// these types.
void Corvan::initializeTypes()
{
    registerWithAlias<QRawData>("QRawData");
    registerWithAlias<QApplicationMessage>("QApplicationMessage");
    // The nested enums get unqualified names, which a signal declared inside the class may use in
    // its signature.
    registerWithAlias<QApplicationMessage::AppMessageState>("AppMessageState");
    registerWithAlias<QApplicationMessage::AppMessageLevel>("AppMessageLevel");
    registerWithAlias<QApplicationMessage::AppMessageType>("AppMessageType");
    registerWithAlias<QApplicationMessage::AppMessageOption>("AppMessageOption");
    registerWithAlias<QApplicationMessage::AppMessageOptions>("AppMessageOptions");
    registerWithAlias<QApplicationMessage::AppMessageReleaseMode>("AppMessageReleaseMode");
    registerWithAlias<CorvanConstants::RVBOOL>("RVBOOL");
    registerWithAlias<CorvanConstants::QError>("QError");
    qRegisterMetaType<QCoreWindowController>("QCoreWindowController");

    qmlRegisterType<TranslationController>(
        kQmlModule, kQmlMajor, kQmlMinor, "TranslationController");
    // Usable from QML as the type of a property, but without a name there.
    qmlRegisterAnonymousType<QCoreWindowController>(kQmlModule, kQmlMajor);
    qmlRegisterUncreatableType<QBackupDocument>(
        kQmlModule, kQmlMajor, kQmlMinor, "QBackupDocument", cannotBeCreated("QBackupDocument"));
    qmlRegisterUncreatableType<QDocument>(
        kQmlModule, kQmlMajor, kQmlMinor, "QDocument", cannotBeCreated("QDocument"));
    qmlRegisterType<QApplicationMessage>(kQmlModule, kQmlMajor, kQmlMinor, "QApplicationMessage");
    qmlRegisterUncreatableType<QApplicationMessageAction>(kQmlModule, kQmlMajor, kQmlMinor,
        "QApplicationMessageAction", cannotBeCreated("QApplicationMessageAction"));
    qmlRegisterUncreatableMetaObject(CorvanConstants::staticMetaObject, kQmlModule, kQmlMajor,
        kQmlMinor, "CorvanConstants", QStringLiteral("Error: access to enums and flags only."));
}

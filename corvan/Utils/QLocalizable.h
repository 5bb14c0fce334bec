#pragma once

#include "corvan_global.h"

#include <QHash>
#include <QObject>
#include <QString>

// The library's table of default English texts, registered under the class name "QLocalizable".
class CORVAN_EXPORT QLocalizable
{
    Q_GADGET

public:
    static const QHash<QString, const char*> k_CorvanLocalizableHash;
};

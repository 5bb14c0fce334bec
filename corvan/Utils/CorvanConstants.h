#pragma once

#include "corvan_global.h"

#include <QMetaType>
#include <QSharedPointer>
#include <QString>

class CORVAN_EXPORT CorvanConstants
{
public:
    // Error record of the libraries. A zero record (code 0, type 0, empty message) means no error.
    class CORVAN_EXPORT QError
    {
    public:
        QError() = default;
        QError(const QString& message, int code, int type)
            : code(code), type(type), message(message)
        {
        }

        int code = 0;
        int type = 0; // user-message type used to show it; 3 is a pop-up
        QString message;
    };

    // Replaces what *out holds with a new heap record owned by the caller. False when out is null.
    static bool makeError(QError** out, const QString& message, int code, int type);
    static QSharedPointer<QError> makeError(const QString& message, int code, int type);
    static bool makeError(QSharedPointer<QError>* out, const QString& message, int code, int type);
    static bool makeError(QError& error, const QString& message, int code, int type);
    static QSharedPointer<QError> copyError(const QError& error);
    static QError copyErrorNoPointer(QError* error);
};

Q_DECLARE_METATYPE(CorvanConstants::QError)

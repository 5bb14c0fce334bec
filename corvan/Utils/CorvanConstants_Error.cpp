/*
 * Fills error records for the forms in which callers hold them: an owned raw pointer, a shared
 * pointer or a plain object. The two forms that write through a pointer return false when it is
 * null.
 */
#include "CorvanConstants.h"

bool CorvanConstants::makeError(QError** out, const QString& message, int code, int type)
{
    if (!out)
        return false;
    // The old record goes first, so *out must be null or a heap record, and message must not refer
    // to that record's own text.
    delete *out;
    *out = new QError(message, code, type);
    return true;
}

QSharedPointer<CorvanConstants::QError> CorvanConstants::makeError(
    const QString& message, int code, int type)
{
    return QSharedPointer<QError>::create(message, code, type);
}

bool CorvanConstants::makeError(
    QSharedPointer<QError>* out, const QString& message, int code, int type)
{
    if (!out)
        return false;
    *out = makeError(message, code, type);
    return true;
}

bool CorvanConstants::makeError(QError& error, const QString& message, int code, int type)
{
    error.code = code;
    error.type = type;
    error.message = message;
    return true;
}

QSharedPointer<CorvanConstants::QError> CorvanConstants::copyError(const QError& error)
{
    return QSharedPointer<QError>::create(error);
}

CorvanConstants::QError CorvanConstants::copyErrorNoPointer(QError* error)
{
    return error ? *error : QError();
}

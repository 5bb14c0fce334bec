#pragma once

#include "corvan_global.h"

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// Shared enumerations, constants and services of the libraries; everything is static.
class CORVAN_EXPORT CorvanConstants
{
    Q_GADGET

public:
    // Key-to-default-text table of localised strings; the "CTXT" entry holds the translation
    // context of its texts.
    using LocalizedTable = QHash<QString, const char*>;

    // Tri-state: RVWARNING for a mixed or undetermined value. Stored values outside the range are
    // read as RVWARNING, hence the fixed underlying type.
    enum RVBOOL : int { RVNO = 0, RVYES = 1, RVWARNING = 2 };
    Q_ENUM(RVBOOL)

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

    static const QString kXMLDateFormat;
    static const QString kXMLDateAndTimeFormat;
    static const QString kXMLDateAndTimeFullFormat;
    static const QString kDateFormatSlash;
    static const QString kDateFormatShort;
    static const QString kRVTimeFormatH;
    static const QString kRVTimeFormatMs;
    static const QString kLocalizedContextString;
    static const QString kRVMessageHandlerModule;
    // As the only key of a by-keys value request of a serialisable object: all keys.
    static const QString& RVAllKeys;
    // Returned by reference when there is nothing to return.
    static const QString kNullString;
    static const QStringList kNullStringList;
    static const QVariant kNullVariant;
    static const QHash<QString, QVariant> kNullVariantHash;
    static const int kMonthsNumberForBackupFilesSaving = 3;

    // Tri-state conversions.
    using RVBoolEvaluator = std::function<bool(void* object, bool* ignore)>;
    static RVBOOL RVBoolFromBool(bool b);
    static RVBOOL RVBoolFromBoolAndWarning(bool b, bool warning);
    static bool BoolFromRVBool(RVBOOL value, bool warningValue);
    static RVBOOL RVBoolNegate(RVBOOL value);
    static RVBOOL RVNextOnForOn(RVBOOL value);
    // The common result of the evaluator over the objects it does not ignore: RVWARNING when they
    // disagree, the default value when there is none.
    static RVBOOL RVBoolFromBoolEvaluation(
        void** objects, int count, const RVBoolEvaluator& evaluator, RVBOOL defaultValue);

    // Rectangles as "{x; y; width; height}".
    static QString qStringFromQRect(const QRect& rect);
    static QString qStringFromQRect(const QRectF& rect);
    static QRect qRectFromString(const QString& text);
    static QRectF qRectFFromString(const QString& text);

    // Standard folders, cached on first use; kNullString and an error when unavailable.
    static const QString& qLibraryPath(QError** error);
    static const QString& qCachesPath(QError** error);
    // Without an error out-parameter the path is returned unchecked; with one it must be a
    // folder that holds at least one entry.
    static const QString& qBackupsPath(QError** error);
    static int qDoubleClickInterval();
    static QString qUserName();

    // Forwards Qt's messages to the logger while the logger exists and writes to files. Install
    // it with qInstallMessageHandler.
    static void RVMessageHandler(
        QtMsgType type, const QMessageLogContext& context, const QString& message);

    // Localised strings. An empty table name means "QLocalizable"; a key that no registered table
    // holds comes back unchanged.
    static QString qLocalizedStringFromTable(
        const QString& key, const LocalizedTable* table, const char* disambiguation, int n);
    static QString qLocalizedString(const QString& key, const QString& tableName = QString(),
        const QString& disambiguation = QString());
    static QString qNumberedLocalizedString(
        const QString& key, int count, const QString& tableName = QString());
    static QString qAgreementLocalizedString(const QString& key, int count);
    static QString qLocalizedStringWithState(const QString& key, RVBOOL state, int count);
    static QString qEnumerationString(const QStringList& items);
    static QString qLimitedEnumerationString(
        const QStringList& items, int limit, const QString& itemKey);
    static QString qKeyForLocalizedStringFromTable(
        const QString& text, const LocalizedTable* table);
};

Q_DECLARE_METATYPE(CorvanConstants::QError)

/*
 * Supplies the library's shared constants and the static helpers built on them: three-valued
 * booleans, rectangles as text, standard folders, Qt message logging and localised strings. The
 * localisation helpers build on each other: the counted, state and enumeration forms derive a key,
 * qLocalizedString searches the tables registered in Corvan for it, and qLocalizedStringFromTable
 * has Qt translate the source text found there. A failed search hands back the key itself, and the
 * callers rely on that to recognise a miss.
 */
#include "CorvanConstants.h"

#include "Corvan.h"
#include "QLoggerManager.h"
#include "RVStringUtils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

namespace {

// The name under which Corvan::onOpenningModule registers the library's own table.
const QString kDefaultTableName = QStringLiteral("QLocalizable");
const QString kAllKeys = QStringLiteral("_RVAllKeys");
// Qt's own default, answered where no platform theme can be asked.
constexpr int kDefaultDoubleClickInterval = 400;

QString localizedKey(const char* pattern, const QString& key)
{
    return QString::fromLatin1(pattern).arg(key);
}

} // namespace

const QString CorvanConstants::kXMLDateFormat = QStringLiteral("yyyy-MM-dd");
const QString CorvanConstants::kXMLDateAndTimeFormat = QStringLiteral("yyyy-MM-dd-HH:mm:ss");
const QString CorvanConstants::kXMLDateAndTimeFullFormat
    = QStringLiteral("yyyy-MM-dd-HH:mm:ss.zzz");
const QString CorvanConstants::kDateFormatSlash = QStringLiteral("yyyy/MM/dd");
const QString CorvanConstants::kDateFormatShort = QStringLiteral("yyyyMMdd");
const QString CorvanConstants::kRVTimeFormatH = QStringLiteral("HH:mm:ss");
const QString CorvanConstants::kRVTimeFormatMs = QStringLiteral("mm:ss.zzz");
const QString CorvanConstants::kLocalizedContextString = QStringLiteral("CTXT");
const QString CorvanConstants::kRVMessageHandlerModule = QStringLiteral("RVMessageHandler");
const QString& CorvanConstants::RVAllKeys = kAllKeys;
// The path functions return this by reference when they have no folder, so it has to outlive every
// call.
const QString CorvanConstants::kNullString;
const QStringList CorvanConstants::kNullStringList;
const QVariant CorvanConstants::kNullVariant;
const QHash<QString, QVariant> CorvanConstants::kNullVariantHash;
// The value stands in the class; this definition gives the constant storage, so that it can be
// bound to a reference.
const int CorvanConstants::kMonthsNumberForBackupFilesSaving;

CorvanConstants::RVBOOL CorvanConstants::RVBoolFromBool(bool b)
{
    return b ? RVYES : RVNO;
}

CorvanConstants::RVBOOL CorvanConstants::RVBoolFromBoolAndWarning(bool b, bool warning)
{
    // The warning wins over b, whatever b is.
    return warning ? RVWARNING : RVBoolFromBool(b);
}

bool CorvanConstants::BoolFromRVBool(RVBOOL value, bool warningValue)
{
    switch (value) {
    case RVYES:
        return true;
    case RVNO:
        return false;
    default:
        return warningValue;
    }
}

CorvanConstants::RVBOOL CorvanConstants::RVBoolNegate(RVBOOL value)
{
    switch (value) {
    case RVYES:
        return RVNO;
    case RVNO:
        return RVYES;
    default:
        return RVWARNING;
    }
}

CorvanConstants::RVBOOL CorvanConstants::RVNextOnForOn(RVBOOL value)
{
    // Both RVYES and RVWARNING lead to RVNO, so a mixed state is switched off first and on by the
    // next step.
    return value == RVNO ? RVYES : RVNO;
}

// Reduces the evaluator's answers for several objects to one state. Objects it marks as ignored do
// not count: true, ignored, true gives RVYES, while true, false gives RVWARNING at once, without
// asking about the rest. With no objects, or with all of them ignored, the default value is
// returned.
CorvanConstants::RVBOOL CorvanConstants::RVBoolFromBoolEvaluation(
    void** objects, int count, const RVBoolEvaluator& evaluator, RVBOOL defaultValue)
{
    if (count <= 0)
        return defaultValue;
    bool taken = false;
    bool common = false;
    for (int i = 0; i < count; ++i) {
        bool ignore = false;
        const bool result = evaluator(objects[i], &ignore);
        if (ignore)
            continue;
        if (!taken) {
            // The first answer that counts becomes the one the others are compared with.
            taken = true;
            common = result;
        } else if (result != common) {
            return RVWARNING;
        }
    }
    return taken ? RVBoolFromBool(common) : defaultValue;
}

QString CorvanConstants::qStringFromQRect(const QRect& rect)
{
    return QString::asprintf("{%d; %d; %d; %d}", rect.x(), rect.y(), rect.width(), rect.height());
}

QString CorvanConstants::qStringFromQRect(const QRectF& rect)
{
    // %f writes six decimals, so finer fractions are rounded: 0.1234567 becomes 0.123457.
    return QString::asprintf("{%f; %f; %f; %f}", rect.x(), rect.y(), rect.width(), rect.height());
}

// Reads x, y, width and height in that order. Empty text, or a number that cannot be read, gives
// the zero rectangle, never a partly filled one.
QRect CorvanConstants::qRectFromString(const QString& text)
{
    if (text.isEmpty())
        return QRect(0, 0, 0, 0);
    int values[4] = {};
    int end = 0;
    for (int& value : values) {
        // Each scan starts where the previous one ended, so end has to be carried through the
        // loop.
        if (!RVStringUtils::scanInt(text, end, &value, &end))
            return QRect(0, 0, 0, 0);
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

QRectF CorvanConstants::qRectFFromString(const QString& text)
{
    if (text.isEmpty())
        return QRectF(0, 0, 0, 0);
    double values[4] = {};
    int end = 0;
    for (double& value : values) {
        if (!RVStringUtils::scanDouble(text, end, &value, &end))
            return QRectF(0, 0, 0, 0);
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

const QString& CorvanConstants::qLibraryPath(QError** error)
{
    // Looked up once, on the first call. Being static, the list also keeps the returned reference
    // valid.
    static const QStringList folders
        = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    if (!folders.isEmpty() && !folders.first().isEmpty())
        return folders.first();
    makeError(error, QObject::tr("No Library directory."), 3, 3);
    return kNullString;
}

const QString& CorvanConstants::qCachesPath(QError** error)
{
    static const QStringList folders
        = QStandardPaths::standardLocations(QStandardPaths::CacheLocation);
    if (!folders.isEmpty() && !folders.first().isEmpty())
        return folders.first();
    makeError(error, QObject::tr("No Cache directory."), 3, 3);
    return kNullString;
}

// Without an error pointer the path is returned unchecked, so a caller can use it before the
// folder exists. With one, the folder must exist and hold at least one entry, hidden and system
// ones included; otherwise the error is made and the null string returned. Only the path is
// cached: the folder is examined on each such call.
const QString& CorvanConstants::qBackupsPath(QError** error)
{
    static const QString path = RVStringUtils::stringWithPath(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
        QStringLiteral("sessions"));
    if (!error)
        return path;
    if (!path.isEmpty()) {
        const QDir folder(path);
        if (folder.exists() && !folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
            return path;
    }
    makeError(error, QObject::tr("No backup directory."), 3, 3);
    return kNullString;
}

int CorvanConstants::qDoubleClickInterval()
{
    // Qt asks the platform integration, which only a GUI application has.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return kDefaultDoubleClickInterval;
    return QApplication::doubleClickInterval();
}

QString CorvanConstants::qUserName()
{
    return QString::fromLatin1(qgetenv("USERNAME"));
}

void CorvanConstants::RVMessageHandler(
    QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Never create the logger from here, and stay silent while it writes to the console: its
    // console output goes through Qt's message functions and would come back to this handler.
    if (!QLogger::QLoggerManager::instanceIsAlive())
        return;
    QLogger::QLoggerManager* logger = QLogger::QLoggerManager::getInstance();
    if (logger->defaultMode() != QLogger::FileOnly)
        return;

    // Qt may leave file and function null in the context, as release builds do by default, so both
    // are tested before use.
    const bool hasFile = context.file && *context.file;
    const bool hasFunction = context.function && *context.function;
    QString prefix;
    if (hasFile || hasFunction) {
        prefix = QStringLiteral("{%1|%2").arg(QString::fromLatin1(hasFile ? context.file : ""),
            QString::fromLatin1(hasFunction ? context.function : ""));
        if (context.line > 0)
            prefix += QStringLiteral(":%1").arg(context.line);
        prefix += QLatin1Char('}');
    }

    QString text;
    QLogger::LogLevel level = QLogger::Debug;
    switch (type) {
    case QtDebugMsg:
        text = QStringLiteral("[qDebug] %1").arg(message);
        level = QLogger::Debug;
        break;
    case QtWarningMsg:
        text = QStringLiteral("[qWarning] %1").arg(message);
        level = QLogger::Warning;
        break;
    case QtCriticalMsg:
        text = QStringLiteral("[qCritical] %1").arg(message);
        level = QLogger::Error;
        break;
    case QtFatalMsg:
        text = QStringLiteral("[qFatal] %1").arg(message);
        level = QLogger::Fatal;
        break;
    case QtInfoMsg:
        text = QStringLiteral("[qInfo] %1").arg(message);
        level = QLogger::Info;
        break;
    default:
        // A message type not listed above is not logged.
        return;
    }

    logger->addDestination(QString(), kRVMessageHandlerModule, QLogger::Trace, QString(),
        QLogger::LogMode(-1), QLogger::LogFileDisplay(-1), QLogger::LogMessageDisplays());
    logger->enqueueMessage(kRVMessageHandlerModule, level, prefix + text,
        QStringLiteral("RVMessageHandler"), QStringLiteral(__FILE__), __LINE__);
}

// Returns the translation of the source text the table holds for the key. A missing key yields a
// null source, which Qt translates to an empty string, and the key comes back instead. When the
// key is there but no translator knows the text, Qt returns the source text itself, so the table's
// wording is shown.
QString CorvanConstants::qLocalizedStringFromTable(
    const QString& key, const LocalizedTable* table, const char* disambiguation, int n)
{
    if (!table)
        return key;
    const char* source = table->value(key, nullptr);
    const char* context = table->value(kLocalizedContextString, nullptr);
    const QString translation = QCoreApplication::translate(context, source, disambiguation, n);
    return translation.isEmpty() ? key : translation;
}

// Searches the named table first, then the other registered ones, and returns the key when none
// has a text for it. A text equal to its key counts as a miss, so the search goes on past it.
QString CorvanConstants::qLocalizedString(
    const QString& key, const QString& tableName, const QString& disambiguation)
{
    const QString name = tableName.isEmpty() ? kDefaultTableName : tableName;
    const QByteArray nameDisambiguation = name.toLocal8Bit();
    const QString own = qLocalizedStringFromTable(
        key, Corvan::qLocalTableForName(name), nameDisambiguation.constData(), -1);
    if (!own.isNull() && own != key)
        return own;

    // Unlocked read: the registry changes only while modules open or leave.
    const QByteArray callerDisambiguation = disambiguation.toLocal8Bit();
    // QHash has no fixed order: when several of these tables hold the key, which one answers is
    // not determined.
    for (auto it = Corvan::g_qLocalizedTables.cbegin(); it != Corvan::g_qLocalizedTables.cend();
         ++it) {
        const LocalizedTable* table = it.value();
        if (!table)
            continue;
        // Tables are recognised here by their context entry, not by the name they were registered
        // under.
        if (QString::fromLatin1(table->value(kLocalizedContextString, nullptr)) == name)
            continue;
        const QString other
            = qLocalizedStringFromTable(key, table, callerDisambiguation.constData(), -1);
        if (!other.isNull() && other != key)
            return other;
    }
    return key;
}

// Picks the key by count: 0 takes _ZERO, 1 takes _SING, and the rest, negative counts included,
// take _PLUR. Only the plural text has its %1 replaced: key FILE with count 3 looks up FILE_PLUR,
// and a text "%1 files" becomes "3 files".
QString CorvanConstants::qNumberedLocalizedString(
    const QString& key, int count, const QString& tableName)
{
    if (count == 0)
        return qLocalizedString(localizedKey("%1_ZERO", key), tableName);
    if (count == 1)
        return qLocalizedString(localizedKey("%1_SING", key), tableName);
    const QString plural = qLocalizedString(localizedKey("%1_PLUR", key), kDefaultTableName);
    // A key that no table holds comes back without a placeholder; QString::arg would warn.
    if (!plural.contains(QLatin1String("%1")))
        return plural;
    return plural.arg(count);
}

// Uses the same suffixes as qNumberedLocalizedString but leaves the number out of the text, for
// words that merely agree with a count.
QString CorvanConstants::qAgreementLocalizedString(const QString& key, int count)
{
    const char* pattern = count == 0 ? "%1_ZERO" : (count == 1 ? "%1_SING" : "%1_PLUR");
    return qLocalizedString(localizedKey(pattern, key), kDefaultTableName);
}

// Both state and count shape the key. For key K, RVYES gives K_SING for a count of 1 and plain K
// otherwise; RVNO gives K_OFF_SING or K_OFF; RVWARNING gives K_MULT whatever the count.
QString CorvanConstants::qLocalizedStringWithState(const QString& key, RVBOOL state, int count)
{
    QString stateKey;
    if (state == RVWARNING)
        stateKey = localizedKey("%1_MULT", key);
    else if (state == RVYES)
        stateKey = count == 1 ? localizedKey("%1_SING", key) : key;
    else
        stateKey = localizedKey(count == 1 ? "%1_OFF_SING" : "%1_OFF", key);
    return qLocalizedString(stateKey, kDefaultTableName);
}

QString CorvanConstants::qEnumerationString(const QStringList& items)
{
    if (items.isEmpty())
        return QString();
    if (items.size() == 1)
        return items.first();
    // Items a, b and c give "a, b" here, then the localised AND and c.
    const QString head = items.mid(0, items.size() - 1).join(QLatin1String(", "));
    // One multi-argument pass: a '%' inside an item is not expanded again.
    return QStringLiteral("%1 %2 %3")
        .arg(head, qLocalizedString(QStringLiteral("AND")), items.last());
}

QString CorvanConstants::qLimitedEnumerationString(
    const QStringList& items, int limit, const QString& itemKey)
{
    if (items.isEmpty())
        return QString();
    if (items.size() == 1)
        return items.first();
    // Capped at one less than the size, so at least one item is left for the part after the glue
    // word. Three items with a limit of 10 show two, and a negative limit counts as 0.
    const int shown = qBound(0, limit, items.size() - 1);
    const QString head = items.mid(0, shown).join(QLatin1String(", "));
    const int rest = items.size() - shown;
    const QString glue = qLocalizedString(QStringLiteral("AND"));
    // A single leftover item is named rather than counted, so three items with a limit of 2 are
    // listed in full.
    if (rest == 1)
        return QStringLiteral("%1 %2 %3").arg(head, glue, items.last());
    const QString baseKey
        = itemKey.isEmpty() ? qLocalizedString(QStringLiteral("OTHER_GLUE")) : itemKey;
    // Here rest is at least 2, so the plural form is used: five items with a limit of 2 show two
    // names, then the text for the other 3.
    return QStringLiteral("%1 %2 %3").arg(head, glue, qNumberedLocalizedString(baseKey, rest));
}

// Finds the key for a text by walking the whole table. It compares with the source texts stored
// there, not with their translations, so a translated text is found only if it equals its source.
// Without a table, a match or a non-empty key, the text itself is returned. If two keys share a
// text, hash order decides which is returned.
QString CorvanConstants::qKeyForLocalizedStringFromTable(
    const QString& text, const LocalizedTable* table)
{
    if (!table)
        return text;
    const QByteArray bytes = text.toLocal8Bit();
    for (auto it = table->cbegin(); it != table->cend(); ++it) {
        if (it.value() && qstrcmp(it.value(), bytes.constData()) == 0)
            return it.key().isEmpty() ? text : it.key();
    }
    return text;
}

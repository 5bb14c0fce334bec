/*
 * Turns a QObject into plain variant data by walking its properties. toVariant takes the keys a
 * subclass names and passes them to toVariantForKeys, which wraps the object in a const pointer
 * variant and has each key converted by variantValueForKeyInObj. Conversion is recursive: list
 * elements and dictionary values go back through variantValueForKeyInObj with an empty key, and
 * nested objects through their own toVariant. Null results are dropped on the way, so a container
 * left with nothing becomes an invalid variant.
 */
#include "QObjectExtended.h"

#include "CorvanConstants.h"
#include "RVVariantUtils.h"

#include <QHash>
#include <QMetaType>

#include <exception>
#include <typeinfo>

// Serializable.h just declares this destructor; without the definition here no subclass would
// link.
Serializable::~Serializable() = default;

QObjectExtended::QObjectExtended(QObject* parent) : QObject(parent), Serializable() { }

// qRegisterMetaType in valueTypeId needs this copy constructor, as QObject itself has none.
QObjectExtended::QObjectExtended(const QObjectExtended& other, QObject* parent)
    : QObject(parent ? parent : other.parent()), Serializable()
{
}

QObjectExtended& QObjectExtended::operator=(const QObjectExtended& other)
{
    Q_UNUSED(other)
    return *this;
}

QObjectExtended::~QObjectExtended() = default;

QVariant QObjectExtended::toVariant() const
{
    const QStringList& keys = getKeysForSerialization();
    if (keys.isEmpty())
        return QVariant();
    return toVariantForKeys(keys);
}

QVariant QObjectExtended::toVariantForKeys(const QStringList& keys) const
{
    if (keys.isEmpty())
        return QVariant();
    // The all-keys marker stands for the subclass's own list when it comes alone; mixed with other
    // keys it is looked up as an ordinary property name.
    if (keys.size() == 1 && keys.first() == CorvanConstants::RVAllKeys)
        return toVariant();

    constPointerTypeId();
    const QVariant self = QVariant::fromValue<const QObjectExtended*>(this);
    QVariantHash result;
    for (const QString& key : keys) {
        const QVariant value = variantValueForKeyInObj(self, key);
        // A null value leaves no entry, so a reader of the result cannot tell an unset property
        // from an unknown one.
        if (!value.isNull())
            result.insert(key, value);
    }
    if (result.isEmpty())
        return QVariant();
    return QVariant(result);
}

void QObjectExtended::fromVariant(const QVariant& value)
{
    Q_UNUSED(value)
}

const QStringList& QObjectExtended::getKeysForSerialization() const
{
    static const QStringList none;
    return none;
}

QString QObjectExtended::getDescription() const
{
    return QString();
}

QVariant QObjectExtended::getValueForKey(const QString& key) const
{
    return property(key.toLatin1().constData());
}

bool QObjectExtended::setValueForKey(const QString& key, const QVariant& value)
{
    return setProperty(key.toLatin1().constData(), value);
}

// True for dynamic properties too, since property() finds both; a declared QVariant property that
// holds an invalid value counts as missing.
bool QObjectExtended::hasQPropertyForKey(const QString& key) const
{
    return getValueForKey(key).isValid();
}

bool QObjectExtended::hasQProperty(const QObject* object, const char* name)
{
    return object && object->property(name).isValid();
}

namespace {

QVariant convertValue(const QVariant& object, const QString& key)
{
    QVariant source;
    if (key.isEmpty()) {
        source = object;
    } else {
        const QObjectExtended* owner = RVVariantUtils::qObjectExtendedCValueFromVariant(object);
        if (!owner)
            return QVariant();
        source = owner->getValueForKey(key);
    }
    if (source.isNull())
        return QVariant();

    if (RVVariantUtils::isString(source) || RVVariantUtils::isNumber(source)
        || RVVariantUtils::isData(source) || RVVariantUtils::isTemporal(source))
        return source;

    if (RVVariantUtils::isArray(source)) {
        QVariantList result;
        // Just a QVariantList is walked; another array type leaves the result empty and so yields
        // an invalid variant.
        if (source.userType() == QMetaType::QVariantList) {
            const QVariantList elements = source.toList();
            for (const QVariant& element : elements) {
                const QVariant converted = QObjectExtended::variantValueForKeyInObj(element, {});
                // Dropping nulls shifts later positions: 1, null, 2 becomes 1, 2.
                if (!converted.isNull())
                    result.append(converted);
            }
        }
        return result.isEmpty() ? QVariant() : QVariant(result);
    }

    if (RVVariantUtils::isDict(source)) {
        QVariantHash result;
        if (source.userType() == QMetaType::QVariantHash) {
            const QVariantHash entries = source.toHash();
            for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
                const QVariant converted = QObjectExtended::variantValueForKeyInObj(it.value(), {});
                if (!converted.isNull())
                    result.insert(it.key(), converted);
            }
        }
        return result.isEmpty() ? QVariant() : QVariant(result);
    }

    // The nested object chooses its own keys here; the key list given to toVariantForKeys applies
    // to the outer object.
    const QObjectExtended* nested = RVVariantUtils::qObjectExtendedCValueFromVariant(source);
    if (nested)
        return nested->toVariant();
    return QVariant();
}

} // namespace

// Elements come back through this method, so an exception costs just the innermost value being
// converted: it becomes false, while its siblings are kept. False is not null, so callers store
// it.
QVariant QObjectExtended::variantValueForKeyInObj(const QVariant& object, const QString& key)
{
    try {
        return convertValue(object, key);
    } catch (const std::exception& exception) {
        qWarning("%s: A standard exception was caught, with message: '%s'\n",
            "variantValueForKeyInObj", exception.what());
        return QVariant(false);
    }
}

// Dictionary values are joined without their keys, list elements in order: a list of "a" and "b"
// gives "Variant: a", a newline, "Variant: b" and a newline. Each recursive call also logs two
// debug messages.
QString QObjectExtended::variantValueToString(const QVariant& value)
{
    const int hashType = qMetaTypeId<QHash<int, QVariant>>();
    const char* typeName = value.typeName();
    qDebug("\nType handle: %d %s %d %s", value.userType(), typeName ? typeName : "", hashType,
        typeid(QHash<int, QVariant>).name());
    const int objectType = valueTypeId();
    qDebug("Type handle of QObjectExtended: %d, can convert: %d", objectType,
        int(value.canConvert(objectType)));

    if (value.isNull())
        return QStringLiteral("Variant: null\n");
    if (RVVariantUtils::isString(value) || RVVariantUtils::isNumber(value)
        || RVVariantUtils::isData(value) || RVVariantUtils::isTemporal(value))
        return QStringLiteral("Variant: %1\n").arg(value.toString());

    QString text;
    if (RVVariantUtils::isArray(value)) {
        if (value.userType() == QMetaType::QVariantList) {
            const QVariantList elements = value.toList();
            for (const QVariant& element : elements)
                text += variantValueToString(element);
        }
        return text;
    }
    if (RVVariantUtils::isDict(value)) {
        if (value.userType() == QMetaType::QVariantHash) {
            const QVariantHash entries = value.toHash();
            for (auto it = entries.cbegin(); it != entries.cend(); ++it)
                text += variantValueToString(it.value());
        }
        return text;
    }
    return value.toString();
}

int QObjectExtended::pointerTypeId()
{
    static const int id = qRegisterMetaType<QObjectExtended*>("QObjectExtended*");
    return id;
}

int QObjectExtended::constPointerTypeId()
{
    static const int id = qRegisterMetaType<const QObjectExtended*>("const QObjectExtended*");
    return id;
}

// Registering the value type needs a public default and copy constructor, so the class must stay
// concrete.
int QObjectExtended::valueTypeId()
{
    static const int id = qRegisterMetaType<QObjectExtended>("QObjectExtended");
    return id;
}

QString& operator<<(QString& text, const QObjectExtended& object)
{
    text += object.getDescription();
    return text;
}

QDebug operator<<(QDebug debug, const QObjectExtended& object)
{
    // Restores the caller's spacing and quoting settings on return.
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote() << object.getDescription();
    return debug;
}

/*
 * Connects the XML hooks to Qt properties in both directions. When writing, xmlValueForKey hands
 * out the property, or the nested object's own XML value if it holds one. When restoring,
 * xmlRestorationValueForKey translates the key to its XML name, finds it in the reader's
 * dictionary and lets valueFromXMLStringForKey convert text; the two restore methods then pass the
 * result to setValueForKey.
 */
#include "QObjectXML.h"

#include "RVVariantUtils.h"
#include "XmlReader.h"
#include "XmlWriting_p.h"

#include <QDateTime>
#include <QMetaType>

QObjectXML::QObjectXML(QObject* parent) : QObjectExtended(parent), XMLSupport() { }

QObjectXML::QObjectXML(const QObjectXML& other, QObject* parent)
    : QObjectExtended(other, parent), XMLSupport(other)
{
}

QObjectXML::~QObjectXML() = default;

// The variant carries the QObjectXML* type even for a subclass, which is the id RVVariantUtils
// compares with; it does not own the object.
QVariant QObjectXML::xmlValue()
{
    pointerTypeId();
    return QVariant::fromValue<QObjectXML*>(this);
}

QString QObjectXML::xmlNodeName() const
{
    // metaObject() is virtual, so a subclass declared with Q_OBJECT gives its own name.
    return QString::fromLatin1(metaObject()->className());
}

QVariant QObjectXML::xmlValueForKey(const QString& key) const
{
    const QVariant value = getValueForKey(key);
    if (XMLSupport* object = XmlWriting::nestedObject(value))
        return object->xmlValue();
    return value;
}

QVariant QObjectXML::xmlValueForKeyUsingDateFormat(const QString& key, const QString& format) const
{
    QDateTime dateTime;
    const QVariant value = getValueForKey(key);
    // The text "Wed May 20 03:40:13 1998" with the format "yyyy-MM-dd" gives "1998-05-20"; text
    // that does not parse gives an empty string.
    if (RVVariantUtils::isString(value))
        dateTime = QDateTime::fromString(value.toString(), Qt::TextDate);
    else if (value.userType() == QMetaType::QDateTime)
        dateTime = value.toDateTime();
    // QDate and QTime values are not formatted: they give the empty text too.
    return QVariant(dateTime.isValid() ? dateTime.toString(format) : QStringLiteral(""));
}

QVariant QObjectXML::xmlRestorationValueForKey(
    const QString& key, const QHash<QString, QVariant>& xml) const
{
    // The reader keeps names in its reserved prefix apart from its own entries: a child of
    // such a name in its dictionary of them, an attribute in the attribute dictionary.
    const QString name = xmlChildNameForKey(key);
    QVariant value;
    if (name.startsWith(XmlReader::g_XMLDictionaryReservedPrefix)) {
        value = xml.value(XmlReader::g_XMLDictionaryReservedChildrenKey).toHash().value(name);
        // A child wins over an attribute of the same name.
        if (value.isNull())
            value = xml.value(XmlReader::g_XMLDictionaryAttributesKey).toHash().value(name);
    } else {
        value = xml.value(name);
    }
    if (value.isNull())
        return QVariant();
    if (RVVariantUtils::isString(value))
        return valueFromXMLStringForKey(value.toString(), key);
    return value;
}

bool QObjectXML::xmlRestoreValueForKey(const QString& key, const QHash<QString, QVariant>& xml)
{
    const QVariant value = xmlRestorationValueForKey(key, xml);
    if (value.isNull())
        return false;
    return setValueForKey(key, value);
}

// The keys are alternatives for one value: the first one found in the dictionary supplies and
// converts it, then the keys are offered the result in order. With "title" and "name" where the
// dictionary has just "name", "title" is still tried first.
bool QObjectXML::xmlRestoreValueForKeys(
    const QStringList& keys, const QHash<QString, QVariant>& xml)
{
    QVariant value;
    for (const QString& key : keys) {
        value = xmlRestorationValueForKey(key, xml);
        if (!value.isNull())
            break;
    }
    if (value.isNull())
        return false;
    // An undeclared key becomes a dynamic property and refuses; the next key is offered.
    for (const QString& key : keys) {
        if (setValueForKey(key, value))
            return true;
    }
    return false;
}

int QObjectXML::pointerTypeId()
{
    static const int id = qRegisterMetaType<QObjectXML*>("QObjectXML*");
    return id;
}

int QObjectXML::valueTypeId()
{
    static const int id = qRegisterMetaType<QObjectXML>("QObjectXML");
    return id;
}

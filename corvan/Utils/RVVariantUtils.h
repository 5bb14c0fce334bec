#pragma once

#include "corvan_global.h"

#include <QMetaType>
#include <QMultiHash>
#include <QMultiMap>
#include <QString>
#include <QVariant>

class QObjectExtended;
class XMLSupport;

// Qt declares QHash and QMap as associative meta-types but not their multi forms; this makes
// QVariant::fromValue(QMultiHash<...>) and QMultiMap<...> work with the same iteration support.
Q_DECLARE_ASSOCIATIVE_CONTAINER_METATYPE(QMultiHash)
Q_DECLARE_ASSOCIATIVE_CONTAINER_METATYPE(QMultiMap)

// Lets a QVariant be a key of QHash and a member of QSet. Scalars hash by value, text-like types
// by their text, QByteArray by its bytes; every other type (invalid, containers, user types)
// hashes to 0xFFFFFFFF.
CORVAN_EXPORT uint qHash(const QVariant& variant);

// Tests of what a QVariant holds, by its user type. The container tests cover element, key and
// value types QString, QVariant, float and int; asking registers those container meta-types.
class CORVAN_EXPORT RVVariantUtils
{
public:
    static bool isString(const QVariant& variant);
    // int, uint, qlonglong, qulonglong or double; not bool, float or the other integer types.
    static bool isNumber(const QVariant& variant);
    static bool isTemporal(const QVariant& variant);
    static bool isData(const QVariant& variant);
    static bool isVariantPointer(const QVariant& variant);
    static bool isStringList(const QVariant& variant);
    static bool isVariantArray(const QVariant& variant);
    static bool isVariantDict(const QVariant& variant);
    static bool isList(const QVariant& variant);
    static bool isVector(const QVariant& variant);
    static bool isSet(const QVariant& variant);
    static bool isArray(const QVariant& variant);
    static bool isHash(const QVariant& variant);
    static bool isMap(const QVariant& variant);
    static bool isMultiHash(const QVariant& variant);
    static bool isMultiMap(const QVariant& variant);
    static bool isDict(const QVariant& variant);

    static QString logVariantType(const QVariant& variant);

    // Object pointers carried by variants; defined with the XML classes (corvan/Xml).
    // A QObject pointer type, or one QVariant converts to "QObjectExtended*", that casts to
    // QObjectExtended; else null.
    static QObjectExtended* qObjectExtendedValueFromVariant(const QVariant& variant);
    // The pointer held as, or converted by QVariant to, "const QObjectExtended*"; else null.
    static const QObjectExtended* qObjectExtendedCValueFromVariant(const QVariant& variant);
    // The value types "XMLSupport" and "QObjectXML".
    static bool hasXMLSupport(const QVariant& variant);
    // The pointer types "XMLSupport*" and "QObjectXML*".
    static bool hasXMLSupportPointer(const QVariant& variant);
    // True for both pointer types; *value (when value is set) receives the XMLSupport part,
    // null for a "QObjectXML*" that does not cast to QObjectXML.
    static bool xmlSupportValueFromVariant(const QVariant& variant, XMLSupport** value);
    static XMLSupport* xmlSupportValueFromVariant(const QVariant& variant);
};

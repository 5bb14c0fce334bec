/*
 * Tells which type a QVariant holds and hashes variants so they can serve as keys. The tests
 * compare the stored type id and never convert, so the string "12" is not a number. Container
 * tests go through the templates below, which compare against the ids of concrete Qt containers;
 * isArray and isDict then join the narrower tests.
 */
#include "RVVariantUtils.h"

#include <QSet>
#include <QVector>

namespace {

// The element type must match exactly: a QList<double> answers false, since only QString,
// QVariant, float and int are compared.
template<template<typename> class Container>
bool holdsSequence(int type)
{
    return type == qMetaTypeId<Container<QString>>() || type == qMetaTypeId<Container<QVariant>>()
        || type == qMetaTypeId<Container<float>>() || type == qMetaTypeId<Container<int>>();
}

template<template<typename, typename> class Container, typename Key>
bool holdsValuesOf(int type)
{
    return type == qMetaTypeId<Container<Key, QString>>()
        || type == qMetaTypeId<Container<Key, QVariant>>()
        || type == qMetaTypeId<Container<Key, float>>()
        || type == qMetaTypeId<Container<Key, int>>();
}

// Crosses four key types with the four value types of holdsValuesOf, up to 16 comparisons; a
// QHash<int, float> matches at the 15th, after the QString, QVariant and float keys have failed.
template<template<typename, typename> class Container>
bool holdsAssociation(int type)
{
    return holdsValuesOf<Container, QString>(type) || holdsValuesOf<Container, QVariant>(type)
        || holdsValuesOf<Container, float>(type) || holdsValuesOf<Container, int>(type);
}

} // namespace

uint qHash(const QVariant& variant)
{
    switch (variant.type()) {
    case QVariant::Bool:
    case QVariant::UInt:
    case QVariant::Double:
        // Doubles are rounded first, so 1.2 and 1.4 both hash to 1; equality still tells them
        // apart.
        return variant.toUInt();
    case QVariant::Int:
        return uint(variant.toInt());
    case QVariant::LongLong:
        // The explicit seed selects Qt's two-parameter overload; this one-parameter function
        // cannot be chosen and call itself.
        return qHash(variant.toLongLong(), 0);
    case QVariant::ULongLong:
        return qHash(variant.toULongLong(), 0);
    case QVariant::Char:
        return variant.toChar().unicode();
    case QVariant::String:
    case QVariant::StringList:
    case QVariant::Date:
    case QVariant::Time:
    case QVariant::DateTime:
    case QVariant::Url:
    case QVariant::Locale:
    case QVariant::RegExp:
        // A string list converts to text only when it has exactly one item; lists of other lengths
        // share the hash of an empty string.
        return qHash(variant.toString(), 0);
    case QVariant::ByteArray:
        return qHash(variant.toByteArray(), 0);
    default:
        // Sharing one hash is valid because lookups also compare keys, but many such keys in one
        // table make it slow.
        return 0xFFFFFFFFu;
    }
}

bool RVVariantUtils::isString(const QVariant& variant)
{
    return variant.userType() == QMetaType::QString;
}

bool RVVariantUtils::isNumber(const QVariant& variant)
{
    switch (variant.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool RVVariantUtils::isTemporal(const QVariant& variant)
{
    const int type = variant.userType();
    return type == QMetaType::QDate || type == QMetaType::QTime || type == QMetaType::QDateTime;
}

bool RVVariantUtils::isData(const QVariant& variant)
{
    const int type = variant.userType();
    return type == QMetaType::QByteArray || type == QMetaType::QBitArray;
}

bool RVVariantUtils::isVariantPointer(const QVariant& variant)
{
    // Pointers to registered QObject subclasses have ids of their own and answer false here.
    const int type = variant.userType();
    return type == QMetaType::VoidStar || type == QMetaType::QObjectStar;
}

bool RVVariantUtils::isStringList(const QVariant& variant)
{
    return variant.userType() == QMetaType::QStringList;
}

bool RVVariantUtils::isVariantArray(const QVariant& variant)
{
    const int type = variant.userType();
    return type == QMetaType::QVariantList || type == QMetaType::QStringList;
}

bool RVVariantUtils::isVariantDict(const QVariant& variant)
{
    const int type = variant.userType();
    return type == QMetaType::QVariantHash || type == QMetaType::QVariantMap;
}

bool RVVariantUtils::isList(const QVariant& variant)
{
    // QList<QVariant> is QVariantList; QStringList has an id of its own and is not a QList here.
    return holdsSequence<QList>(variant.userType());
}

bool RVVariantUtils::isVector(const QVariant& variant)
{
    return holdsSequence<QVector>(variant.userType());
}

bool RVVariantUtils::isSet(const QVariant& variant)
{
    return holdsSequence<QSet>(variant.userType());
}

bool RVVariantUtils::isArray(const QVariant& variant)
{
    // isVariantArray is needed for QStringList, which isList does not match.
    return isVariantArray(variant) || isList(variant) || isVector(variant) || isSet(variant);
}

bool RVVariantUtils::isHash(const QVariant& variant)
{
    // QMultiHash has its own id although it derives from QHash, so a multi hash answers false
    // here.
    return holdsAssociation<QHash>(variant.userType());
}

bool RVVariantUtils::isMap(const QVariant& variant)
{
    return holdsAssociation<QMap>(variant.userType());
}

bool RVVariantUtils::isMultiHash(const QVariant& variant)
{
    return holdsAssociation<QMultiHash>(variant.userType());
}

bool RVVariantUtils::isMultiMap(const QVariant& variant)
{
    return holdsAssociation<QMultiMap>(variant.userType());
}

bool RVVariantUtils::isDict(const QVariant& variant)
{
    return isVariantDict(variant) || isHash(variant) || isMultiHash(variant) || isMap(variant)
        || isMultiMap(variant);
}

QString RVVariantUtils::logVariantType(const QVariant& variant)
{
    return QStringLiteral("# QVariant: type: %1 , typeName: %2")
        .arg(QString::number(variant.userType()), QString::fromLatin1(variant.typeName()));
}

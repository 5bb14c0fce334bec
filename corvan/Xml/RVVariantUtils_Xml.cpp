// The conversions of RVVariantUtils that need the serialisable classes.
#include "QObjectExtended.h"
#include "QObjectXML.h"
#include "RVVariantUtils.h"
#include "XMLSupport.h"

#include <QMetaType>

QObjectExtended* RVVariantUtils::qObjectExtendedValueFromVariant(const QVariant& variant)
{
    const int type = variant.userType();
    QObject* object = nullptr;
    // The flag is set for a pointer to any QObject subclass, so variants of derived pointer types,
    // whose ids differ, are read here as well.
    if (QMetaType::typeFlags(type) & QMetaType::PointerToQObject)
        object = *static_cast<QObject* const*>(variant.constData());
    else if (type == QObjectExtended::pointerTypeId())
        object = *static_cast<QObjectExtended* const*>(variant.constData());
    else
        object = variant.value<QObjectExtended*>();
    // Gives null for a null pointer or a QObject of another class.
    return qobject_cast<QObjectExtended*>(object);
}

const QObjectExtended* RVVariantUtils::qObjectExtendedCValueFromVariant(const QVariant& variant)
{
    QObjectExtended::constPointerTypeId();
    return variant.value<const QObjectExtended*>();
}

// Compares ids exactly: a subclass registered under its own type is not recognised.
bool RVVariantUtils::hasXMLSupport(const QVariant& variant)
{
    const int type = variant.userType();
    return type == XMLSupport::valueTypeId() || type == QObjectXML::valueTypeId();
}

bool RVVariantUtils::hasXMLSupportPointer(const QVariant& variant)
{
    const int type = variant.userType();
    return type == XMLSupport::pointerTypeId() || type == QObjectXML::pointerTypeId();
}

// The result tells whether the type fits, so it is true for a stored null pointer as well. value
// may be null when just the test is wanted, and its target stays untouched on false.
bool RVVariantUtils::xmlSupportValueFromVariant(const QVariant& variant, XMLSupport** value)
{
    const int type = variant.userType();
    if (type == XMLSupport::pointerTypeId()) {
        if (value)
            *value = *static_cast<XMLSupport* const*>(variant.constData());
        return true;
    }
    if (type == QObjectXML::pointerTypeId()) {
        if (value) {
            // XMLSupport is the second base of QObjectXML, so its address differs from the stored
            // one; the assignment through QObjectXML* makes the adjustment.
            QObjectXML* object
                = qobject_cast<QObjectXML*>(*static_cast<QObject* const*>(variant.constData()));
            *value = object;
        }
        return true;
    }
    return false;
}

XMLSupport* RVVariantUtils::xmlSupportValueFromVariant(const QVariant& variant)
{
    XMLSupport* value = nullptr;
    xmlSupportValueFromVariant(variant, &value);
    return value;
}

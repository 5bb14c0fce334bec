// Dictionary and XML forms of RVProxy.
#include "RVProxy.h"

#include "RVIDUtils.h"
#include "RVProxyContainer.h"
#include "RVProxyParameter.h"
#include "RVVariantUtils.h"
#include "XmlReader.h"

using namespace RVProxyParamConstants;
using namespace RVFamilyUtils;

namespace {

// Stands for the child id among the XML keys. Dictionaries hold the id under RVIdKey, the name to
// which xmlChildNameForKey maps this key.
const QString kChildIDKey = QStringLiteral("childID");

// Entries of a dictionary variant, a hash or a map.
QVariantHash dictionaryEntries(const QVariant& value)
{
    // QVariant::toHash is documented to give an empty hash for a variant that holds no
    // QVariantHash, so a map is copied over entry by entry.
    if (value.userType() == QMetaType::QVariantMap) {
        QVariantHash entries;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            entries.insert(it.key(), it.value());
        return entries;
    }
    return value.toHash();
}

// The items of a container's value: a list as it is, one dictionary or text as a list of one.
// The XML reader gives a container element as a dictionary holding its children under their
// element name, beside any attribute or stray child: the entry of the children's own element
// name is taken, else the first other key in code-unit order, never what the hash order gives.
QVariantList containerItems(const QVariant& value, const QString& childElementName)
{
    QVariant items = value;
    if (RVVariantUtils::isDict(items)) {
        const QVariantHash entries = dictionaryEntries(items);
        // The element name is empty for a container without children; the search by key order then
        // applies.
        const auto named
            = childElementName.isEmpty() ? entries.cend() : entries.constFind(childElementName);
        if (named != entries.cend()) {
            items = named.value();
        } else {
            // Looks for the smallest key that lacks the reserved prefix: of "zone" and "area" it
            // takes "area". When there is no such key, the dictionary itself stays and becomes the
            // only item.
            auto first = entries.cend();
            for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
                if (!it.key().startsWith(XmlReader::g_XMLDictionaryReservedPrefix)
                    && (first == entries.cend() || it.key() < first.key()))
                    first = it;
            }
            if (first != entries.cend())
                items = first.value();
        }
    }
    // An element with one child holds that child's dictionary, not a list, and is wrapped here.
    // Text is wrapped too and so raises no warning; restoreContainer then passes over it.
    if (RVVariantUtils::isDict(items) || RVVariantUtils::isString(items))
        return QVariantList {items};
    if (RVVariantUtils::isArray(items))
        return items.toList();
    qWarning("%s, %s: unable to get array from: %s", "RVXMLUtils",
        "xmlArrayOfDictionaries<QVariant>", qPrintable(items.toString()));
    return QVariantList();
}

// The child an item restores: the one its "id" entry names (none when the id names no child),
// else the one at the item's position.
RVProxy* childForItem(const RVProxyContainer* container, const QVariant& item, int position)
{
    // An item with id "2" at the head of the list restores child 2, not the first child; toInt
    // reads the id from text as well as from a number. An id that is no number restores nothing
    // instead of falling back to the position.
    const QVariantHash entries = dictionaryEntries(item);
    const auto id = entries.constFind(RVIdKey);
    if (id == entries.cend())
        return container->at(position);
    bool ok = false;
    const int childID = id.value().toInt(&ok);
    return ok ? container->getProxyForID(childID) : nullptr;
}

// Restores a container's children from its value.
void restoreContainer(const RVProxyContainer* container, const QVariant& value)
{
    // Writes into the children the container already has: none is created or removed here, and a
    // child that no item reaches keeps its values.
    const QVector<RVProxy*>& proxies = container->getProxies();
    const QVariantList items
        = containerItems(value, proxies.isEmpty() ? QString() : proxies.first()->xmlNodeName());
    // The index counts the skipped items too, so an item without an id still matches the child at
    // its own position.
    for (int i = 0; i < items.size(); ++i) {
        if (!RVVariantUtils::isDict(items.at(i)))
            continue;
        if (RVProxy* child = childForItem(container, items.at(i), i))
            child->fromVariant(items.at(i));
    }
}

// The variant holds a bare pointer, so the proxy must outlive it. A variant knows a pointer by the
// type it was stored as, hence the explicit base type QObjectXML*.
QVariant xmlObject(RVProxy* proxy)
{
    QObjectXML::pointerTypeId();
    return QVariant::fromValue<QObjectXML*>(proxy);
}

} // namespace

QVariant RVProxy::toVariant() const
{
    return toVariantForScope(
        RVProxyParamScopeAll, RVHandlerTypeNone, RVApplyingTypes(), RVProxyValueTypeExpected);
}

// Builds the dictionary from the bottom up: containers and sub-proxies get the same filters, and
// one that returns null leaves no key behind.
QVariant RVProxy::toVariantForScope(RVProxyParamScopes scopes, RVHandlerType handlerType,
    RVApplyingTypes applyingTypes, RVProxyValueType valueType) const
{
    QVariantHash dictionary;
    for (const RVProxyParameter* parameter : m_parameters) {
        // A parameter must pass all three tests; the full scope, no handler type and empty
        // applying types each switch off their own test.
        const bool selected = (static_cast<int>(scopes) == RVProxyParamScopeAll
                                  || parameter->isValidForScopes(scopes))
            && (handlerType == RVHandlerTypeNone || parameter->isValidForHandlerType(handlerType))
            && (static_cast<int>(applyingTypes) == 0
                || parameter->isValidForApplyingTypes(applyingTypes));
        if (!selected)
            continue;
        const QVariant value
            = parameter->toVariantForScope(scopes, handlerType, applyingTypes, valueType);
        const QString& key = *RVProxyParamKeyFromName(parameter->getName());
        if (!key.isNull() && !value.isNull())
            dictionary.insert(key, value);
    }
    for (const RVProxyContainer* container : m_containers) {
        const QVariant value
            = container->toVariantForScope(scopes, handlerType, applyingTypes, valueType);
        if (!value.isNull())
            dictionary.insert(*RVProxyParamKeyFromName(container->getName()), value);
    }
    for (const RVProxy* proxy : m_subProxies) {
        const QVariant value
            = proxy->toVariantForScope(scopes, handlerType, applyingTypes, valueType);
        if (!value.isNull())
            dictionary.insert(*RVProxyParamKeyFromName(proxy->getName()), value);
    }
    // Tested before the id goes in: a child with id 3 and no selected value gives null, not a
    // dictionary that holds just its id.
    if (dictionary.isEmpty())
        return QVariant();
    if (m_childID > 0)
        dictionary.insert(RVIdKey, m_childID);
    return dictionary;
}

// Unlike toVariantForScope, this adds no id of its own; names without a member are passed over.
QVariant RVProxy::toVariantForParamNames(const QVector<RVProxyParamName>& names) const
{
    QVariantHash dictionary;
    for (RVProxyParamName name : names) {
        const RVProxyMember* member = getMemberNamed(name);
        if (!member)
            continue;
        const QVariant value = member->toVariantForScope(
            RVProxyParamScopeAll, RVHandlerTypeNone, RVApplyingTypes(), RVProxyValueTypeExpected);
        if (!value.isNull())
            dictionary.insert(*RVProxyParamKeyFromName(name), value);
    }
    return dictionary.isEmpty() ? QVariant() : QVariant(dictionary);
}

QVariant RVProxy::toVariantForKeys(const QStringList& keys) const
{
    QVector<RVProxyParamName> names;
    names.reserve(keys.size());
    for (const QString& key : keys)
        names.append(RVProxyParamNameFromKey(key));
    return toVariantForParamNames(names);
}

// Restores expected values, and only for members that have an entry; the others keep theirs. A
// null variant is reported, while any other value that is no dictionary is ignored silently.
void RVProxy::fromVariant(const QVariant& value)
{
    if (value.isNull()) {
        qWarning("%s, %s: %s the variant to restore is null.", "RVProxy", "fromVariant",
            qPrintable(RVDeviceFamilyString(m_family)));
        return;
    }
    if (!RVVariantUtils::isDict(value))
        return;
    const QVariantHash entries = dictionaryEntries(value);
    // Entries come in hash order, so nothing here may count on one member being restored before
    // another.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        RVProxyMember* member = getMemberNamed(RVProxyParamNameFromKey(it.key()));
        if (!member)
            continue;
        if (const auto* container = qobject_cast<RVProxyContainer*>(member)) {
            restoreContainer(container, it.value());
        } else if (auto* proxy = qobject_cast<RVProxy*>(member)) {
            if (RVVariantUtils::isDict(it.value()))
                proxy->fromVariant(it.value());
        } else if (auto* parameter = qobject_cast<RVProxyParameter*>(member)) {
            // The type of the default value is handed over because the entry may come in another
            // one, such as the text "5" for a number. When the result is null, the parameter keeps
            // the expected value it has.
            const RVRawValue restored = RVRawValue::valueFromValue(
                it.value(), parameter->getValueForType(RVProxyValueTypeDefault).type);
            if (!restored.value.isNull())
                parameter->setValueForType(restored, RVProxyValueTypeExpected);
        }
    }
}

// restoreContainer asks the first child for this name to find the children's entry, so a change
// here also changes which XML can be read back.
QString RVProxy::xmlNodeName() const
{
    return *RVProxyTypeKey(m_proxyType);
}

QStringList RVProxy::xmlAttributesKeys() const
{
    return m_childID > 0 ? QStringList {kChildIDKey} : QStringList();
}

QStringList RVProxy::xmlChildrenKeys() const
{
    return xmlChildrenKeys(RVProxyParamScopeSaved, RVHandlerTypeNone);
}

// Only parameters are filtered: sub-proxies and containers are listed even when nothing inside
// them passes the scope or handler type.
QStringList RVProxy::xmlChildrenKeys(RVProxyParamScopes scopes, RVHandlerType handlerType) const
{
    QStringList keys;
    for (const RVProxyParameter* parameter : m_parameters) {
        if ((static_cast<int>(scopes) == RVProxyParamScopeAll
                || parameter->isValidForScopes(scopes))
            && (handlerType == RVHandlerTypeNone || parameter->isValidForHandlerType(handlerType)))
            keys.append(*RVProxyParamKeyFromName(parameter->getName()));
    }
    for (const RVProxy* proxy : m_subProxies)
        keys.append(*RVProxyParamKeyFromName(proxy->getName()));
    for (const RVProxyContainer* container : m_containers)
        keys.append(*RVProxyParamKeyFromName(container->getName()));
    return keys;
}

QString RVProxy::xmlChildNameForKey(const QString& key) const
{
    if (key == kChildIDKey)
        return RVIdKey;
    return XMLSupport::xmlChildNameForKey(key);
}

// The child id is answered first, then members, then whatever the base class knows. Proxies are
// handed out as object pointers, one for a sub-proxy and a list for a container. A parameter gives
// its expected value, and the base class is not asked even when that is null.
QVariant RVProxy::xmlValueForKey(const QString& key) const
{
    if (key.isEmpty())
        return QVariant();
    if (key == kChildIDKey)
        return RVIDString(m_childID);
    const RVProxyParamName name = RVProxyParamNameFromKey(key);
    // A name at or beyond the count of keys is not looked up as a member and goes on to the base
    // class.
    if (name < kRVProxyParamKeysCount) {
        if (RVProxyMember* member = getMemberNamed(name)) {
            if (const auto* container = qobject_cast<RVProxyContainer*>(member)) {
                QVariantList proxies;
                for (RVProxy* proxy : container->getProxies())
                    proxies.append(xmlObject(proxy));
                return proxies;
            }
            if (auto* proxy = qobject_cast<RVProxy*>(member))
                return xmlObject(proxy);
            if (const auto* parameter = qobject_cast<RVProxyParameter*>(member))
                return parameter->getValueForType(RVProxyValueTypeExpected).value;
        }
    }
    const QVariant value = QObjectXML::xmlValueForKey(key);
    if (value.isNull() || RVVariantUtils::isDict(value))
        return QVariant();
    return value;
}

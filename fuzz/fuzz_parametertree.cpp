// The parameter tree's XML: a document read by XmlReader and restored into a fresh device tree
// with fromVariant. What a tree restores, it writes out and restores again unchanged, also with
// the written children in another order: each carries its id. The device tree is built once;
// each input restores into copies of it set back to its values.
#include "FuzzSupport.h"
#include "RVProxy.h"
#include "RVProxyParameter.h"
#include "XmlReader.h"

#include <QVariant>

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<RVProxy> buildRoot()
{
    auto root = std::make_unique<RVProxy>(RVFamilyUtils::RVFamilyZrq,
        RVProxyParamConstants::RVProxyTypeDevice, RVProxyParamConstants::RVPPDevice, nullptr, 0,
        RVCardTypes(QFlag(0xFF)), 0);
    root->setParentProxyAndRootProxy(nullptr, root.get());
    return root;
}

// The device tree built at the first input, and the trees inputs restore into: copies of it made
// once, set back to its values before each use. A restore changes expected values only, never
// the shape.
const RVProxy& pristine()
{
    static const std::unique_ptr<RVProxy> tree = buildRoot();
    return *tree;
}

// The values a restore sets (the expected ones) put back from a tree of the same shape.
void resetExpected(RVProxy& tree, const RVProxy& from)
{
    const QVector<RVProxyParameter*>& ours = tree.getParameters();
    const QVector<RVProxyParameter*>& theirs = from.getParameters();
    for (int i = 0; i < ours.size(); ++i) {
        const RVRawValue& value = theirs.at(i)->getValueForType(RVProxyValueTypeExpected);
        if (ours.at(i)->getValueForType(RVProxyValueTypeExpected) != value)
            ours.at(i)->setValueForType(value, RVProxyValueTypeExpected);
    }
    const QVector<RVProxy*>& children = tree.getChildProxies();
    for (int i = 0; i < children.size(); ++i)
        resetExpected(*children.at(i), *from.getChildProxies().at(i));
}

RVProxy& freshTree(int which)
{
    static std::unique_ptr<RVProxy> trees[3];
    std::unique_ptr<RVProxy>& tree = trees[which];
    if (!tree) {
        tree = std::make_unique<RVProxy>(pristine());
        tree->setParentProxyAndRootProxy(nullptr, tree.get());
    } else {
        resetExpected(*tree, pristine());
    }
    return *tree;
}

// Whether two trees of one shape hold the same values, parameter by parameter.
bool sameValues(const RVProxy& one, const RVProxy& other)
{
    const QVector<RVProxyParameter*>& ours = one.getParameters();
    const QVector<RVProxyParameter*>& theirs = other.getParameters();
    for (int i = 0; i < ours.size(); ++i) {
        if (ours.at(i)->getValueForType(RVProxyValueTypeExpected)
            != theirs.at(i)->getValueForType(RVProxyValueTypeExpected))
            return false;
    }
    const QVector<RVProxy*>& children = one.getChildProxies();
    for (int i = 0; i < children.size(); ++i) {
        if (!sameValues(*children.at(i), *other.getChildProxies().at(i)))
            return false;
    }
    return true;
}

// Every list of the document reordered by a generator seeded from the input; keys are visited
// in order, so that one input always gives one order.
QVariant shuffled(const QVariant& value, quint32& state)
{
    if (value.userType() == QMetaType::QVariantHash) {
        QVariantHash entries = value.toHash();
        QStringList keys = entries.keys();
        std::sort(keys.begin(), keys.end());
        for (const QString& key : qAsConst(keys))
            entries[key] = shuffled(entries.value(key), state);
        return entries;
    }
    if (value.userType() == QMetaType::QVariantList) {
        QVariantList items = value.toList();
        for (QVariant& item : items)
            item = shuffled(item, state);
        for (int i = items.size() - 1; i > 0; --i) {
            state = state * 1664525u + 1013904223u;
            items.swapItemsAt(i, static_cast<int>((state >> 8) % static_cast<quint32>(i + 1)));
        }
        return items;
    }
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    XmlReader reader;
    reader.readWithData(QByteArray(reinterpret_cast<const char*>(data), int(size)));

    RVProxy& restored = freshTree(0);
    restored.fromVariant(reader.getXmlDictionaryRef());
    // A document that restores nothing leaves the built tree, whose round trip the first such
    // input checks.
    static bool pristineChecked = false;
    if (sameValues(restored, pristine())) {
        if (pristineChecked)
            return 0;
        pristineChecked = true;
    }

    XmlReader again;
    FUZZ_CHECK(again.readWithString(restored.xmlRepresentation()));
    RVProxy& copy = freshTree(1);
    copy.fromVariant(again.getXmlDictionaryRef());
    FUZZ_CHECK(copy.isEqualToProxy(&restored, RVProxyParamConstants::RVProxyParamScopeSaved));

    quint32 state = static_cast<quint32>(qHashBits(data, size));
    RVProxy& reordered = freshTree(2);
    reordered.fromVariant(shuffled(again.getXmlDictionaryRef(), state));
    FUZZ_CHECK(
        reordered.isEqualToProxy(&restored, RVProxyParamConstants::RVProxyParamScopeSaved));
    return 0;
}

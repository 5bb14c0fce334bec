// The parameter tree's XML: a document read by XmlReader and restored into a fresh device tree
// with fromVariant. What a tree restores, it writes out and restores again unchanged, also with
// the written children in another order: each carries its id.
#include "FuzzSupport.h"
#include "RVProxy.h"
#include "RVProxyParameter.h"
#include "XmlReader.h"

#include <QVariant>

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<RVProxy> makeRoot()
{
    auto root = std::make_unique<RVProxy>(RVFamilyUtils::RVFamilyZrq,
        RVProxyParamConstants::RVProxyTypeDevice, RVProxyParamConstants::RVPPDevice, nullptr, 0,
        RVCardTypes(QFlag(0xFF)), 0);
    root->setParentProxyAndRootProxy(nullptr, root.get());
    return root;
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

    const auto restored = makeRoot();
    restored->fromVariant(reader.getXmlDictionaryRef());

    XmlReader again;
    FUZZ_CHECK(again.readWithString(restored->xmlRepresentation()));
    const auto copy = makeRoot();
    copy->fromVariant(again.getXmlDictionaryRef());
    FUZZ_CHECK(copy->isEqualToProxy(restored.get(), RVProxyParamConstants::RVProxyParamScopeSaved));

    quint32 state = static_cast<quint32>(qHashBits(data, size));
    const auto reordered = makeRoot();
    reordered->fromVariant(shuffled(again.getXmlDictionaryRef(), state));
    FUZZ_CHECK(
        reordered->isEqualToProxy(restored.get(), RVProxyParamConstants::RVProxyParamScopeSaved));
    return 0;
}

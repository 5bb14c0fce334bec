// The parameter tree's XML: a document read by XmlReader and restored into a fresh device tree
// with fromVariant. What a tree restores, it writes out and restores again unchanged.
#include "FuzzSupport.h"
#include "RVProxy.h"
#include "RVProxyParameter.h"
#include "XmlReader.h"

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
    return 0;
}

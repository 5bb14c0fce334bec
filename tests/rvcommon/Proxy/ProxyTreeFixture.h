/*
 * Builds a device tree for a test and reaches its parameters by path: makeRoot gives the root, and
 * the path helpers look up a parameter in it or read and write its expected value. A test calls
 * closeTreeLogger last.
 */
#pragma once

#include "QLoggerManager.h"
#include "RVProxy.h"
#include "RVProxyContainer.h"
#include "RVProxyParameter.h"

#include <QtTest>

#include <memory>

// A device root linked as its own root, as a host makes it.
inline std::unique_ptr<RVProxy> makeRoot(
    RVFamilyUtils::RVDeviceFamily family, int cardTypes = 0xFF, quint32 revision = 0)
{
    auto root = std::make_unique<RVProxy>(family, RVProxyParamConstants::RVProxyTypeDevice,
        RVProxyParamConstants::RVPPDevice, nullptr, 0, RVCardTypes(QFlag(cardTypes)), revision);
    // The raw pointer stays valid after the return, since moving the unique_ptr does not move the
    // node.
    root->setParentProxyAndRootProxy(nullptr, root.get());
    return root;
}

inline const RVProxyParamConstants::RVProxyParamVariantDescr* variantRecord(int index)
{
    return &RVProxyParamConstants::kRVProxyParamVariantDescrs[index];
}

inline RVProxyParameter* parameterAt(RVProxy& root, const QString& path)
{
    return root.getParameterForParamPath(RVProxyParamPath(path));
}

inline QVariant expectedAt(RVProxy& root, const QString& path)
{
    return root.getValueForParamPath(RVProxyParamPath(path), RVProxyValueTypeExpected).value;
}

inline void setExpectedAt(RVProxy& root, const QString& path, const QVariant& value)
{
    RVProxyParameter* parameter = parameterAt(root, path);
    // On failure this leaves only the helper; the calling test runs on.
    QVERIFY2(parameter, qPrintable(path));
    // The new value takes the raw type of the parameter's default.
    parameter->setValueForType(
        RVRawValue(value, parameter->getValueForType(RVProxyValueTypeDefault).type),
        RVProxyValueTypeExpected);
}

// Every node logs through the logger, whose thread must end before the process does.
inline void closeTreeLogger()
{
    QLogger::QLoggerManager::getInstance()->closeLogger();
}

/*
 * Makes the library's types known to Qt's meta-object system and to QML, and manages the one
 * shared RVCommon object. initializeTypes runs Corvan's registration, then gives enumerations and
 * value types their text names, then publishes the enumerations to QML under one module. The
 * module slots do not call it themselves: opening hands over to Corvan, and leaving deletes the
 * shared object if there is one.
 */
#include "RVCommon.h"

#include "Corvan.h"
#include "QLoggerManager.h"
#include "RVAppVersion.h"
#include "RVCommonConstants.h"
#include "RVCommonQmlUtils.h"
#include "RVEQBiquadFilter.h"
#include "RVEQConstants.h"
#include "RVFamilyUtils.h"
#include "RVGPIOConstants.h"
#include "RVGeometryTypes.h"
#include "RVMultiPartName.h"
#include "RVProxyParamConstants.h"
#include "RVProxyParamPath.h"
#include "RVRawValue.h"
#include "RVStats.h"
#include "RVTransformConstants.h"
#include "RVTransformer.h"

#include <QMetaType>
#include <QtQml>

namespace {

// The helper singleton is registered under this module too, but RVCommonQmlUtils writes 1.0 there
// itself, so a new version number has to be changed in both places.
constexpr const char* kQmlModule = "DUZizev.ui";
constexpr int kQmlMajor = 1;
constexpr int kQmlMinor = 0;

// The destructor's log record names a fixed source file and line.
const QString kLogFile = QStringLiteral("rvcommon");
constexpr int kLogLine = 45;

// The qualified name is registered once per process; the alias always maps onto its id.
template<typename E>
void registerEnumeration(const char* p_alias)
{
    static const int id = qRegisterMetaType<E>();
    // With the alias, a signature that says "RVMatchingWay" without its enclosing scope finds the
    // same id as the qualified name. The text is taken as already normalized, so it must hold no
    // stray spaces.
    QMetaType::registerNormalizedTypedef(p_alias, id);
}

template<typename T>
void registerValueType(const char* p_name)
{
    qRegisterMetaType<T>(p_name);
}

void registerEnumerationsOnly(const QMetaObject& p_metaObject, const char* p_qmlName)
{
    // QML may read the values, but an attempt to create an object of such a type fails with this
    // text.
    qmlRegisterUncreatableMetaObject(p_metaObject, kQmlModule, kQmlMajor, kQmlMinor, p_qmlName,
        QStringLiteral("Error: access to enums and flags only."));
}

} // namespace

RVCommon* RVCommon::INSTANCE = nullptr;

RVCommon::RVCommon(QObject* p_parent)
    : QObject(p_parent)
{
}

RVCommon::~RVCommon()
{
    // Inside this destructor className() is that of RVCommon, even for an object of a derived
    // class.
    QLogger::QLoggerManager::getInstance()->enqueueMessage(
        QString::fromLatin1(metaObject()->className()), QLogger::Debug,
        QStringLiteral("# RVCommon invalidation"), QStringLiteral("~RVCommon"), kLogFile,
        kLogLine);
}

RVCommon* RVCommon::instance()
{
    // The constructor does not set INSTANCE, so an RVCommon built directly is not the shared one.
    // The object made here has no parent, which leaves its deletion to closeInstance.
    if (!INSTANCE)
        INSTANCE = new RVCommon();
    return INSTANCE;
}

void RVCommon::closeInstance()
{
    if (!INSTANCE)
        return;
    delete INSTANCE;
    // Cleared so that a later instance() builds a new object instead of returning the deleted one.
    INSTANCE = nullptr;
}

void RVCommon::onOpenningModule()
{
    Corvan::onOpenningModule();
}

void RVCommon::onLeavingModule()
{
    closeInstance();
}

void RVCommon::initializeTypes()
{
    using namespace RVProxyParamConstants;

    Corvan::initializeTypes();

    registerEnumeration<RVFamilyUtils::RVDeviceFamily>("RVDeviceFamily");
    registerEnumeration<RVFamilyUtils::RVDeviceSubfamily>("RVDeviceSubfamily");
    registerValueType<RVRGBColor>("RVRGBColor");
    // These two go under names other than their C++ ones: a lookup by text uses RVValueSet and
    // RVValueSetF.
    registerValueType<RVStats>("RVValueSet");
    registerValueType<RVStatsF>("RVValueSetF");
    registerEnumeration<RVCommonConstants::RVSecurityType>("RVSecurityType");
    registerEnumeration<RVCommonConstants::RVSecurityMode>("RVSecurityMode");
    registerEnumeration<RVCommonConstants::RVNetworkMapDisposition>("RVNetworkMapDisposition");
    registerEnumeration<RVCommonConstants::RVNetworkMapMode>("RVNetworkMapMode");
    registerEnumeration<RVCommonConstants::RVMatchingWay>("RVMatchingWay");
    registerEnumeration<RVCommonConstants::RVMatchingOperation>("RVMatchingOperation");
    registerEnumeration<RVCommonConstants::RVPreferredMatching>("RVPreferredMatching");
    registerEnumeration<RVProxyType>("RVProxyType");
    registerEnumeration<RVParamFamily>("RVParamFamily");
    registerEnumeration<RVProxyParamName>("RVProxyParamName");
    registerEnumeration<RVHandlerType>("RVHandlerType");
    registerEnumeration<RVApplyingType>("RVApplyingType");
    registerValueType<RVApplyingTypes>("RVApplyingTypes");
    registerEnumeration<RVProxyParamScope>("RVProxyParamScope");
    registerValueType<RVProxyParamScopes>("RVProxyParamScopes");
    registerValueType<RVProxyParamPath>("RVProxyParamPath");
    registerValueType<RVRawValue>("RVRawValue");
    registerEnumeration<RVTransformConstants::RVRawType>("RVRawType");
    // Registered as a pointer: a QVariant carries the address and no copy, so the object has to
    // outlive it.
    registerValueType<RVTransformer*>("RVTransformer*");
    registerValueType<RVMultiPartName>("RVMultiPartName");
    registerValueType<RVAppVersion>("RVAppVersion");

    RVCommonQmlUtils::registerAsSingletonQML(kQmlModule);

    registerEnumeration<RVEQConstants::RVEQBandType>("RVEQBandType");
    registerValueType<RVEQBiquadFilter::RVEQBiquadCoefs>("RVEQBiquadCoefs");
    registerEnumeration<RVGPIOConstants::RVGPIOType>("RVGPIOType");
    registerEnumeration<RVGPIOConstants::RVGPIOOption>("RVGPIOOption");
    registerEnumeration<RVGPIOConstants::RVGPIOPolarity>("RVGPIOPolarity");

    registerEnumerationsOnly(RVFamilyUtils::staticMetaObject, "RVFamilyUtils");
    registerEnumerationsOnly(RVCommonConstants::staticMetaObject, "RVCommonConstants");
    // QML reaches these values through the short name RVPP.
    registerEnumerationsOnly(RVProxyParamConstants::staticMetaObject, "RVPP");
    registerEnumerationsOnly(RVTransformConstants::staticMetaObject, "RVTransformConstants");
    registerEnumerationsOnly(RVEQBiquadFilter::staticMetaObject, "RVEQBiquadFilter");
    registerEnumerationsOnly(RVEQConstants::staticMetaObject, "RVEQConstants");
    registerEnumerationsOnly(RVGPIOConstants::staticMetaObject, "RVGPIOConstants");
}

#pragma once

#include "RVFamilyUtils.h"
#include "RVProxyParamConstants.h"
#include "rvcommon_global.h"

#include <QList>
#include <QObject>
#include <QString>

// How a host reads or subscribes each parameter of the Tarvo, Zrq and Dedazir2 families over
// three protocol slots, and in which host states a subscription is mandatory. Built at library
// load, never changed afterwards; any thread may read it.
namespace RVSubscriptionsConstants {
Q_NAMESPACE_EXPORT(RVCOMMON_EXPORT)

enum RVProtocolName : quint16 {
    RVProtocolNative = 1, // binary opcode or direct commands, or text-protocol verbs
    RVProtocolQzs = 2, // a binary command under the verb "qzs"
    RVProtocolGroupItem = 3 // a group key and an item key
};

// One slot of one parameter. Fields in the order of the exported record, at their natural
// alignment: a QString must never sit at an unaligned offset.
struct RVSimpleSubscriptionDescr
{
    RVFamilyUtils::RVDeviceFamily family;
    RVProxyParamConstants::RVProxyType proxyType;
    RVProxyParamConstants::RVProxyParamName paramName;
    RVProtocolName protocol;
    QString verb;
    QString item;
    QString argument;
    QString extra;
    quint32 stateMask; // host states in which the subscription is mandatory
    quint32 nextFamilyIndex; // first record after this record's family
    quint32 groupEndIndex; // first record after this record's family and proxy-type run
};

constexpr int kRVSimpleSubscriptionDescrsCount = 525;

// Triples of records with protocols 1, 2 and 3, one triple per parameter: the families Tarvo,
// Zrq and Dedazir2 in that order, each proxy type one run within its family. A slot the family
// does not offer has four empty strings.
RVCOMMON_EXPORT extern const RVSimpleSubscriptionDescr
    kRVSimpleSubscriptionDescrs[kRVSimpleSubscriptionDescrsCount];

// The record of the parameter's slot, found by its position in the triple; null when the family
// has no such parameter of that proxy type, or the protocol is not 1, 2 or 3.
RVCOMMON_EXPORT const RVSimpleSubscriptionDescr* RVSimpleSubscriptionDescrForName(
    RVProxyParamConstants::RVProxyParamName p_name, RVProxyParamConstants::RVProxyType p_type,
    RVFamilyUtils::RVDeviceFamily p_family, RVProtocolName p_protocol);

// Ascending indices of the family's records of that protocol whose state mask shares a bit with
// p_state, empty strings included; empty for a protocol that is not 1, 2 or 3.
RVCOMMON_EXPORT QList<int> RVMandatorySimpleSubscriptionDescrForState(
    unsigned int p_state, RVFamilyUtils::RVDeviceFamily p_family, RVProtocolName p_protocol);

} // namespace RVSubscriptionsConstants

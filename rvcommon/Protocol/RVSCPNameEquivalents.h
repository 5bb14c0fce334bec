#pragma once

#include "RVProxyParamConstants.h"
#include "RVProxyParamPath.h"
#include "RVSubscriptionsConstants.h"
#include "rvcommon_global.h"

#include <QString>

// The names of the text control protocol ("Tarvo:Ch/Gain 2") and their conversion to and from
// parameter paths. A name's arguments count from 0: argument n is child id n + 1, and "all" is
// child id 0.
namespace RVSubscriptionsConstants {

// A name and the path it stands for: parents[depth - 1] ... parents[0], then paramName. The
// arguments are the child ids after the components argComponent1 and argComponent2 (-1: none).
// Fields in the order of the exported record, at their natural alignment.
struct RVSCPNameEquivalent
{
    QString name;
    RVProxyParamConstants::RVProxyParamName paramName;
    qint32 depth;
    RVProxyParamConstants::RVProxyParamName parents[4]; // nearest first; RVPPUnknown past depth
    qint32 argComponent1;
    qint32 argComponent2;
    qint32 kind; // 0 read with "get", 1 and 2 with "mtr"
    quint64 hash; // RVHashCString of name
    quint32 parentGroupEnd; // parent-sorted table: first record after the same depth and parents
    quint32 depthGroupEnd; // parent-sorted table: first record after the same depth
    quint32 lengthGroupEnd; // length-sorted table: first record after names of the same length
};

constexpr int kRVSCPNameEquivalentCount = 86;

// By depth, then parent chain; the lookup by path reads it.
RVCOMMON_EXPORT extern const RVSCPNameEquivalent
    kRVSCPNameEquivalent_SortedParent[kRVSCPNameEquivalentCount];
// The same records by name length, then hash; the lookup by name reads it.
RVCOMMON_EXPORT extern const RVSCPNameEquivalent
    kRVSCPNameEquivalent_SortedLength[kRVSCPNameEquivalentCount];
// "all"
RVCOMMON_EXPORT extern const QString& kRVSCPArgumentAll;

// h = h * 33 + byte from 5381, modulo 2^64, each byte sign-extended to 32 bits first; stops at
// the first NUL. A null pointer hashes as the empty text.
RVCOMMON_EXPORT quint64 RVHashCString(const char* p_text);
// The hash of the text's Latin-1 bytes; characters outside Latin-1 count as '?'.
RVCOMMON_EXPORT quint64 RVHashString(const QString& p_text);

// Null when the name is not in the table. A name of a length no table name has is not hashed;
// the texts are compared only where the hashes are equal, and only an equal text is a match.
RVCOMMON_EXPORT const RVSCPNameEquivalent* RVSCPNameEquivalentForName(const QString& p_name);
// Null when the path has no name.
RVCOMMON_EXPORT const RVSCPNameEquivalent* RVSCPNameEquivalentForPath(
    const RVProxyParamPath& p_path);

// The path's name, kRVNullString when it has none. Only when both pointers are given, each
// receives its argument (the child id there less one, at least 0), or -1 when the name takes
// none.
RVCOMMON_EXPORT QString RVSCPNameForPPPath(
    const RVProxyParamPath& p_path, int* p_argument1, int* p_argument2);
// The path a name stands for, with the child ids given (0, "all", starts at child 1); an empty
// path for an unknown name. With an "all" argument the record is stored through p_equivalent
// when that is given, for RVPPPathIncrement.
RVCOMMON_EXPORT RVProxyParamPath RVPPPathForSCPName(const QString& p_name, int p_childId1,
    int p_childId2, int* p_kind, const RVSCPNameEquivalent** p_equivalent);
// Steps the child of each "all" argument (child id 0) by one, never above 255.
RVCOMMON_EXPORT void RVPPPathIncrement(RVProxyParamPath* p_path, int p_childId1, int p_childId2,
    const RVSCPNameEquivalent* p_equivalent);
// 0 for "all" (case-sensitive), else the word's decimal value plus one; a word that is not a
// number counts as 0.
RVCOMMON_EXPORT int RVChildIDFromSCP(const QString& p_word);

} // namespace RVSubscriptionsConstants

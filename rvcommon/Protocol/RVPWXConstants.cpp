/*
 * Finds the direct command that carries a given parameter by scanning the family's commands one
 * after another until an item matches.
 */
#include "RVPWXConstants.h"
#include "RVPWXConstants_p.h"

namespace RVPWXConstants {

const RVPWXInfoDescr& RVPWXDirectInfoDescrForKey(const QString& p_key,
    RVFamilyUtils::RVDeviceFamily p_family, QString* p_command,
    const RVPWXDirectCommandDescr** p_descr)
{
    // Const access only: the tables are shared by every thread and must never detach.
    const auto family = kRVPWXDirectCommandDescrs.constFind(p_family);
    if (family == kRVPWXDirectCommandDescrs.constEnd())
        return kRVPWXEmptyInfoDescr;
    const RVPWXDirectCommandDescrMap& commands = family.value();
    for (auto command = commands.constBegin(); command != commands.constEnd(); ++command) {
        // References into the shared table, not copies, so the result stays valid after the
        // return.
        const RVPWXInfoDescrMap& infos = command.value().infos;
        for (auto info = infos.constBegin(); info != infos.constEnd(); ++info) {
            // Debug items are not parameters: "ampVCA" is in the table, yet looking it up ends in
            // the empty descriptor.
            if (!info.value().isParam || info.key() != p_key)
                continue;
            if (p_command)
                *p_command = command.key();
            if (p_descr)
                *p_descr = &command.value();
            return info.value();
        }
    }
    return kRVPWXEmptyInfoDescr;
}

} // namespace RVPWXConstants

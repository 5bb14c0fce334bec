/*
 * Maps a document constant to its name in a fixed table, sending values outside the table to entry
 * 0.
 */
#include "RVQuilConstants.h"

#include <array>

namespace {

constexpr unsigned kStringCount = 6;

} // namespace

const QString& RVQuilConstants::getString(int value)
{
    // The guide names carry the program's version.
    static const std::array<QString, kStringCount> kStrings = {
        QStringLiteral(""),
        QStringLiteral("Orvi Quil-EULA.txt"),
        QStringLiteral("LICENSE.txt"),
        QStringLiteral("Orvi Quil-User Guide-v2.11-en.pdf"),
        QStringLiteral("Orvi Quil-Guide d'utilisation-v2.11-fr.pdf"),
        QStringLiteral("Orvi Quil-User Guide-v2.11-jp.pdf"),
    };
    // The cast makes a negative value very large, so the one comparison below catches both ends:
    // -1 becomes 4294967295 and 6 is the first value past the table.
    const unsigned index = static_cast<unsigned>(value);
    return kStrings[index < kStringCount ? index : 0];
}

/*
 * Defines the texts under which the user locks are stored. Each text lives in a file-local QString
 * constant, and an exported reference in the Security namespace is bound to it, so other modules
 * reach the same string object through the reference. Nothing is computed here. A changed text no
 * longer finds values that were saved under the old one.
 */
#include "RVCommonKey.h"

namespace {

// These strings may be constructed during dynamic initialisation, so the initialiser of a static
// object in another source file must not rely on reading them.
const QString kLockKey = QStringLiteral("lockSecurity");
const QString kLocateKey = QStringLiteral("locateSecurity");
const QString kFirmwareKey = QStringLiteral("firmwareSecurity");
const QString kRefreshKey = QStringLiteral("refreshSecurity");
const QString kStandByKey = QStringLiteral("standBySecurity");
const QString kDelayKey = QStringLiteral("delaySecurity");
const QString kHeadroomKey = QStringLiteral("headroomSecurity");
const QString kShelfKey = QStringLiteral("shelfSecurity");
const QString kCompKey = QStringLiteral("compSecurity");
const QString kEQKey = QStringLiteral("eqSecurity");
const QString kVolumeKey = QStringLiteral("volumeSecurity");
const QString kPatchKey = QStringLiteral("patchSecurity");
const QString kGainKey = QStringLiteral("gainSecurity");
const QString kCopyPasteKey = QStringLiteral("copyPasteSecurity");
const QString kUndoKey = QStringLiteral("undoSecurity");
const QString kSceneKey = QStringLiteral("sceneSecurity");
const QString kSetupKey = QStringLiteral("setupSecurity");
const QString kControlKey = QStringLiteral("controlSecurity");
const QString kMuteKey = QStringLiteral("muteSecurity");
// The text lacks the "Map" of the constant's name, so a key cannot be derived from its name.
const QString kNetworkMapKey = QStringLiteral("networkSecurity");

} // namespace

namespace RVCommonKey {
namespace Security {

// Constant and reference have the same type, so this binds directly to the constant and makes no
// temporary or copy.
const QString& Lock = kLockKey;
const QString& Locate = kLocateKey;
const QString& Firmware = kFirmwareKey;
const QString& Refresh = kRefreshKey;
const QString& StandBy = kStandByKey;
const QString& Delay = kDelayKey;
const QString& Headroom = kHeadroomKey;
const QString& Shelf = kShelfKey;
const QString& Comp = kCompKey;
const QString& EQ = kEQKey;
const QString& Volume = kVolumeKey;
const QString& Patch = kPatchKey;
const QString& Gain = kGainKey;
const QString& CopyPaste = kCopyPasteKey;
const QString& Undo = kUndoKey;
const QString& Scene = kSceneKey;
const QString& Setup = kSetupKey;
const QString& Control = kControlKey;
const QString& Mute = kMuteKey;
const QString& NetworkMap = kNetworkMapKey;

} // namespace Security
} // namespace RVCommonKey

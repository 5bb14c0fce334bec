// Written by tools/generate_protocol_tables.py: edit the generator, not this file.

// The key constants and the two command tables, built at load in this order after the empty
// descriptor. They share this file because C++ orders dynamic initialisation within one
// translation unit only. Every text is a literal: nothing here allocates at load.

#include "RVPWXConstants.h"
#include "RVPWXConstants_p.h"

using namespace RVFamilyUtils;

namespace RVPWXConstants {

// The lookup returns this by reference, so it has to be an object that outlives the call. The
// extern declaration in the private header gives the const object external linkage; without that
// include it would be local to this translation unit and RVPWXConstants.cpp could not link to it.
const RVPWXInfoDescr kRVPWXEmptyInfoDescr = {false, false, {}};

namespace PWXDirectCommandName {
// Carries parameter items only. Channels 1 and 2 share word 156 and channels 3 and 4 share word
// 157, with the even channel eight bits above the odd one: supOvertemp is bit 0 for channel 1 and
// bit 8 for channel 2. In word 154 channel n has its low load alert at bit 2(n - 1), its high load
// alert one bit higher and its mute at bit 11 + n, so channel 3 uses bits 4, 5 and 14.
const QString Amp_status = QStringLiteral("Amp_status");
// The one direct command whose flag is true and whose items are not parameters, so
// RVPWXDirectInfoDescrForKey never returns them. The items fill words 134 to 146 without a gap,
// one full word each. Words 136 to 139 also occur in Sense_Info with other contents, so a word
// number means nothing without its command.
const QString Debug = QStringLiteral("Debug");
// All items come from word 153. Channel n has sense at bit n - 1, protect at bit 3 + n and peak at
// bit 7 + n, so channel 2 uses bits 1, 5 and 9; ampProtect is bit 14. Amp_status takes its power
// item from bit 12 of the same word.
const QString Leds = QStringLiteral("Leds");
// Mixes full words and bytes. The two mains voltages take words 128 and 129, and the average
// output current of channel n takes word 135 + n. Supply voltage (words 130 and 131) and amplifier
// temperature (words 132 and 133) pack two channels into a word, the odd channel in bits 0 to 7
// and the even one in bits 8 to 15.
const QString Sense_Info = QStringLiteral("Sense_Info");
// Each level is four bits wide, so it ranges from 0 to 15. Inputs 1 to 4 fill word 148 and inputs
// 5 to 8 fill word 149, from bit 0 upwards: input 6 is at bit 4 of word 149. Words 150 and 151
// hold two channels each, with the voltages in bits 0 to 7 and the currents in bits 8 to 15.
const QString VU_meters = QStringLiteral("VU_meters");
} // namespace PWXDirectCommandName

namespace PWXOpcodeCommandName {
// Opcode 0 has four empty maps, so neither its requests nor its replies carry an item. It is the
// only entry with flagB set, and shares flagA with KVB_set_standby.
const QString KVB_null_command = QStringLiteral("KVB_null_command");
// Opcode 1 has read maps only: the request names a part in word 159 and the reply fills words 160
// to 175. Its interval is 1000.0, while the other opcode commands stay between 0.5 and 5.0.
const QString KVB_read_LCD = QStringLiteral("KVB_read_LCD");
// Opcode 3 lays out the same words differently by direction. Words 160 to 167 hold passwordNew and
// then password in the write request, but the items none and reserved in both replies. The channel
// mutes (word 169, bits 0 to 3) and sceneNumber occur in the write request alone, and
// analogFallback in the read reply alone. Take the map that matches the message, never a
// neighbour.
const QString KVB_bulk_globalsettings = QStringLiteral("KVB_bulk_globalsettings");
// Opcode 7 has a write request and nothing else: word 159 holds the mute of channel n at bit n - 1
// and overmute at bit 4. The resulting state can be read from word 154 of Amp_status, where the
// same parameter keys occur at other bits.
const QString KVB_set_mutestatus = QStringLiteral("KVB_set_mutestatus");
// Opcode 8 is read only. The request selects with MainOrBoot, and the reply returns the parameter
// load as eight one-byte pieces in words 160 to 163, bits 0 to 7 of each word before bits 8 to 15.
const QString KVB_load_revision = QStringLiteral("KVB_load_revision");
// Opcode 9 is read only and its request is empty. Each channel's cab parameter takes six bytes in
// three words, bits 8 to 15 first, and the channels run backwards: channel n starts at word 172 -
// 3n, so channel 1 starts at 169 and channel 4 at 160.
const QString KVB_read_cab_names = QStringLiteral("KVB_read_cab_names");
// Opcode 10 has a write request only, with the parameter standBy as a whole byte in word 159.
// Amp_status reports the same key as a single bit, word 154 bit 10, so the two widths must not be
// mixed up.
const QString KVB_set_standby = QStringLiteral("KVB_set_standby");
// Opcode 11 uses the same positions in its read reply, write request and write reply. Gain, shelf,
// inpatch, volume and headroom are one byte per channel, two channels to a word, with channels 1
// and 3 in bits 8 to 15 and channels 2 and 4 in bits 0 to 7. That is the reverse of the packing in
// Sense_Info. Channel 3 gain, for example, is word 165, bits 8 to 15.
const QString KVB_bulk_settings2 = QStringLiteral("KVB_bulk_settings2");
// Opcode 12 is read only. The reply repeats the three request items at the same positions, which
// lets a reply be matched to its request, and adds the name and XOModeCount.
const QString KVB_read_cabinet_xo_mode_list = QStringLiteral("KVB_read_cabinet_xo_mode_list");
// Opcode 13 has an empty read request; its other three maps are identical. The parameter
// bridgeMode is in word 159, and every channel follows with two words of descriptor bytes, channel
// n starting at word 158 + 2n.
const QString KVB_read_recall_custom = QStringLiteral("KVB_read_recall_custom");
// Opcode 15 holds one identifying bit per channel in word 159, channel n at bit n - 1. The read
// reply and both write maps agree, and the read request is empty.
const QString KVB_identify = QStringLiteral("KVB_identify");
// Opcode 16 selects a channel and a type in word 159 of either request. Neither reply carries that
// selection, so whoever handles a reply has to remember which request it answers.
const QString KVB_read_write_protect = QStringLiteral("KVB_read_write_protect");
// Opcode 24 moves the eight bands of one channel at once. Word 159 holds the channel number and
// two flags, and band n takes words 158 + 2n and 159 + 2n: band 1 is in 160 and 161, band 8 in 174
// and 175. None of the items is a parameter path, so the keys have to be built from the band
// patterns.
const QString KVB_eq_settings = QStringLiteral("KVB_eq_settings");
// Opcode 25 transfers a scene in numbered parts of 24 data bytes, each with its own checksum word.
// Reading uses the Copy items and writing the Paste items; the part number, data and checksum are
// at the same positions in both.
const QString KVB_read_store_scene = QStringLiteral("KVB_read_store_scene");
// Opcode 26 has write maps only. The request holds passwordNew in words 160 to 163 and password in
// words 164 to 167, eight bytes each, the same places as in the write request of
// KVB_bulk_globalsettings. The reply carries just securityStatus.
const QString KVB_security = QStringLiteral("KVB_security");
// Opcode 27 reads a scene's summary (family, status, name, bridge mode and channel descriptors) or
// writes a scene name. The descriptors occur in the read reply alone; a write request holds a
// scene selector, a reserved word and the name.
const QString KVB_save_recall_scene = QStringLiteral("KVB_save_recall_scene");
// Opcode 28 differs from opcode 29 only in its request keys, which end in 1 here: setupParam1 for
// a read and setupNumber1 for a write. The replies use the same unnumbered keys in both commands.
const QString KVB_read_recall_setup_1 = QStringLiteral("KVB_read_recall_setup_1");
// Opcode 29 is the twin of opcode 28, with setupParam2 and setupNumber2 as request keys at the
// same positions. A lookup with the keys of the other command finds nothing.
const QString KVB_read_recall_setup_2 = QStringLiteral("KVB_read_recall_setup_2");
// Opcode 30 is read only. The request sends CabinetSeriesParam and the reply repeats it in word
// 159, followed by a descriptor, a name and a count in words 160 to 168.
const QString KVB_read_series_cabinet_list = QStringLiteral("KVB_read_series_cabinet_list");
} // namespace PWXOpcodeCommandName

namespace PWXDirectInfoKey {
const QString BridgePattern = QStringLiteral("bridge%1");
// Word 146, the last of the Debug block, although this key sorts first in the map.
const QString AmpVCA = QStringLiteral("ampVCA");
// Word 134, the first of the Debug block.
const QString DspOutLevel = QStringLiteral("dspOutLevel");
// Word 139 of Debug. Sense_Info uses the same word number for the average output current of
// channel 4.
const QString SpeakerVCA = QStringLiteral("speakerVCA");
// Word 141 of Debug. The six trigger items fill words 140 to 145 in an order unlike that of their
// names, so take the word from the table and do not compute it.
const QString VcaInterTrigger = QStringLiteral("vcaInterTrigger");
// Word 142 of Debug, between VcaInterTrigger and VcaTemp2Trigger.
const QString VcaPhysioTrigger = QStringLiteral("vcaPhysioTrigger");
// Word 144 of Debug; VcaPkLim2Trigger follows in the next word.
const QString VcaPkLim1Trigger = QStringLiteral("vcaPkLim1Trigger");
// Word 145 of Debug, the last of the trigger words and directly before AmpVCA.
const QString VcaPkLim2Trigger = QStringLiteral("vcaPkLim2Trigger");
// Word 143 of Debug, not next to VcaTempTrigger: words 141 and 142 lie between the two.
const QString VcaTemp2Trigger = QStringLiteral("vcaTemp2Trigger");
// Word 140 of Debug, the first of the trigger words.
const QString VcaTempTrigger = QStringLiteral("vcaTempTrigger");
// The table holds numbers 1 to 3, and number n is word 134 + n, so "vceq2" is word 136. Filling in
// 4 gives a key that Debug does not have.
const QString VceqPattern = QStringLiteral("vceq%1");
// Word 138 of Debug, right after "vceq3". It is a key of its own and not a filled VceqPattern.
const QString VceqTemp = QStringLiteral("vceqTemp");
} // namespace PWXDirectInfoKey

namespace PWXOpcodeInfoKey {
// A byte in word 159, bits 0 to 7, of the read request. The reply does not repeat it, so the
// caller has to keep the part it asked for.
const QString LCDPartToRead = QStringLiteral("LCDPartToRead");
// 32 one-byte fields over words 160 to 175, with bits 0 to 7 of each word before bits 8 to 15.
// Piece 3, counting from 1, is therefore bits 0 to 7 of word 161. The order of the fields is the
// order of the bytes in the value.
const QString LCD = QStringLiteral("LCD");
// Four full words, 160 to 163, in both replies. The write request uses the same words for
// passwordNew.
const QString None = QStringLiteral("none");
// Used by two commands with different sizes: words 164 to 167 in both replies of
// KVB_bulk_globalsettings, but the single word 160 in the write request of KVB_save_recall_scene.
// The key alone does not fix a position.
const QString Reserved = QStringLiteral("reserved");
// Its place depends on the command: word 168, bits 8 to 15, in three maps of
// KVB_bulk_globalsettings, and word 159, bits 0 to 7, in both write maps of KVB_security. It is
// not marked as a parameter in either.
const QString SecurityStatus = QStringLiteral("securityStatus");
// Differs from the parameter key "gpioMode" by case alone, and keys are case-sensitive. The read
// reply has this spelling as a plain item, while the write request and write reply have the
// parameter; all three point to word 170, bits 8 to 15. Changing the case makes the lookup miss.
const QString GPIOMode = QStringLiteral("GPIOMode");
// A parameter wherever it occurs. The write request holds it in eight bits of word 168 with mark
// set, while Amp_status reports it in five bits, 11 to 15, of word 158, so that direct form cannot
// exceed 31.
const QString SceneNumber = QStringLiteral("sceneNumber");
// A byte in word 159 of the read request of KVB_load_revision. The reply does not say which choice
// it answers.
const QString MainOrBoot = QStringLiteral("mainOrBoot");
// Channel n takes the whole of word 159 + n, so "delayCh3" is word 162. It is a plain item in all
// three filled maps, so no parameter path leads to it; the code that uses it has to map it to a
// channel itself.
const QString DelayChPattern = QStringLiteral("delayCh%1");
// The same key differs from map to map. In the read reply of KVB_bulk_settings2 it is word 172 as
// a plain item with mark set; in the write request and write reply it is the same word as a
// parameter with mark clear. Amp_status has it as a parameter too, in bits 0 to 8 of word 158,
// which gives a range of 0 to 511.
const QString SetupNumber = QStringLiteral("setupNumber");
// Two bits per channel, all in word 175: channel n starts at bit 2(n - 1), so "delayAddCh4" is
// bits 6 and 7. The table keeps it apart from the 16-bit delayCh item of the same channel, so both
// have to be handled for a complete transfer.
const QString DelayAddChPattern = QStringLiteral("delayAddCh%1");
// A single bit, bit 0 of word 159, present in the request and repeated in the reply.
const QString CabinetXOModeRead = QStringLiteral("cabinetXOModeRead");
// Three bytes in the order word 160 bits 8 to 15, word 160 bits 0 to 7, word 161 bits 8 to 15. The
// rest of word 161 belongs to XOModeDescriptorRead, so writing that word whole would overwrite the
// neighbour.
const QString CabinetModeDescriptorRead = QStringLiteral("cabinetModeDescriptorRead");
// Bits 0 to 7 of word 161, the half that CabinetModeDescriptorRead leaves free. Together the two
// items fill words 160 and 161 in the request as well as in the reply.
const QString XOModeDescriptorRead = QStringLiteral("XOModeDescriptorRead");
// Sixteen bytes in words 162 to 169, bits 8 to 15 first. LCD and the scene and setup names take
// bits 0 to 7 first, so text has to be assembled in field order and not with one fixed byte order.
const QString CabinetXONameRead = QStringLiteral("cabinetXONameRead");
// A byte in word 170, in the reply only.
const QString XOModeCount = QStringLiteral("XOModeCount");
// Three bytes for each channel, starting at word 158 + 2n with bits 8 to 15. For channel 3 that is
// both halves of word 164 and then bits 8 to 15 of word 165. This is the same shape as
// CabinetModeDescriptorRead, which starts at word 160.
const QString DescriptorChPattern = QStringLiteral("descriptorCh%1");
// Bits 0 to 7 of word 159 + 2n, which completes the second word of the channel's descriptor:
// "XODescriptorCh3" is in word 165. The text keeps its capital X, so it sorts ahead of the
// lower-case keys in the map.
const QString XODescriptorChPattern = QStringLiteral("XODescriptorCh%1");
// Bits 2 to 4 of word 159, so the value ranges from 0 to 7. It occurs in the read request only; a
// write uses ProtectTypeW at the same bits.
const QString ProtectTypeR = QStringLiteral("protectTypeR");
// Bits 0 and 1 of word 159, a value from 0 to 3, directly below the type bits. A channel value of
// 2 and a type value of 3 give 2 + 3 * 4 = 14 when bit 0 is the least significant.
const QString ProtectChNumR = QStringLiteral("protectChNumR");
// A byte in word 160, in the read reply and both write maps. Bits 8 to 15 of that word belong to
// no item.
const QString ProtectStatus = QStringLiteral("protectStatus");
// Three bytes: both halves of word 161, bits 0 to 7 first, then bits 0 to 7 of word 162.
// ProtectGain, ProtectAttack and ProtectRelease have the same shape, each starting two words after
// the one before, and bits 8 to 15 of the second word belong to no item.
const QString ProtectThreshold = QStringLiteral("protectThreshold");
// Three bytes in words 163 and 164, laid out like ProtectThreshold.
const QString ProtectGain = QStringLiteral("protectGain");
// Three bytes in words 165 and 166. The key sorts before the threshold and the gain in the map,
// but its words come after theirs, so walking the map does not visit the words in ascending order.
const QString ProtectAttack = QStringLiteral("protectAttack");
// Three bytes in words 167 and 168, the end of the layout.
const QString ProtectRelease = QStringLiteral("protectRelease");
// The same bits as ProtectChNumR, bits 0 and 1 of word 159, under another key. It occurs in the
// write request only, so the write reply does not name the channel.
const QString ProtectChNumW = QStringLiteral("protectChNumW");
// The write request's counterpart of ProtectTypeR, bits 2 to 4 of word 159. Looking up the R key
// in a write map finds nothing although the position is equal.
const QString ProtectTypeW = QStringLiteral("protectTypeW");
// Bit 7 of word 159, in the read request and repeated in the read reply. In the reply it sits
// directly above EqOn, which is bit 6.
const QString EqNotOnlyOnRead = QStringLiteral("eqNotOnlyOnRead");
// Bits 0 to 3 of word 159, in the read request and repeated in the reply, so a reply shows which
// channel its bands belong to.
const QString EqChNumberRead = QStringLiteral("eqChNumberRead");
// Bit 6 of word 159 in the read reply and both write maps; the read request does not have it. It
// concerns the whole message, while the band switches have their own bits in the band words.
const QString EqOn = QStringLiteral("eqOn");
// Bits 0 to 3 of the band's first word, 158 + 2n, so "eqTypeBand5" is in word 168. Four bits hold
// 0 to 15, which leaves no room for a value like RVEQTypeNone, 65535. Bits 4 and 5 of the word
// belong to no item.
const QString EqTypeBandPattern = QStringLiteral("eqTypeBand%1");
// Bit 6 of word 158 + 2n, separate from the used flag in bit 7: "eqOnBand2" is bit 6 of word 162.
// It has the same bit position as EqOn, but in a band word and not in word 159.
const QString EqOnBandPattern = QStringLiteral("eqOnBand%1");
// Bit 7 of word 158 + 2n, next to the on bit. Type, on, used and frequency share this word, so
// changing one of them has to keep the others.
const QString EqUsedBandPattern = QStringLiteral("eqUsedBand%1");
// Bits 8 to 15 of word 158 + 2n, so "eqFreqBand4" is in word 166. One byte allows 256 values, so
// the item holds a code and cannot hold a frequency in Hz over the whole audio range.
const QString EqFreqBandPattern = QStringLiteral("eqFreqBand%1");
// Bits 0 to 7 of the band's second word, 159 + 2n, so "eqGainBand4" is in word 167. The table
// records no sign or scale, so the code that decodes the byte has to know them.
const QString EqGainBandPattern = QStringLiteral("eqGainBand%1");
// Bits 8 to 15 of word 159 + 2n, the other half of the gain word: "eqQBand8" is in word 175, the
// last word that an opcode layout uses.
const QString EqQBandPattern = QStringLiteral("eqQBand%1");
// The write maps' name for bits 0 to 3 of word 159, which the read maps call eqChNumberRead. It is
// in both the request and its reply.
const QString EqChNumberWrite = QStringLiteral("eqChNumberWrite");
// Bit 7 of word 159 in both write maps, the counterpart of EqNotOnlyOnRead. Code that serves reads
// and writes has to pick the key by direction.
const QString EqNotOnlyOnWrite = QStringLiteral("eqNotOnlyOnWrite");
// A byte in word 159 of the read request, repeated in the reply together with ScenePartCopy, so a
// received part can be checked against the one asked for.
const QString SceneParamCopy = QStringLiteral("sceneParamCopy");
// The part number, a byte in word 160, in the request and the reply. SceneMaxPartCopy in the reply
// has the same width.
const QString ScenePartCopy = QStringLiteral("scenePartCopy");
// Twenty-four bytes in words 161 to 172, bits 8 to 15 of each word first. A scene longer than that
// takes several requests, and the pieces have to be joined by part number.
const QString SceneDataCopy = QStringLiteral("sceneDataCopy");
// The whole of word 173, directly after the data. The table gives its place only; how it is
// computed is left to the code that uses it.
const QString SceneChecksumCopy = QStringLiteral("sceneChecksumCopy");
// The whole of word 174 in the read reply and the write reply. In the write request that word
// belongs to Zero, so a write does not send this item.
const QString TarvoSettingsRev = QStringLiteral("tarvoSettingsRev");
// A byte in word 175 of the read reply. The write reply uses the whole of the same word for
// SceneNextPartPaste.
const QString SceneMaxPartCopy = QStringLiteral("sceneMaxPartCopy");
// A byte in word 159 of the write request, repeated in the write reply. It matches SceneParamCopy
// in position but not in key.
const QString SceneParamPaste = QStringLiteral("sceneParamPaste");
// A byte in word 160 of both write maps. In the reply it is accompanied by SceneNextPartPaste, so
// the two have to be kept apart.
const QString ScenePartPaste = QStringLiteral("scenePartPaste");
// The same 24 bytes in the same order as SceneDataCopy, so data read part by part can be sent back
// without reordering. The write reply has the item as well.
const QString SceneDataPaste = QStringLiteral("sceneDataPaste");
// Word 173 in both write maps, the place that SceneChecksumCopy has in the read reply.
const QString SceneChecksumPaste = QStringLiteral("sceneChecksumPaste");
// Two full words, 174 and 175, in the write request only. The write reply uses the same words for
// the settings revision and the next part.
const QString Zero = QStringLiteral("zero");
// The whole of word 175 in the write reply only. It is sixteen bits wide, while the part numbers
// in word 160 have eight.
const QString SceneNextPartPaste = QStringLiteral("sceneNextPartPaste");
// A byte in word 159, in the read request and repeated in the read reply; a write uses
// SceneParamSave in the same place.
const QString SceneParamRead = QStringLiteral("sceneParamRead");
// Bits 0 to 7 of word 160, in the read reply and the write reply. The write request has the
// reserved item over the whole word instead, so the family is reported but not sent.
const QString SceneFamily = QStringLiteral("sceneFamily");
// One bit, bit 8 of word 160, directly above the family byte. It is in the read reply only; bits 9
// to 15 belong to no item.
const QString SceneStatus = QStringLiteral("sceneStatus");
// Ten bytes in words 161 to 165, bits 0 to 7 of each word first. This is the opposite byte order
// to the scene data of KVB_read_store_scene.
const QString SceneNameRead = QStringLiteral("sceneNameRead");
// A byte in word 166 of the read reply, a plain item. The parameter key for the bridge mode is
// "bridgeMode", in KVB_read_recall_custom.
const QString SceneBridgeMode = QStringLiteral("sceneBridgeMode");
// Three bytes for each channel, starting at word 165 + 2n with bits 8 to 15: channel 2 takes both
// halves of word 169 and then bits 8 to 15 of word 170. The shape equals that of
// DescriptorChPattern, seven words further on.
const QString SceneDescriptorChPattern = QStringLiteral("sceneDescriptorCh%1");
// Bits 0 to 7 of word 166 + 2n, the half that the channel's scene descriptor leaves free:
// "sceneXODescriptorCh2" is in word 170.
const QString SceneXODescriptorChPattern = QStringLiteral("sceneXODescriptorCh%1");
// A byte in word 159 of the write request, repeated in the write reply.
const QString SceneParamSave = QStringLiteral("sceneParamSave");
// The same ten bytes as SceneNameRead, in words 161 to 165 of both write maps. Ten bytes is all
// the room there is, so a longer name has to be cut before it is packed.
const QString SceneNameSave = QStringLiteral("sceneNameSave");
// The number is that of the command and not of a setup: "setupParam1" occurs only in
// KVB_read_recall_setup_1 and "setupParam2" only in KVB_read_recall_setup_2. Either is a byte in
// word 159 of the read request.
const QString SetupParamPattern = QStringLiteral("setupParam%1");
// A byte in word 159 of both replies, in both commands. The requests use the same bits for
// setupParam or setupNumber, so the reply does not repeat what was asked for.
const QString SetupFamily = QStringLiteral("setupFamily");
// Thirty-two bytes in words 160 to 175 of the read reply, bits 0 to 7 first. It has the same
// fields as LCD and fills the block to its last word, so it cannot grow within this layout.
const QString SetupName = QStringLiteral("setupName");
// Filled with the command's number, 1 or 2, for the write request: a byte in word 159. Do not
// confuse it with SetupNumber, the key without a digit, which is 16 bits wide in
// KVB_bulk_settings2.
const QString SetupNumberPattern = QStringLiteral("setupNumber%1");
// A byte in word 159 of the request, repeated in the reply, so each reply can be matched to its
// request.
const QString CabinetSeriesParam = QStringLiteral("cabinetSeriesParam");
// Two bytes of word 160, bits 8 to 15 before bits 0 to 7. They are listed as separate fields and
// not as one 16-bit field, so code that goes field by field gets two pieces.
const QString CabinetSeriesDescriptor = QStringLiteral("cabinetSeriesDescriptor");
// Fourteen bytes in words 161 to 167, bits 8 to 15 first, the byte order of CabinetXONameRead but
// two bytes shorter.
const QString CabinetSeriesName = QStringLiteral("cabinetSeriesName");
// A byte in word 168 of the reply, right after the name.
const QString CabinetSeriesCount = QStringLiteral("cabinetSeriesCount");
} // namespace PWXOpcodeInfoKey

// Nested by family, command and item key. A command reads as flag, interval and items; an item
// reads as isParam, mark and fields; and a field as word, first bit and bit count. Thus
// channels.1.ampOvertemp, {{156, 6, 2}}, is bits 6 and 7 of word 156. Each direct item has a
// single field. The keys are literals here and do not refer to the constants above, so a constant
// finds its entry only while both texts agree. QMap sorts by key, so source order does not affect
// lookups, but a repeated key would replace the earlier entry.
const QMap<RVDeviceFamily, RVPWXDirectCommandDescrMap> kRVPWXDirectCommandDescrs = {
    {RVFamilyTarvo, {
        {QStringLiteral("Amp_status"), {false, 0.5, {
            {QStringLiteral("channels.1.ampDCOutAlert"), {true, false, {{156, 5, 1}}}},
            {QStringLiteral("channels.1.ampOvertemp"), {true, false, {{156, 6, 2}}}},
            {QStringLiteral("channels.1.highLoadAlert"), {true, false, {{154, 1, 1}}}},
            {QStringLiteral("channels.1.lowLoadAlert"), {true, false, {{154, 0, 1}}}},
            {QStringLiteral("channels.1.mute"), {true, false, {{154, 12, 1}}}},
            {QStringLiteral("channels.1.supMainsError"), {true, false, {{156, 1, 1}}}},
            {QStringLiteral("channels.1.supOnOffStatus"), {true, false, {{156, 2, 1}}}},
            {QStringLiteral("channels.1.supOutVoltageError"), {true, false, {{156, 4, 1}}}},
            {QStringLiteral("channels.1.supOvertemp"), {true, false, {{156, 0, 1}}}},
            {QStringLiteral("channels.1.supStartingStatus"), {true, false, {{156, 3, 1}}}},
            {QStringLiteral("channels.2.ampDCOutAlert"), {true, false, {{156, 13, 1}}}},
            {QStringLiteral("channels.2.ampOvertemp"), {true, false, {{156, 14, 2}}}},
            {QStringLiteral("channels.2.highLoadAlert"), {true, false, {{154, 3, 1}}}},
            {QStringLiteral("channels.2.lowLoadAlert"), {true, false, {{154, 2, 1}}}},
            {QStringLiteral("channels.2.mute"), {true, false, {{154, 13, 1}}}},
            {QStringLiteral("channels.2.supMainsError"), {true, false, {{156, 9, 1}}}},
            {QStringLiteral("channels.2.supOnOffStatus"), {true, false, {{156, 10, 1}}}},
            {QStringLiteral("channels.2.supOutVoltageError"), {true, false, {{156, 12, 1}}}},
            {QStringLiteral("channels.2.supOvertemp"), {true, false, {{156, 8, 1}}}},
            {QStringLiteral("channels.2.supStartingStatus"), {true, false, {{156, 11, 1}}}},
            {QStringLiteral("channels.3.ampDCOutAlert"), {true, false, {{157, 5, 1}}}},
            {QStringLiteral("channels.3.ampOvertemp"), {true, false, {{157, 6, 2}}}},
            {QStringLiteral("channels.3.highLoadAlert"), {true, false, {{154, 5, 1}}}},
            {QStringLiteral("channels.3.lowLoadAlert"), {true, false, {{154, 4, 1}}}},
            {QStringLiteral("channels.3.mute"), {true, false, {{154, 14, 1}}}},
            {QStringLiteral("channels.3.supMainsError"), {true, false, {{157, 1, 1}}}},
            {QStringLiteral("channels.3.supOnOffStatus"), {true, false, {{157, 2, 1}}}},
            {QStringLiteral("channels.3.supOutVoltageError"), {true, false, {{157, 4, 1}}}},
            {QStringLiteral("channels.3.supOvertemp"), {true, false, {{157, 0, 1}}}},
            {QStringLiteral("channels.3.supStartingStatus"), {true, false, {{157, 3, 1}}}},
            {QStringLiteral("channels.4.ampDCOutAlert"), {true, false, {{157, 13, 1}}}},
            {QStringLiteral("channels.4.ampOvertemp"), {true, false, {{157, 14, 2}}}},
            {QStringLiteral("channels.4.highLoadAlert"), {true, false, {{154, 7, 1}}}},
            {QStringLiteral("channels.4.lowLoadAlert"), {true, false, {{154, 6, 1}}}},
            {QStringLiteral("channels.4.mute"), {true, false, {{154, 15, 1}}}},
            {QStringLiteral("channels.4.supMainsError"), {true, false, {{157, 9, 1}}}},
            {QStringLiteral("channels.4.supOnOffStatus"), {true, false, {{157, 10, 1}}}},
            {QStringLiteral("channels.4.supOutVoltageError"), {true, false, {{157, 12, 1}}}},
            {QStringLiteral("channels.4.supOvertemp"), {true, false, {{157, 8, 1}}}},
            {QStringLiteral("channels.4.supStartingStatus"), {true, false, {{157, 11, 1}}}},
            {QStringLiteral("deviceID"), {true, false, {{192, 0, 12}}}},
            {QStringLiteral("digitalSync"), {true, false, {{194, 8, 4}}}},
            {QStringLiteral("gpioStatus"), {true, false, {{155, 8, 8}}}},
            {QStringLiteral("limitingOutput"), {true, false, {{154, 8, 1}}}},
            {QStringLiteral("mutingOutput"), {true, false, {{154, 9, 1}}}},
            {QStringLiteral("overmute"), {true, false, {{154, 11, 1}}}},
            {QStringLiteral("power"), {true, false, {{153, 12, 1}}}},
            {QStringLiteral("revision"), {true, false, {{155, 4, 4}}}},
            {QStringLiteral("sceneNumber"), {true, false, {{158, 11, 5}}}},
            {QStringLiteral("setupNumber"), {true, false, {{158, 0, 9}}}},
            {QStringLiteral("standBy"), {true, false, {{154, 10, 1}}}},
        }}},
        {QStringLiteral("Debug"), {true, 0.04, {
            {QStringLiteral("ampVCA"), {false, false, {{146, 0, 16}}}},
            {QStringLiteral("dspOutLevel"), {false, false, {{134, 0, 16}}}},
            {QStringLiteral("speakerVCA"), {false, false, {{139, 0, 16}}}},
            {QStringLiteral("vcaInterTrigger"), {false, false, {{141, 0, 16}}}},
            {QStringLiteral("vcaPhysioTrigger"), {false, false, {{142, 0, 16}}}},
            {QStringLiteral("vcaPkLim1Trigger"), {false, false, {{144, 0, 16}}}},
            {QStringLiteral("vcaPkLim2Trigger"), {false, false, {{145, 0, 16}}}},
            {QStringLiteral("vcaTemp2Trigger"), {false, false, {{143, 0, 16}}}},
            {QStringLiteral("vcaTempTrigger"), {false, false, {{140, 0, 16}}}},
            {QStringLiteral("vceq1"), {false, false, {{135, 0, 16}}}},
            {QStringLiteral("vceq2"), {false, false, {{136, 0, 16}}}},
            {QStringLiteral("vceq3"), {false, false, {{137, 0, 16}}}},
            {QStringLiteral("vceqTemp"), {false, false, {{138, 0, 16}}}},
        }}},
        {QStringLiteral("Leds"), {false, 0.1, {
            {QStringLiteral("ampProtect"), {true, false, {{153, 14, 1}}}},
            {QStringLiteral("channels.1.peak"), {true, false, {{153, 8, 1}}}},
            {QStringLiteral("channels.1.protect"), {true, false, {{153, 4, 1}}}},
            {QStringLiteral("channels.1.sense"), {true, false, {{153, 0, 1}}}},
            {QStringLiteral("channels.2.peak"), {true, false, {{153, 9, 1}}}},
            {QStringLiteral("channels.2.protect"), {true, false, {{153, 5, 1}}}},
            {QStringLiteral("channels.2.sense"), {true, false, {{153, 1, 1}}}},
            {QStringLiteral("channels.3.peak"), {true, false, {{153, 10, 1}}}},
            {QStringLiteral("channels.3.protect"), {true, false, {{153, 6, 1}}}},
            {QStringLiteral("channels.3.sense"), {true, false, {{153, 2, 1}}}},
            {QStringLiteral("channels.4.peak"), {true, false, {{153, 11, 1}}}},
            {QStringLiteral("channels.4.protect"), {true, false, {{153, 7, 1}}}},
            {QStringLiteral("channels.4.sense"), {true, false, {{153, 3, 1}}}},
        }}},
        {QStringLiteral("Sense_Info"), {false, 1.0, {
            {QStringLiteral("channels.1.ampTemp"), {true, false, {{132, 0, 8}}}},
            {QStringLiteral("channels.1.avgOutputCurrent"), {true, false, {{136, 0, 16}}}},
            {QStringLiteral("channels.1.supVoltage"), {true, false, {{130, 0, 8}}}},
            {QStringLiteral("channels.2.ampTemp"), {true, false, {{132, 8, 8}}}},
            {QStringLiteral("channels.2.avgOutputCurrent"), {true, false, {{137, 0, 16}}}},
            {QStringLiteral("channels.2.supVoltage"), {true, false, {{130, 8, 8}}}},
            {QStringLiteral("channels.3.ampTemp"), {true, false, {{133, 0, 8}}}},
            {QStringLiteral("channels.3.avgOutputCurrent"), {true, false, {{138, 0, 16}}}},
            {QStringLiteral("channels.3.supVoltage"), {true, false, {{131, 0, 8}}}},
            {QStringLiteral("channels.4.ampTemp"), {true, false, {{133, 8, 8}}}},
            {QStringLiteral("channels.4.avgOutputCurrent"), {true, false, {{139, 0, 16}}}},
            {QStringLiteral("channels.4.supVoltage"), {true, false, {{131, 8, 8}}}},
            {QStringLiteral("mainsAVoltage"), {true, false, {{128, 0, 16}}}},
            {QStringLiteral("mainsBVoltage"), {true, false, {{129, 0, 16}}}},
        }}},
        {QStringLiteral("VU_meters"), {false, 0.04, {
            {QStringLiteral("channels.1.outCurrent"), {true, false, {{150, 8, 4}}}},
            {QStringLiteral("channels.1.outVoltage"), {true, false, {{150, 0, 4}}}},
            {QStringLiteral("channels.2.outCurrent"), {true, false, {{150, 12, 4}}}},
            {QStringLiteral("channels.2.outVoltage"), {true, false, {{150, 4, 4}}}},
            {QStringLiteral("channels.3.outCurrent"), {true, false, {{151, 8, 4}}}},
            {QStringLiteral("channels.3.outVoltage"), {true, false, {{151, 0, 4}}}},
            {QStringLiteral("channels.4.outCurrent"), {true, false, {{151, 12, 4}}}},
            {QStringLiteral("channels.4.outVoltage"), {true, false, {{151, 4, 4}}}},
            {QStringLiteral("inputs.1.level"), {true, false, {{148, 0, 4}}}},
            {QStringLiteral("inputs.2.level"), {true, false, {{148, 4, 4}}}},
            {QStringLiteral("inputs.3.level"), {true, false, {{148, 8, 4}}}},
            {QStringLiteral("inputs.4.level"), {true, false, {{148, 12, 4}}}},
            {QStringLiteral("inputs.5.level"), {true, false, {{149, 0, 4}}}},
            {QStringLiteral("inputs.6.level"), {true, false, {{149, 4, 4}}}},
            {QStringLiteral("inputs.7.level"), {true, false, {{149, 8, 4}}}},
            {QStringLiteral("inputs.8.level"), {true, false, {{149, 12, 4}}}},
        }}},
    }},
};

// Each command lists opcode, flagA, flagB and interval, then four maps in fixed order: read
// request, read reply, write request, write reply. The maps are told apart by position alone, so
// an empty one has to stay as {}; dropping it would shift the later maps into the wrong direction.
// The words used run from 159 to 175. In an item with several fields their order is part of the
// layout: {160, 8, 8}, {160, 0, 8} and the reverse cover the same bits but give the bytes of the
// value in opposite order.
const QMap<RVDeviceFamily, RVPWXOpcodeCommandDescrMap> kRVPWXOpcodeCommandDescrs = {
    {RVFamilyTarvo, {
        {QStringLiteral("KVB_null_command"), {0, true, true, 0.5,
            {},
            {},
            {},
            {}}},
        {QStringLiteral("KVB_read_LCD"), {1, false, false, 1000.0,
            {
                {QStringLiteral("LCDPartToRead"), {false, false, {{159, 0, 8}}}},
            },
            {
                {QStringLiteral("LCD"), {false, false, {
                    {160, 0, 8}, {160, 8, 8}, {161, 0, 8}, {161, 8, 8}, {162, 0, 8}, {162, 8, 8},
                    {163, 0, 8}, {163, 8, 8}, {164, 0, 8}, {164, 8, 8}, {165, 0, 8}, {165, 8, 8},
                    {166, 0, 8}, {166, 8, 8}, {167, 0, 8}, {167, 8, 8}, {168, 0, 8}, {168, 8, 8},
                    {169, 0, 8}, {169, 8, 8}, {170, 0, 8}, {170, 8, 8}, {171, 0, 8}, {171, 8, 8},
                    {172, 0, 8}, {172, 8, 8}, {173, 0, 8}, {173, 8, 8}, {174, 0, 8}, {174, 8, 8},
                    {175, 0, 8}, {175, 8, 8},
                }}},
            },
            {},
            {}}},
        {QStringLiteral("KVB_bulk_globalsettings"), {3, false, false, 2.0,
            {},
            {
                {QStringLiteral("GPIOMode"), {false, false, {{170, 8, 8}}}},
                {QStringLiteral("analogFallback"), {true, false, {{171, 8, 1}}}},
                {QStringLiteral("delayUnit"), {true, false, {{169, 8, 8}}}},
                {QStringLiteral("none"), {false, false, {
                    {160, 0, 16}, {161, 0, 16}, {162, 0, 16}, {163, 0, 16},
                }}},
                {QStringLiteral("reserved"), {false, false, {
                    {164, 0, 16}, {165, 0, 16}, {166, 0, 16}, {167, 0, 16},
                }}},
                {QStringLiteral("securityStatus"), {false, false, {{168, 8, 8}}}},
            },
            {
                {QStringLiteral("channels.1.mute"), {true, false, {{169, 0, 1}}}},
                {QStringLiteral("channels.2.mute"), {true, false, {{169, 1, 1}}}},
                {QStringLiteral("channels.3.mute"), {true, false, {{169, 2, 1}}}},
                {QStringLiteral("channels.4.mute"), {true, false, {{169, 3, 1}}}},
                {QStringLiteral("delayUnit"), {true, false, {{169, 8, 8}}}},
                {QStringLiteral("gpioMode"), {true, false, {{170, 8, 8}}}},
                {QStringLiteral("password"), {true, false, {
                    {164, 0, 8}, {164, 8, 8}, {165, 0, 8}, {165, 8, 8}, {166, 0, 8}, {166, 8, 8},
                    {167, 0, 8}, {167, 8, 8},
                }}},
                {QStringLiteral("passwordNew"), {true, false, {
                    {160, 0, 8}, {160, 8, 8}, {161, 0, 8}, {161, 8, 8}, {162, 0, 8}, {162, 8, 8},
                    {163, 0, 8}, {163, 8, 8},
                }}},
                {QStringLiteral("sceneNumber"), {true, true, {{168, 0, 8}}}},
                {QStringLiteral("securityStatus"), {false, false, {{168, 8, 8}}}},
            },
            {
                {QStringLiteral("delayUnit"), {true, false, {{169, 8, 8}}}},
                {QStringLiteral("gpioMode"), {true, false, {{170, 8, 8}}}},
                {QStringLiteral("none"), {false, false, {
                    {160, 0, 16}, {161, 0, 16}, {162, 0, 16}, {163, 0, 16},
                }}},
                {QStringLiteral("reserved"), {false, false, {
                    {164, 0, 16}, {165, 0, 16}, {166, 0, 16}, {167, 0, 16},
                }}},
                {QStringLiteral("securityStatus"), {false, false, {{168, 8, 8}}}},
            }}},
        {QStringLiteral("KVB_set_mutestatus"), {7, false, false, 1.0,
            {},
            {},
            {
                {QStringLiteral("channels.1.mute"), {true, false, {{159, 0, 1}}}},
                {QStringLiteral("channels.2.mute"), {true, false, {{159, 1, 1}}}},
                {QStringLiteral("channels.3.mute"), {true, false, {{159, 2, 1}}}},
                {QStringLiteral("channels.4.mute"), {true, false, {{159, 3, 1}}}},
                {QStringLiteral("overmute"), {true, false, {{159, 4, 1}}}},
            },
            {}}},
        {QStringLiteral("KVB_load_revision"), {8, false, false, 5.0,
            {
                {QStringLiteral("mainOrBoot"), {false, false, {{159, 0, 8}}}},
            },
            {
                {QStringLiteral("load"), {true, false, {
                    {160, 0, 8}, {160, 8, 8}, {161, 0, 8}, {161, 8, 8}, {162, 0, 8}, {162, 8, 8},
                    {163, 0, 8}, {163, 8, 8},
                }}},
            },
            {},
            {}}},
        {QStringLiteral("KVB_read_cab_names"), {9, false, false, 1.0,
            {},
            {
                {QStringLiteral("channels.1.cab"), {true, false, {
                    {169, 8, 8}, {169, 0, 8}, {170, 8, 8}, {170, 0, 8}, {171, 8, 8}, {171, 0, 8},
                }}},
                {QStringLiteral("channels.2.cab"), {true, false, {
                    {166, 8, 8}, {166, 0, 8}, {167, 8, 8}, {167, 0, 8}, {168, 8, 8}, {168, 0, 8},
                }}},
                {QStringLiteral("channels.3.cab"), {true, false, {
                    {163, 8, 8}, {163, 0, 8}, {164, 8, 8}, {164, 0, 8}, {165, 8, 8}, {165, 0, 8},
                }}},
                {QStringLiteral("channels.4.cab"), {true, false, {
                    {160, 8, 8}, {160, 0, 8}, {161, 8, 8}, {161, 0, 8}, {162, 8, 8}, {162, 0, 8},
                }}},
            },
            {},
            {}}},
        {QStringLiteral("KVB_set_standby"), {10, true, false, 5.0,
            {},
            {},
            {
                {QStringLiteral("standBy"), {true, false, {{159, 0, 8}}}},
            },
            {}}},
        {QStringLiteral("KVB_bulk_settings2"), {11, false, false, 1.0,
            {},
            {
                {QStringLiteral("channels.1.gain"), {true, false, {{164, 8, 8}}}},
                {QStringLiteral("channels.1.headroom"), {true, false, {{173, 8, 8}}}},
                {QStringLiteral("channels.1.inpatch"), {true, false, {{168, 8, 8}}}},
                {QStringLiteral("channels.1.shelf"), {true, false, {{166, 8, 8}}}},
                {QStringLiteral("channels.1.volume"), {true, false, {{170, 8, 8}}}},
                {QStringLiteral("channels.2.gain"), {true, false, {{164, 0, 8}}}},
                {QStringLiteral("channels.2.headroom"), {true, false, {{173, 0, 8}}}},
                {QStringLiteral("channels.2.inpatch"), {true, false, {{168, 0, 8}}}},
                {QStringLiteral("channels.2.shelf"), {true, false, {{166, 0, 8}}}},
                {QStringLiteral("channels.2.volume"), {true, false, {{170, 0, 8}}}},
                {QStringLiteral("channels.3.gain"), {true, false, {{165, 8, 8}}}},
                {QStringLiteral("channels.3.headroom"), {true, false, {{174, 8, 8}}}},
                {QStringLiteral("channels.3.inpatch"), {true, false, {{169, 8, 8}}}},
                {QStringLiteral("channels.3.shelf"), {true, false, {{167, 8, 8}}}},
                {QStringLiteral("channels.3.volume"), {true, false, {{171, 8, 8}}}},
                {QStringLiteral("channels.4.gain"), {true, false, {{165, 0, 8}}}},
                {QStringLiteral("channels.4.headroom"), {true, false, {{174, 0, 8}}}},
                {QStringLiteral("channels.4.inpatch"), {true, false, {{169, 0, 8}}}},
                {QStringLiteral("channels.4.shelf"), {true, false, {{167, 0, 8}}}},
                {QStringLiteral("channels.4.volume"), {true, false, {{171, 0, 8}}}},
                {QStringLiteral("delayAddCh1"), {false, false, {{175, 0, 2}}}},
                {QStringLiteral("delayAddCh2"), {false, false, {{175, 2, 2}}}},
                {QStringLiteral("delayAddCh3"), {false, false, {{175, 4, 2}}}},
                {QStringLiteral("delayAddCh4"), {false, false, {{175, 6, 2}}}},
                {QStringLiteral("delayCh1"), {false, false, {{160, 0, 16}}}},
                {QStringLiteral("delayCh2"), {false, false, {{161, 0, 16}}}},
                {QStringLiteral("delayCh3"), {false, false, {{162, 0, 16}}}},
                {QStringLiteral("delayCh4"), {false, false, {{163, 0, 16}}}},
                {QStringLiteral("setupNumber"), {false, true, {{172, 0, 16}}}},
            },
            {
                {QStringLiteral("channels.1.gain"), {true, false, {{164, 8, 8}}}},
                {QStringLiteral("channels.1.headroom"), {true, false, {{173, 8, 8}}}},
                {QStringLiteral("channels.1.inpatch"), {true, false, {{168, 8, 8}}}},
                {QStringLiteral("channels.1.shelf"), {true, false, {{166, 8, 8}}}},
                {QStringLiteral("channels.1.volume"), {true, false, {{170, 8, 8}}}},
                {QStringLiteral("channels.2.gain"), {true, false, {{164, 0, 8}}}},
                {QStringLiteral("channels.2.headroom"), {true, false, {{173, 0, 8}}}},
                {QStringLiteral("channels.2.inpatch"), {true, false, {{168, 0, 8}}}},
                {QStringLiteral("channels.2.shelf"), {true, false, {{166, 0, 8}}}},
                {QStringLiteral("channels.2.volume"), {true, false, {{170, 0, 8}}}},
                {QStringLiteral("channels.3.gain"), {true, false, {{165, 8, 8}}}},
                {QStringLiteral("channels.3.headroom"), {true, false, {{174, 8, 8}}}},
                {QStringLiteral("channels.3.inpatch"), {true, false, {{169, 8, 8}}}},
                {QStringLiteral("channels.3.shelf"), {true, false, {{167, 8, 8}}}},
                {QStringLiteral("channels.3.volume"), {true, false, {{171, 8, 8}}}},
                {QStringLiteral("channels.4.gain"), {true, false, {{165, 0, 8}}}},
                {QStringLiteral("channels.4.headroom"), {true, false, {{174, 0, 8}}}},
                {QStringLiteral("channels.4.inpatch"), {true, false, {{169, 0, 8}}}},
                {QStringLiteral("channels.4.shelf"), {true, false, {{167, 0, 8}}}},
                {QStringLiteral("channels.4.volume"), {true, false, {{171, 0, 8}}}},
                {QStringLiteral("delayAddCh1"), {false, false, {{175, 0, 2}}}},
                {QStringLiteral("delayAddCh2"), {false, false, {{175, 2, 2}}}},
                {QStringLiteral("delayAddCh3"), {false, false, {{175, 4, 2}}}},
                {QStringLiteral("delayAddCh4"), {false, false, {{175, 6, 2}}}},
                {QStringLiteral("delayCh1"), {false, false, {{160, 0, 16}}}},
                {QStringLiteral("delayCh2"), {false, false, {{161, 0, 16}}}},
                {QStringLiteral("delayCh3"), {false, false, {{162, 0, 16}}}},
                {QStringLiteral("delayCh4"), {false, false, {{163, 0, 16}}}},
                {QStringLiteral("setupNumber"), {true, false, {{172, 0, 16}}}},
            },
            {
                {QStringLiteral("channels.1.gain"), {true, false, {{164, 8, 8}}}},
                {QStringLiteral("channels.1.headroom"), {true, false, {{173, 8, 8}}}},
                {QStringLiteral("channels.1.inpatch"), {true, false, {{168, 8, 8}}}},
                {QStringLiteral("channels.1.shelf"), {true, false, {{166, 8, 8}}}},
                {QStringLiteral("channels.1.volume"), {true, false, {{170, 8, 8}}}},
                {QStringLiteral("channels.2.gain"), {true, false, {{164, 0, 8}}}},
                {QStringLiteral("channels.2.headroom"), {true, false, {{173, 0, 8}}}},
                {QStringLiteral("channels.2.inpatch"), {true, false, {{168, 0, 8}}}},
                {QStringLiteral("channels.2.shelf"), {true, false, {{166, 0, 8}}}},
                {QStringLiteral("channels.2.volume"), {true, false, {{170, 0, 8}}}},
                {QStringLiteral("channels.3.gain"), {true, false, {{165, 8, 8}}}},
                {QStringLiteral("channels.3.headroom"), {true, false, {{174, 8, 8}}}},
                {QStringLiteral("channels.3.inpatch"), {true, false, {{169, 8, 8}}}},
                {QStringLiteral("channels.3.shelf"), {true, false, {{167, 8, 8}}}},
                {QStringLiteral("channels.3.volume"), {true, false, {{171, 8, 8}}}},
                {QStringLiteral("channels.4.gain"), {true, false, {{165, 0, 8}}}},
                {QStringLiteral("channels.4.headroom"), {true, false, {{174, 0, 8}}}},
                {QStringLiteral("channels.4.inpatch"), {true, false, {{169, 0, 8}}}},
                {QStringLiteral("channels.4.shelf"), {true, false, {{167, 0, 8}}}},
                {QStringLiteral("channels.4.volume"), {true, false, {{171, 0, 8}}}},
                {QStringLiteral("delayAddCh1"), {false, false, {{175, 0, 2}}}},
                {QStringLiteral("delayAddCh2"), {false, false, {{175, 2, 2}}}},
                {QStringLiteral("delayAddCh3"), {false, false, {{175, 4, 2}}}},
                {QStringLiteral("delayAddCh4"), {false, false, {{175, 6, 2}}}},
                {QStringLiteral("delayCh1"), {false, false, {{160, 0, 16}}}},
                {QStringLiteral("delayCh2"), {false, false, {{161, 0, 16}}}},
                {QStringLiteral("delayCh3"), {false, false, {{162, 0, 16}}}},
                {QStringLiteral("delayCh4"), {false, false, {{163, 0, 16}}}},
                {QStringLiteral("setupNumber"), {true, false, {{172, 0, 16}}}},
            }}},
        {QStringLiteral("KVB_read_cabinet_xo_mode_list"), {12, false, false, 1.0,
            {
                {QStringLiteral("XOModeDescriptorRead"), {false, false, {{161, 0, 8}}}},
                {QStringLiteral("cabinetModeDescriptorRead"), {false, false, {
                    {160, 8, 8}, {160, 0, 8}, {161, 8, 8},
                }}},
                {QStringLiteral("cabinetXOModeRead"), {false, false, {{159, 0, 1}}}},
            },
            {
                {QStringLiteral("XOModeCount"), {false, false, {{170, 0, 8}}}},
                {QStringLiteral("XOModeDescriptorRead"), {false, false, {{161, 0, 8}}}},
                {QStringLiteral("cabinetModeDescriptorRead"), {false, false, {
                    {160, 8, 8}, {160, 0, 8}, {161, 8, 8},
                }}},
                {QStringLiteral("cabinetXOModeRead"), {false, false, {{159, 0, 1}}}},
                {QStringLiteral("cabinetXONameRead"), {false, false, {
                    {162, 8, 8}, {162, 0, 8}, {163, 8, 8}, {163, 0, 8}, {164, 8, 8}, {164, 0, 8},
                    {165, 8, 8}, {165, 0, 8}, {166, 8, 8}, {166, 0, 8}, {167, 8, 8}, {167, 0, 8},
                    {168, 8, 8}, {168, 0, 8}, {169, 8, 8}, {169, 0, 8},
                }}},
            },
            {},
            {}}},
        {QStringLiteral("KVB_read_recall_custom"), {13, false, false, 1.0,
            {},
            {
                {QStringLiteral("XODescriptorCh1"), {false, false, {{161, 0, 8}}}},
                {QStringLiteral("XODescriptorCh2"), {false, false, {{163, 0, 8}}}},
                {QStringLiteral("XODescriptorCh3"), {false, false, {{165, 0, 8}}}},
                {QStringLiteral("XODescriptorCh4"), {false, false, {{167, 0, 8}}}},
                {QStringLiteral("bridgeMode"), {true, false, {{159, 0, 8}}}},
                {QStringLiteral("descriptorCh1"), {false, false, {
                    {160, 8, 8}, {160, 0, 8}, {161, 8, 8},
                }}},
                {QStringLiteral("descriptorCh2"), {false, false, {
                    {162, 8, 8}, {162, 0, 8}, {163, 8, 8},
                }}},
                {QStringLiteral("descriptorCh3"), {false, false, {
                    {164, 8, 8}, {164, 0, 8}, {165, 8, 8},
                }}},
                {QStringLiteral("descriptorCh4"), {false, false, {
                    {166, 8, 8}, {166, 0, 8}, {167, 8, 8},
                }}},
            },
            {
                {QStringLiteral("XODescriptorCh1"), {false, false, {{161, 0, 8}}}},
                {QStringLiteral("XODescriptorCh2"), {false, false, {{163, 0, 8}}}},
                {QStringLiteral("XODescriptorCh3"), {false, false, {{165, 0, 8}}}},
                {QStringLiteral("XODescriptorCh4"), {false, false, {{167, 0, 8}}}},
                {QStringLiteral("bridgeMode"), {true, false, {{159, 0, 8}}}},
                {QStringLiteral("descriptorCh1"), {false, false, {
                    {160, 8, 8}, {160, 0, 8}, {161, 8, 8},
                }}},
                {QStringLiteral("descriptorCh2"), {false, false, {
                    {162, 8, 8}, {162, 0, 8}, {163, 8, 8},
                }}},
                {QStringLiteral("descriptorCh3"), {false, false, {
                    {164, 8, 8}, {164, 0, 8}, {165, 8, 8},
                }}},
                {QStringLiteral("descriptorCh4"), {false, false, {
                    {166, 8, 8}, {166, 0, 8}, {167, 8, 8},
                }}},
            },
            {
                {QStringLiteral("XODescriptorCh1"), {false, false, {{161, 0, 8}}}},
                {QStringLiteral("XODescriptorCh2"), {false, false, {{163, 0, 8}}}},
                {QStringLiteral("XODescriptorCh3"), {false, false, {{165, 0, 8}}}},
                {QStringLiteral("XODescriptorCh4"), {false, false, {{167, 0, 8}}}},
                {QStringLiteral("bridgeMode"), {true, false, {{159, 0, 8}}}},
                {QStringLiteral("descriptorCh1"), {false, false, {
                    {160, 8, 8}, {160, 0, 8}, {161, 8, 8},
                }}},
                {QStringLiteral("descriptorCh2"), {false, false, {
                    {162, 8, 8}, {162, 0, 8}, {163, 8, 8},
                }}},
                {QStringLiteral("descriptorCh3"), {false, false, {
                    {164, 8, 8}, {164, 0, 8}, {165, 8, 8},
                }}},
                {QStringLiteral("descriptorCh4"), {false, false, {
                    {166, 8, 8}, {166, 0, 8}, {167, 8, 8},
                }}},
            }}},
        {QStringLiteral("KVB_identify"), {15, false, false, 1.0,
            {},
            {
                {QStringLiteral("channels.1.identifying"), {true, false, {{159, 0, 1}}}},
                {QStringLiteral("channels.2.identifying"), {true, false, {{159, 1, 1}}}},
                {QStringLiteral("channels.3.identifying"), {true, false, {{159, 2, 1}}}},
                {QStringLiteral("channels.4.identifying"), {true, false, {{159, 3, 1}}}},
            },
            {
                {QStringLiteral("channels.1.identifying"), {true, false, {{159, 0, 1}}}},
                {QStringLiteral("channels.2.identifying"), {true, false, {{159, 1, 1}}}},
                {QStringLiteral("channels.3.identifying"), {true, false, {{159, 2, 1}}}},
                {QStringLiteral("channels.4.identifying"), {true, false, {{159, 3, 1}}}},
            },
            {
                {QStringLiteral("channels.1.identifying"), {true, false, {{159, 0, 1}}}},
                {QStringLiteral("channels.2.identifying"), {true, false, {{159, 1, 1}}}},
                {QStringLiteral("channels.3.identifying"), {true, false, {{159, 2, 1}}}},
                {QStringLiteral("channels.4.identifying"), {true, false, {{159, 3, 1}}}},
            }}},
        {QStringLiteral("KVB_read_write_protect"), {16, false, false, 1.0,
            {
                {QStringLiteral("protectChNumR"), {false, false, {{159, 0, 2}}}},
                {QStringLiteral("protectTypeR"), {false, false, {{159, 2, 3}}}},
            },
            {
                {QStringLiteral("protectAttack"), {false, false, {
                    {165, 0, 8}, {165, 8, 8}, {166, 0, 8},
                }}},
                {QStringLiteral("protectGain"), {false, false, {
                    {163, 0, 8}, {163, 8, 8}, {164, 0, 8},
                }}},
                {QStringLiteral("protectRelease"), {false, false, {
                    {167, 0, 8}, {167, 8, 8}, {168, 0, 8},
                }}},
                {QStringLiteral("protectStatus"), {false, false, {{160, 0, 8}}}},
                {QStringLiteral("protectThreshold"), {false, false, {
                    {161, 0, 8}, {161, 8, 8}, {162, 0, 8},
                }}},
            },
            {
                {QStringLiteral("protectAttack"), {false, false, {
                    {165, 0, 8}, {165, 8, 8}, {166, 0, 8},
                }}},
                {QStringLiteral("protectChNumW"), {false, false, {{159, 0, 2}}}},
                {QStringLiteral("protectGain"), {false, false, {
                    {163, 0, 8}, {163, 8, 8}, {164, 0, 8},
                }}},
                {QStringLiteral("protectRelease"), {false, false, {
                    {167, 0, 8}, {167, 8, 8}, {168, 0, 8},
                }}},
                {QStringLiteral("protectStatus"), {false, false, {{160, 0, 8}}}},
                {QStringLiteral("protectThreshold"), {false, false, {
                    {161, 0, 8}, {161, 8, 8}, {162, 0, 8},
                }}},
                {QStringLiteral("protectTypeW"), {false, false, {{159, 2, 3}}}},
            },
            {
                {QStringLiteral("protectAttack"), {false, false, {
                    {165, 0, 8}, {165, 8, 8}, {166, 0, 8},
                }}},
                {QStringLiteral("protectGain"), {false, false, {
                    {163, 0, 8}, {163, 8, 8}, {164, 0, 8},
                }}},
                {QStringLiteral("protectRelease"), {false, false, {
                    {167, 0, 8}, {167, 8, 8}, {168, 0, 8},
                }}},
                {QStringLiteral("protectStatus"), {false, false, {{160, 0, 8}}}},
                {QStringLiteral("protectThreshold"), {false, false, {
                    {161, 0, 8}, {161, 8, 8}, {162, 0, 8},
                }}},
            }}},
        {QStringLiteral("KVB_eq_settings"), {24, false, false, 0.5,
            {
                {QStringLiteral("eqChNumberRead"), {false, false, {{159, 0, 4}}}},
                {QStringLiteral("eqNotOnlyOnRead"), {false, false, {{159, 7, 1}}}},
            },
            {
                {QStringLiteral("eqChNumberRead"), {false, false, {{159, 0, 4}}}},
                {QStringLiteral("eqFreqBand1"), {false, false, {{160, 8, 8}}}},
                {QStringLiteral("eqFreqBand2"), {false, false, {{162, 8, 8}}}},
                {QStringLiteral("eqFreqBand3"), {false, false, {{164, 8, 8}}}},
                {QStringLiteral("eqFreqBand4"), {false, false, {{166, 8, 8}}}},
                {QStringLiteral("eqFreqBand5"), {false, false, {{168, 8, 8}}}},
                {QStringLiteral("eqFreqBand6"), {false, false, {{170, 8, 8}}}},
                {QStringLiteral("eqFreqBand7"), {false, false, {{172, 8, 8}}}},
                {QStringLiteral("eqFreqBand8"), {false, false, {{174, 8, 8}}}},
                {QStringLiteral("eqGainBand1"), {false, false, {{161, 0, 8}}}},
                {QStringLiteral("eqGainBand2"), {false, false, {{163, 0, 8}}}},
                {QStringLiteral("eqGainBand3"), {false, false, {{165, 0, 8}}}},
                {QStringLiteral("eqGainBand4"), {false, false, {{167, 0, 8}}}},
                {QStringLiteral("eqGainBand5"), {false, false, {{169, 0, 8}}}},
                {QStringLiteral("eqGainBand6"), {false, false, {{171, 0, 8}}}},
                {QStringLiteral("eqGainBand7"), {false, false, {{173, 0, 8}}}},
                {QStringLiteral("eqGainBand8"), {false, false, {{175, 0, 8}}}},
                {QStringLiteral("eqNotOnlyOnRead"), {false, false, {{159, 7, 1}}}},
                {QStringLiteral("eqOn"), {false, false, {{159, 6, 1}}}},
                {QStringLiteral("eqOnBand1"), {false, false, {{160, 6, 1}}}},
                {QStringLiteral("eqOnBand2"), {false, false, {{162, 6, 1}}}},
                {QStringLiteral("eqOnBand3"), {false, false, {{164, 6, 1}}}},
                {QStringLiteral("eqOnBand4"), {false, false, {{166, 6, 1}}}},
                {QStringLiteral("eqOnBand5"), {false, false, {{168, 6, 1}}}},
                {QStringLiteral("eqOnBand6"), {false, false, {{170, 6, 1}}}},
                {QStringLiteral("eqOnBand7"), {false, false, {{172, 6, 1}}}},
                {QStringLiteral("eqOnBand8"), {false, false, {{174, 6, 1}}}},
                {QStringLiteral("eqQBand1"), {false, false, {{161, 8, 8}}}},
                {QStringLiteral("eqQBand2"), {false, false, {{163, 8, 8}}}},
                {QStringLiteral("eqQBand3"), {false, false, {{165, 8, 8}}}},
                {QStringLiteral("eqQBand4"), {false, false, {{167, 8, 8}}}},
                {QStringLiteral("eqQBand5"), {false, false, {{169, 8, 8}}}},
                {QStringLiteral("eqQBand6"), {false, false, {{171, 8, 8}}}},
                {QStringLiteral("eqQBand7"), {false, false, {{173, 8, 8}}}},
                {QStringLiteral("eqQBand8"), {false, false, {{175, 8, 8}}}},
                {QStringLiteral("eqTypeBand1"), {false, false, {{160, 0, 4}}}},
                {QStringLiteral("eqTypeBand2"), {false, false, {{162, 0, 4}}}},
                {QStringLiteral("eqTypeBand3"), {false, false, {{164, 0, 4}}}},
                {QStringLiteral("eqTypeBand4"), {false, false, {{166, 0, 4}}}},
                {QStringLiteral("eqTypeBand5"), {false, false, {{168, 0, 4}}}},
                {QStringLiteral("eqTypeBand6"), {false, false, {{170, 0, 4}}}},
                {QStringLiteral("eqTypeBand7"), {false, false, {{172, 0, 4}}}},
                {QStringLiteral("eqTypeBand8"), {false, false, {{174, 0, 4}}}},
                {QStringLiteral("eqUsedBand1"), {false, false, {{160, 7, 1}}}},
                {QStringLiteral("eqUsedBand2"), {false, false, {{162, 7, 1}}}},
                {QStringLiteral("eqUsedBand3"), {false, false, {{164, 7, 1}}}},
                {QStringLiteral("eqUsedBand4"), {false, false, {{166, 7, 1}}}},
                {QStringLiteral("eqUsedBand5"), {false, false, {{168, 7, 1}}}},
                {QStringLiteral("eqUsedBand6"), {false, false, {{170, 7, 1}}}},
                {QStringLiteral("eqUsedBand7"), {false, false, {{172, 7, 1}}}},
                {QStringLiteral("eqUsedBand8"), {false, false, {{174, 7, 1}}}},
            },
            {
                {QStringLiteral("eqChNumberWrite"), {false, false, {{159, 0, 4}}}},
                {QStringLiteral("eqFreqBand1"), {false, false, {{160, 8, 8}}}},
                {QStringLiteral("eqFreqBand2"), {false, false, {{162, 8, 8}}}},
                {QStringLiteral("eqFreqBand3"), {false, false, {{164, 8, 8}}}},
                {QStringLiteral("eqFreqBand4"), {false, false, {{166, 8, 8}}}},
                {QStringLiteral("eqFreqBand5"), {false, false, {{168, 8, 8}}}},
                {QStringLiteral("eqFreqBand6"), {false, false, {{170, 8, 8}}}},
                {QStringLiteral("eqFreqBand7"), {false, false, {{172, 8, 8}}}},
                {QStringLiteral("eqFreqBand8"), {false, false, {{174, 8, 8}}}},
                {QStringLiteral("eqGainBand1"), {false, false, {{161, 0, 8}}}},
                {QStringLiteral("eqGainBand2"), {false, false, {{163, 0, 8}}}},
                {QStringLiteral("eqGainBand3"), {false, false, {{165, 0, 8}}}},
                {QStringLiteral("eqGainBand4"), {false, false, {{167, 0, 8}}}},
                {QStringLiteral("eqGainBand5"), {false, false, {{169, 0, 8}}}},
                {QStringLiteral("eqGainBand6"), {false, false, {{171, 0, 8}}}},
                {QStringLiteral("eqGainBand7"), {false, false, {{173, 0, 8}}}},
                {QStringLiteral("eqGainBand8"), {false, false, {{175, 0, 8}}}},
                {QStringLiteral("eqNotOnlyOnWrite"), {false, false, {{159, 7, 1}}}},
                {QStringLiteral("eqOn"), {false, false, {{159, 6, 1}}}},
                {QStringLiteral("eqOnBand1"), {false, false, {{160, 6, 1}}}},
                {QStringLiteral("eqOnBand2"), {false, false, {{162, 6, 1}}}},
                {QStringLiteral("eqOnBand3"), {false, false, {{164, 6, 1}}}},
                {QStringLiteral("eqOnBand4"), {false, false, {{166, 6, 1}}}},
                {QStringLiteral("eqOnBand5"), {false, false, {{168, 6, 1}}}},
                {QStringLiteral("eqOnBand6"), {false, false, {{170, 6, 1}}}},
                {QStringLiteral("eqOnBand7"), {false, false, {{172, 6, 1}}}},
                {QStringLiteral("eqOnBand8"), {false, false, {{174, 6, 1}}}},
                {QStringLiteral("eqQBand1"), {false, false, {{161, 8, 8}}}},
                {QStringLiteral("eqQBand2"), {false, false, {{163, 8, 8}}}},
                {QStringLiteral("eqQBand3"), {false, false, {{165, 8, 8}}}},
                {QStringLiteral("eqQBand4"), {false, false, {{167, 8, 8}}}},
                {QStringLiteral("eqQBand5"), {false, false, {{169, 8, 8}}}},
                {QStringLiteral("eqQBand6"), {false, false, {{171, 8, 8}}}},
                {QStringLiteral("eqQBand7"), {false, false, {{173, 8, 8}}}},
                {QStringLiteral("eqQBand8"), {false, false, {{175, 8, 8}}}},
                {QStringLiteral("eqTypeBand1"), {false, false, {{160, 0, 4}}}},
                {QStringLiteral("eqTypeBand2"), {false, false, {{162, 0, 4}}}},
                {QStringLiteral("eqTypeBand3"), {false, false, {{164, 0, 4}}}},
                {QStringLiteral("eqTypeBand4"), {false, false, {{166, 0, 4}}}},
                {QStringLiteral("eqTypeBand5"), {false, false, {{168, 0, 4}}}},
                {QStringLiteral("eqTypeBand6"), {false, false, {{170, 0, 4}}}},
                {QStringLiteral("eqTypeBand7"), {false, false, {{172, 0, 4}}}},
                {QStringLiteral("eqTypeBand8"), {false, false, {{174, 0, 4}}}},
                {QStringLiteral("eqUsedBand1"), {false, false, {{160, 7, 1}}}},
                {QStringLiteral("eqUsedBand2"), {false, false, {{162, 7, 1}}}},
                {QStringLiteral("eqUsedBand3"), {false, false, {{164, 7, 1}}}},
                {QStringLiteral("eqUsedBand4"), {false, false, {{166, 7, 1}}}},
                {QStringLiteral("eqUsedBand5"), {false, false, {{168, 7, 1}}}},
                {QStringLiteral("eqUsedBand6"), {false, false, {{170, 7, 1}}}},
                {QStringLiteral("eqUsedBand7"), {false, false, {{172, 7, 1}}}},
                {QStringLiteral("eqUsedBand8"), {false, false, {{174, 7, 1}}}},
            },
            {
                {QStringLiteral("eqChNumberWrite"), {false, false, {{159, 0, 4}}}},
                {QStringLiteral("eqFreqBand1"), {false, false, {{160, 8, 8}}}},
                {QStringLiteral("eqFreqBand2"), {false, false, {{162, 8, 8}}}},
                {QStringLiteral("eqFreqBand3"), {false, false, {{164, 8, 8}}}},
                {QStringLiteral("eqFreqBand4"), {false, false, {{166, 8, 8}}}},
                {QStringLiteral("eqFreqBand5"), {false, false, {{168, 8, 8}}}},
                {QStringLiteral("eqFreqBand6"), {false, false, {{170, 8, 8}}}},
                {QStringLiteral("eqFreqBand7"), {false, false, {{172, 8, 8}}}},
                {QStringLiteral("eqFreqBand8"), {false, false, {{174, 8, 8}}}},
                {QStringLiteral("eqGainBand1"), {false, false, {{161, 0, 8}}}},
                {QStringLiteral("eqGainBand2"), {false, false, {{163, 0, 8}}}},
                {QStringLiteral("eqGainBand3"), {false, false, {{165, 0, 8}}}},
                {QStringLiteral("eqGainBand4"), {false, false, {{167, 0, 8}}}},
                {QStringLiteral("eqGainBand5"), {false, false, {{169, 0, 8}}}},
                {QStringLiteral("eqGainBand6"), {false, false, {{171, 0, 8}}}},
                {QStringLiteral("eqGainBand7"), {false, false, {{173, 0, 8}}}},
                {QStringLiteral("eqGainBand8"), {false, false, {{175, 0, 8}}}},
                {QStringLiteral("eqNotOnlyOnWrite"), {false, false, {{159, 7, 1}}}},
                {QStringLiteral("eqOn"), {false, false, {{159, 6, 1}}}},
                {QStringLiteral("eqOnBand1"), {false, false, {{160, 6, 1}}}},
                {QStringLiteral("eqOnBand2"), {false, false, {{162, 6, 1}}}},
                {QStringLiteral("eqOnBand3"), {false, false, {{164, 6, 1}}}},
                {QStringLiteral("eqOnBand4"), {false, false, {{166, 6, 1}}}},
                {QStringLiteral("eqOnBand5"), {false, false, {{168, 6, 1}}}},
                {QStringLiteral("eqOnBand6"), {false, false, {{170, 6, 1}}}},
                {QStringLiteral("eqOnBand7"), {false, false, {{172, 6, 1}}}},
                {QStringLiteral("eqOnBand8"), {false, false, {{174, 6, 1}}}},
                {QStringLiteral("eqQBand1"), {false, false, {{161, 8, 8}}}},
                {QStringLiteral("eqQBand2"), {false, false, {{163, 8, 8}}}},
                {QStringLiteral("eqQBand3"), {false, false, {{165, 8, 8}}}},
                {QStringLiteral("eqQBand4"), {false, false, {{167, 8, 8}}}},
                {QStringLiteral("eqQBand5"), {false, false, {{169, 8, 8}}}},
                {QStringLiteral("eqQBand6"), {false, false, {{171, 8, 8}}}},
                {QStringLiteral("eqQBand7"), {false, false, {{173, 8, 8}}}},
                {QStringLiteral("eqQBand8"), {false, false, {{175, 8, 8}}}},
                {QStringLiteral("eqTypeBand1"), {false, false, {{160, 0, 4}}}},
                {QStringLiteral("eqTypeBand2"), {false, false, {{162, 0, 4}}}},
                {QStringLiteral("eqTypeBand3"), {false, false, {{164, 0, 4}}}},
                {QStringLiteral("eqTypeBand4"), {false, false, {{166, 0, 4}}}},
                {QStringLiteral("eqTypeBand5"), {false, false, {{168, 0, 4}}}},
                {QStringLiteral("eqTypeBand6"), {false, false, {{170, 0, 4}}}},
                {QStringLiteral("eqTypeBand7"), {false, false, {{172, 0, 4}}}},
                {QStringLiteral("eqTypeBand8"), {false, false, {{174, 0, 4}}}},
                {QStringLiteral("eqUsedBand1"), {false, false, {{160, 7, 1}}}},
                {QStringLiteral("eqUsedBand2"), {false, false, {{162, 7, 1}}}},
                {QStringLiteral("eqUsedBand3"), {false, false, {{164, 7, 1}}}},
                {QStringLiteral("eqUsedBand4"), {false, false, {{166, 7, 1}}}},
                {QStringLiteral("eqUsedBand5"), {false, false, {{168, 7, 1}}}},
                {QStringLiteral("eqUsedBand6"), {false, false, {{170, 7, 1}}}},
                {QStringLiteral("eqUsedBand7"), {false, false, {{172, 7, 1}}}},
                {QStringLiteral("eqUsedBand8"), {false, false, {{174, 7, 1}}}},
            }}},
        {QStringLiteral("KVB_read_store_scene"), {25, false, false, 1.0,
            {
                {QStringLiteral("sceneParamCopy"), {false, false, {{159, 0, 8}}}},
                {QStringLiteral("scenePartCopy"), {false, false, {{160, 0, 8}}}},
            },
            {
                {QStringLiteral("sceneChecksumCopy"), {false, false, {{173, 0, 16}}}},
                {QStringLiteral("sceneDataCopy"), {false, false, {
                    {161, 8, 8}, {161, 0, 8}, {162, 8, 8}, {162, 0, 8}, {163, 8, 8}, {163, 0, 8},
                    {164, 8, 8}, {164, 0, 8}, {165, 8, 8}, {165, 0, 8}, {166, 8, 8}, {166, 0, 8},
                    {167, 8, 8}, {167, 0, 8}, {168, 8, 8}, {168, 0, 8}, {169, 8, 8}, {169, 0, 8},
                    {170, 8, 8}, {170, 0, 8}, {171, 8, 8}, {171, 0, 8}, {172, 8, 8}, {172, 0, 8},
                }}},
                {QStringLiteral("sceneMaxPartCopy"), {false, false, {{175, 0, 8}}}},
                {QStringLiteral("sceneParamCopy"), {false, false, {{159, 0, 8}}}},
                {QStringLiteral("scenePartCopy"), {false, false, {{160, 0, 8}}}},
                {QStringLiteral("tarvoSettingsRev"), {false, false, {{174, 0, 16}}}},
            },
            {
                {QStringLiteral("sceneChecksumPaste"), {false, false, {{173, 0, 16}}}},
                {QStringLiteral("sceneDataPaste"), {false, false, {
                    {161, 8, 8}, {161, 0, 8}, {162, 8, 8}, {162, 0, 8}, {163, 8, 8}, {163, 0, 8},
                    {164, 8, 8}, {164, 0, 8}, {165, 8, 8}, {165, 0, 8}, {166, 8, 8}, {166, 0, 8},
                    {167, 8, 8}, {167, 0, 8}, {168, 8, 8}, {168, 0, 8}, {169, 8, 8}, {169, 0, 8},
                    {170, 8, 8}, {170, 0, 8}, {171, 8, 8}, {171, 0, 8}, {172, 8, 8}, {172, 0, 8},
                }}},
                {QStringLiteral("sceneParamPaste"), {false, false, {{159, 0, 8}}}},
                {QStringLiteral("scenePartPaste"), {false, false, {{160, 0, 8}}}},
                {QStringLiteral("zero"), {false, false, {{174, 0, 16}, {175, 0, 16}}}},
            },
            {
                {QStringLiteral("sceneChecksumPaste"), {false, false, {{173, 0, 16}}}},
                {QStringLiteral("sceneDataPaste"), {false, false, {
                    {161, 8, 8}, {161, 0, 8}, {162, 8, 8}, {162, 0, 8}, {163, 8, 8}, {163, 0, 8},
                    {164, 8, 8}, {164, 0, 8}, {165, 8, 8}, {165, 0, 8}, {166, 8, 8}, {166, 0, 8},
                    {167, 8, 8}, {167, 0, 8}, {168, 8, 8}, {168, 0, 8}, {169, 8, 8}, {169, 0, 8},
                    {170, 8, 8}, {170, 0, 8}, {171, 8, 8}, {171, 0, 8}, {172, 8, 8}, {172, 0, 8},
                }}},
                {QStringLiteral("sceneNextPartPaste"), {false, false, {{175, 0, 16}}}},
                {QStringLiteral("sceneParamPaste"), {false, false, {{159, 0, 8}}}},
                {QStringLiteral("scenePartPaste"), {false, false, {{160, 0, 8}}}},
                {QStringLiteral("tarvoSettingsRev"), {false, false, {{174, 0, 16}}}},
            }}},
        {QStringLiteral("KVB_security"), {26, false, false, 1.0,
            {},
            {},
            {
                {QStringLiteral("password"), {true, false, {
                    {164, 0, 8}, {164, 8, 8}, {165, 0, 8}, {165, 8, 8}, {166, 0, 8}, {166, 8, 8},
                    {167, 0, 8}, {167, 8, 8},
                }}},
                {QStringLiteral("passwordNew"), {true, false, {
                    {160, 0, 8}, {160, 8, 8}, {161, 0, 8}, {161, 8, 8}, {162, 0, 8}, {162, 8, 8},
                    {163, 0, 8}, {163, 8, 8},
                }}},
                {QStringLiteral("securityStatus"), {false, false, {{159, 0, 8}}}},
            },
            {
                {QStringLiteral("securityStatus"), {false, false, {{159, 0, 8}}}},
            }}},
        {QStringLiteral("KVB_save_recall_scene"), {27, false, false, 1.0,
            {
                {QStringLiteral("sceneParamRead"), {false, false, {{159, 0, 8}}}},
            },
            {
                {QStringLiteral("sceneBridgeMode"), {false, false, {{166, 0, 8}}}},
                {QStringLiteral("sceneDescriptorCh1"), {false, false, {
                    {167, 8, 8}, {167, 0, 8}, {168, 8, 8},
                }}},
                {QStringLiteral("sceneDescriptorCh2"), {false, false, {
                    {169, 8, 8}, {169, 0, 8}, {170, 8, 8},
                }}},
                {QStringLiteral("sceneDescriptorCh3"), {false, false, {
                    {171, 8, 8}, {171, 0, 8}, {172, 8, 8},
                }}},
                {QStringLiteral("sceneDescriptorCh4"), {false, false, {
                    {173, 8, 8}, {173, 0, 8}, {174, 8, 8},
                }}},
                {QStringLiteral("sceneFamily"), {false, false, {{160, 0, 8}}}},
                {QStringLiteral("sceneNameRead"), {false, false, {
                    {161, 0, 8}, {161, 8, 8}, {162, 0, 8}, {162, 8, 8}, {163, 0, 8}, {163, 8, 8},
                    {164, 0, 8}, {164, 8, 8}, {165, 0, 8}, {165, 8, 8},
                }}},
                {QStringLiteral("sceneParamRead"), {false, false, {{159, 0, 8}}}},
                {QStringLiteral("sceneStatus"), {false, false, {{160, 8, 1}}}},
                {QStringLiteral("sceneXODescriptorCh1"), {false, false, {{168, 0, 8}}}},
                {QStringLiteral("sceneXODescriptorCh2"), {false, false, {{170, 0, 8}}}},
                {QStringLiteral("sceneXODescriptorCh3"), {false, false, {{172, 0, 8}}}},
                {QStringLiteral("sceneXODescriptorCh4"), {false, false, {{174, 0, 8}}}},
            },
            {
                {QStringLiteral("reserved"), {false, false, {{160, 0, 16}}}},
                {QStringLiteral("sceneNameSave"), {false, false, {
                    {161, 0, 8}, {161, 8, 8}, {162, 0, 8}, {162, 8, 8}, {163, 0, 8}, {163, 8, 8},
                    {164, 0, 8}, {164, 8, 8}, {165, 0, 8}, {165, 8, 8},
                }}},
                {QStringLiteral("sceneParamSave"), {false, false, {{159, 0, 8}}}},
            },
            {
                {QStringLiteral("sceneFamily"), {false, false, {{160, 0, 8}}}},
                {QStringLiteral("sceneNameSave"), {false, false, {
                    {161, 0, 8}, {161, 8, 8}, {162, 0, 8}, {162, 8, 8}, {163, 0, 8}, {163, 8, 8},
                    {164, 0, 8}, {164, 8, 8}, {165, 0, 8}, {165, 8, 8},
                }}},
                {QStringLiteral("sceneParamSave"), {false, false, {{159, 0, 8}}}},
            }}},
        {QStringLiteral("KVB_read_recall_setup_1"), {28, false, false, 1.0,
            {
                {QStringLiteral("setupParam1"), {false, false, {{159, 0, 8}}}},
            },
            {
                {QStringLiteral("setupFamily"), {false, false, {{159, 0, 8}}}},
                {QStringLiteral("setupName"), {false, false, {
                    {160, 0, 8}, {160, 8, 8}, {161, 0, 8}, {161, 8, 8}, {162, 0, 8}, {162, 8, 8},
                    {163, 0, 8}, {163, 8, 8}, {164, 0, 8}, {164, 8, 8}, {165, 0, 8}, {165, 8, 8},
                    {166, 0, 8}, {166, 8, 8}, {167, 0, 8}, {167, 8, 8}, {168, 0, 8}, {168, 8, 8},
                    {169, 0, 8}, {169, 8, 8}, {170, 0, 8}, {170, 8, 8}, {171, 0, 8}, {171, 8, 8},
                    {172, 0, 8}, {172, 8, 8}, {173, 0, 8}, {173, 8, 8}, {174, 0, 8}, {174, 8, 8},
                    {175, 0, 8}, {175, 8, 8},
                }}},
            },
            {
                {QStringLiteral("setupNumber1"), {false, false, {{159, 0, 8}}}},
            },
            {
                {QStringLiteral("setupFamily"), {false, false, {{159, 0, 8}}}},
            }}},
        {QStringLiteral("KVB_read_recall_setup_2"), {29, false, false, 1.0,
            {
                {QStringLiteral("setupParam2"), {false, false, {{159, 0, 8}}}},
            },
            {
                {QStringLiteral("setupFamily"), {false, false, {{159, 0, 8}}}},
                {QStringLiteral("setupName"), {false, false, {
                    {160, 0, 8}, {160, 8, 8}, {161, 0, 8}, {161, 8, 8}, {162, 0, 8}, {162, 8, 8},
                    {163, 0, 8}, {163, 8, 8}, {164, 0, 8}, {164, 8, 8}, {165, 0, 8}, {165, 8, 8},
                    {166, 0, 8}, {166, 8, 8}, {167, 0, 8}, {167, 8, 8}, {168, 0, 8}, {168, 8, 8},
                    {169, 0, 8}, {169, 8, 8}, {170, 0, 8}, {170, 8, 8}, {171, 0, 8}, {171, 8, 8},
                    {172, 0, 8}, {172, 8, 8}, {173, 0, 8}, {173, 8, 8}, {174, 0, 8}, {174, 8, 8},
                    {175, 0, 8}, {175, 8, 8},
                }}},
            },
            {
                {QStringLiteral("setupNumber2"), {false, false, {{159, 0, 8}}}},
            },
            {
                {QStringLiteral("setupFamily"), {false, false, {{159, 0, 8}}}},
            }}},
        {QStringLiteral("KVB_read_series_cabinet_list"), {30, false, false, 1.0,
            {
                {QStringLiteral("cabinetSeriesParam"), {false, false, {{159, 0, 8}}}},
            },
            {
                {QStringLiteral("cabinetSeriesCount"), {false, false, {{168, 0, 8}}}},
                {QStringLiteral("cabinetSeriesDescriptor"), {false, false, {
                    {160, 8, 8}, {160, 0, 8},
                }}},
                {QStringLiteral("cabinetSeriesName"), {false, false, {
                    {161, 8, 8}, {161, 0, 8}, {162, 8, 8}, {162, 0, 8}, {163, 8, 8}, {163, 0, 8},
                    {164, 8, 8}, {164, 0, 8}, {165, 8, 8}, {165, 0, 8}, {166, 8, 8}, {166, 0, 8},
                    {167, 8, 8}, {167, 0, 8},
                }}},
                {QStringLiteral("cabinetSeriesParam"), {false, false, {{159, 0, 8}}}},
            },
            {},
            {}}},
    }},
};

} // namespace RVPWXConstants

#pragma once

#include <QtGlobal>

// Layout of a firmware image file (.rvf): frames of [length u32][section][CRC-32 u32], each
// section a 24-byte header followed by blocks of [id u32][payload]. All integers big-endian.

// Every payload byte of every block is stored combined by exclusive-or with this byte.
constexpr quint8 kFwBlockMask = 0xA5;

// What the device takes. A block frame carries at most 512 payload bytes, and a block id travels
// as one byte, so a section holds at most 256 blocks.
constexpr quint32 kFwMaxBlockSize = 512;
constexpr quint32 kFwMaxBlockCount = 256;
// The largest image file read: about five times the built-in image (776008 bytes), room for
// main and DSP firmware of 256 blocks each and several hundred presets. Checked before reading.
constexpr qint64 kFwMaxImageSize = 4 * 1024 * 1024;
// Sections one image may hold (the built-in one has 95).
constexpr int kFwMaxSections = 512;

// Tag, offset size, block size, block count, version and checksum, 4 bytes each.
constexpr int kFwSectionHeaderSize = 24;
// The length field before a section and the CRC-32 after it.
constexpr int kFwFrameOverhead = 8;
// The identifier in front of each block's payload.
constexpr int kFwBlockIdSize = 4;

// Preset fields inside the unmasked payload of a preset section's first block.
constexpr int kFwPresetIdIndex = 0;
constexpr int kFwPresetIdLength = 3;
constexpr int kFwPresetKindIndex = 135;
constexpr int kFwPresetKindLength = 4;

constexpr char kFwTagMain[] = "OZRQ";
constexpr char kFwTagDsp[] = "ODSP";
constexpr char kFwTagCabinet[] = "OCAB";
constexpr char kFwTagPreset[] = "OPRS";

constexpr char kFwPresetKindMain[] = "PASS";
constexpr char kFwPresetKindSub[] = "SUB ";

// The image built into the program.
constexpr char kFwBuiltInImagePath[] = ":/FirmwareUpdate/ZRQ_firmware.rvf";

// How long stopping the firmware update waits for a running upload step to end once it has been
// asked to abort: longer than one exchange with all its retries (6 x 300 ms for a block read).
constexpr int kFwStopWaitMs = 5000;

// Rounds of (write, read back) for one block of a section whose answers could not all be
// matched to their writes, the run's own write counting as the first: a block the device still
// does not hold as written after them fails the upload.
constexpr int kFwReadBackRounds = 3;

// Device status reads after a DSP or preset end status before the upload gives up with Timeout:
// with a reply time-out and a 250 ms wait a round, about a minute.
constexpr int kFwStatusPollMaxRounds = 120;

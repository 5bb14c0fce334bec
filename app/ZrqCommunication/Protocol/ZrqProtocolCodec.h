#pragma once

#include "QRawData.h"

#include "ZrqMessageGeneric.h"

// Frame on the wire: SOF (1), NB (2, big-endian: bytes of CMD, OP and DATA), CMD (1), OP (1),
// DATA (NB - 2), CHK (2, big-endian): the two's complement of the 16-bit sum of the bytes in front.
// Reentrant; safe on any thread.

// The start byte of every frame the program builds; frames from the device may also start with
// the alternate one.
constexpr quint8 kZrqStartOfFrame = 0x55;
constexpr quint8 kZrqStartOfFrameAlternate = 0xAA;
constexpr int kZrqOperationCodeIndex = 4;
constexpr int kZrqDataIndex = kZrqOperationCodeIndex + 1;
constexpr int kZrqChecksumLength = 2;
// Bytes of a firmware block, as the device reads blocks back.
constexpr int kZrqFirmwareBlockSize = 512;
// The largest byte count (NB) of any frame the device sends: the read-back of a firmware block,
// whose CMD and OP are followed by the selector, the block index and the block.
constexpr int kZrqMaxDeviceNumberOfBytes = 2 + 2 + kZrqFirmwareBlockSize;

constexpr bool isStartOfFrame(quint8 byte)
{
    return byte == kZrqStartOfFrame || byte == kZrqStartOfFrameAlternate;
}

// Decodes the frame at the start of buffer into a freshly constructed message. Returns 1 when
// byte 0 is no start byte (drop one byte and retry), -1 when the frame is not complete yet, else
// the frame's length; the message is usable only when its isValid is true.
int decodeMessage(const QRawData& buffer, ZrqMessageGeneric* message);
// The same for the frame that starts at offset (0 or more) in buffer; the result counts from
// offset, so that a parser can walk a long buffer without copying what is left of it.
int decodeMessage(const QRawData& buffer, int offset, ZrqMessageGeneric* message);
// The same into a new message, made with its fields (none of its change signals is emitted):
// result gets what decodeMessage returns; a fresh message when no whole frame is there.
ZrqMessageGeneric decodedMessage(const QRawData& buffer, int offset, int* result);

// Encodes the message with a freshly computed checksum; the stored NB is written as it stands.
QRawData encodeMessage(const ZrqMessageGeneric& message);

// As encodeMessage, but writes the message's stored checksum.
QRawData encodeMessageAsIs(const ZrqMessageGeneric& message);

// Negated sum of the bytes taken as unsigned values; its low 16 bits are the frame checksum.
int computeChecksum(const QRawData& data);
// Sum over bytes 0 to count - 1.
int computeChecksum(const QRawData& data, int count);
// Sum over bytes from up to but not including to.
int computeChecksum(const QRawData& data, unsigned int from, unsigned int to);

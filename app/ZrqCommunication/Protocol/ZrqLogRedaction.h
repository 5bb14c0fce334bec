#pragma once

#include "QRawData.h"

#include <QByteArray>
#include <QString>

// Log redaction of the device link. Security Settings frames (operation 0x09) carry the device
// PIN after their selector and length bytes; no log line of the link may show those bytes.

// How many leading data bytes of a frame with this operation code may be logged: all of them,
// except for Security Settings, where only the selector and the length byte are shown.
int loggableDataLength(quint8 operationCode, int dataLength);

// Where a byte stream logged in pieces stands between two calls of redactedFrameHex.
struct ZrqLogRedactionState
{
    // A frame header up to its operation code, and a Security Settings frame's selector and
    // length byte.
    static constexpr int kMaxHeaderLength = 7;
    // Bytes of a frame header seen so far, its start byte first. In place: the link follows
    // every received byte with several states, also while nothing is logged.
    char header[kMaxHeaderLength] = {};
    int headerLength = 0;
    // Bytes still to hide: the rest of a PIN and the checksum, which would give away its sum.
    int hiddenRemaining = 0;
};

// The bytes as hex text (two lower-case digits per byte, no separators) with each byte that
// belongs to a PIN, and the checksum of its frame, shown as "**". Frames are recognised wherever
// they start in the bytes. Without a state the bytes are taken as a whole; with one they
// continue the stream of the previous call, so frames split over several reports or reads are
// still recognised. A state may start anywhere in a stream: it never shows what a fresh scan of
// the same bytes would hide. Reentrant.
QString redactedFrameHex(const QRawData& bytes, ZrqLogRedactionState* state = nullptr);
// Moves the state over the bytes exactly as redactedFrameHex would, without building any text:
// for a line of the stream that is not logged, so that the next one that is stays redacted.
void followRedaction(const QRawData& bytes, ZrqLogRedactionState* state);
// The same over count bytes in place.
void followRedaction(const char* bytes, int count, ZrqLogRedactionState* state);

// The data of a message with this operation code as hex text, from byte `from` on, at most
// `count` bytes (-1: to the end), the hidden bytes as "**".
QString redactedDataHex(quint8 operationCode, const QRawData& data, int from = 0, int count = -1);
// The same bytes as QRawData::printableString shows them, each hidden byte as "*".
QString redactedDataPrintable(
    quint8 operationCode, const QRawData& data, int from = 0, int count = -1);

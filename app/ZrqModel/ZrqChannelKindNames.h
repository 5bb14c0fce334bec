#pragma once

#include <QString>

// Names of the device's input channel kinds (0 Analog L ... 9 USB R; even kinds are left inputs,
// odd kinds right ones) and of the digital link kinds and frequency ranges. Any value outside the
// tables gives "Unknown" and no side.

QString inputTypeName(int kind);
QString inputTypeShortName(int kind);
// 0 left, 1 right, -1 none.
int inputTypeSide(int kind);

// 0 Dante, 1 USB.
QString digitalLinkName(int kind);
QString digitalLinkShortName(int kind);
QString frequencyRangeName(bool isLowRange);

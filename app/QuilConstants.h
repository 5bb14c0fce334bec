#pragma once

#include <QtGlobal>

// Limits of the application shell that the program chooses itself.
namespace QuilConstants {

// A settings file larger than this is not read: the program's own holds a few hundred bytes.
inline constexpr qint64 kSettingsFileMaxBytes = 16 * 1024 * 1024;

// Entries under keys the program does not use are carried over (never decoded) up to these
// sizes: each, and all of them together. Larger ones are dropped.
inline constexpr int kForeignEntryMaxBytes = 1024;
inline constexpr int kForeignEntriesMaxBytes = 16 * 1024;

// A load or save lists at most this many refused values by name, then only their count.
inline constexpr int kSettingsWarningsMax = 10;

// The strip at the top of a window taken for its title bar, and how much of it must lie on one
// screen for the user to grab it.
inline constexpr int kTitleBarHeight = 30;
inline constexpr int kTitleBarGrabWidth = 100;
inline constexpr int kTitleBarGrabHeight = 20;

// A stored window position further out than this from the origin is on no screen.
inline constexpr int kWindowCoordinateMax = 1 << 20;

// A wheel gesture goes on while its events follow each other within this time with the pointer
// still: a notch a user turns while scrolling comes well within it, a pause to look at what came
// under the pointer is longer.
inline constexpr ulong kWheelRestMs = 500;
// Pointer movement, in window pixels, that a hand resting on the wheel may make without starting
// another gesture.
inline constexpr qreal kWheelPointerSlop = 4;

} // namespace QuilConstants

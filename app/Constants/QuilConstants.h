#pragma once

#include <QString>
#include <QtGlobal>

// The program's own settings and limits, for every layer of it: this folder is below them all.
namespace QuilConstants {

// The version shown in the title, the log banner and the log file's name, and given to the
// new-version check.
inline const QString kVersion = QStringLiteral("2.11");

// The folder holding "last_version.xml".
inline const QString kUpdateBaseAddress
    = QStringLiteral("https://updates.orvi.example/software-update/quil/");

// Log files: those of the program's own names last changed this many calendar days ago or more
// are removed at start; a file is moved aside when it reaches the size.
inline constexpr int kLogRetentionDays = 31;
inline constexpr int kMaxLogFileSize = 10240000;
// Level, module, date and time, thread id, function name and message; no source file and line
// (QLogger::LogMessageDisplay flags).
inline constexpr int kLogLineFields = 0x5F;

// Interface scale: screens below this resolution count as this; the resolution at which the
// scale is 1; the design surface the minimum window size is scaled from.
inline constexpr double kMinimumDotsPerInch = 160.0;
inline constexpr double kReferenceDotsPerInch = 200.0;
inline constexpr int kDesignWidth = 640;
inline constexpr int kDesignHeight = 480;

// GL_RENDERER texts of Mesa's software rasterisers ("Software Rasterizer" is swrast's).
inline constexpr const char* kSoftwareRasterisers[]
    = {"llvmpipe", "softpipe", "swrast", "software rasterizer"};

// The renderer check's child: a driver that hangs delays the start by this much at most; what
// is read of its output at most (a driver may print on standard output too); the longest
// renderer text taken as an answer.
inline constexpr int kRendererCheckTimeoutMs = 5000;
inline constexpr int kRendererCheckMaxOutputBytes = 4096;
inline constexpr int kRendererTextMaxLength = 256;
// A child that was told to stop is waited for this long at most (one stuck in a driver call does
// not end at once), looking this often whether it has ended.
inline constexpr int kRendererCheckStopMs = 1000;
inline constexpr int kRendererCheckExitPollMs = 2;

// A settings file larger than this is not read (the program's own part of it is a few hundred
// bytes), and a save that would make it larger is not made.
inline constexpr qint64 kSettingsFileMaxBytes = 16 * 1024 * 1024;

// A text value of the program's settings (the key of the recovery codes) is written in at most
// this many bytes; a longer one is refused undecoded.
inline constexpr int kSettingsTextMaxBytes = 1024;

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

// Settings groups: the pause before the n-th re-post in a row of one read (from 1) is the first
// pause, doubled for each further one, at most the longest.
inline constexpr int kRepostFirstDelayMs = 100;
inline constexpr int kRepostMaxDelayMs = 2000;
// A request released while the processor's thread was still signalling its completion is deleted
// at the group's next post, and after this long at the latest: longer than the polling interval,
// so that while the screen polls no timer wakes the GUI thread.
inline constexpr int kReleaseLatestMs = 400;

} // namespace QuilConstants

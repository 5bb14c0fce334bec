#pragma once

class QQmlContext;
class ZrqManager;
class ZrqProtocolTester;

namespace QuilTypes {
// Registers the program's metatypes and QML types; called once at start, before any device
// connection, and by the tests.
void registerTypes();

// Publishes the device side, the start values and the desktop's handlers ("desktopServices",
// owned by the context) to the views: every context property but "devicePixelRatio", which
// follows the screen. Call before the root view is loaded.
void publishContextProperties(
    QQmlContext* context, ZrqManager* device, ZrqProtocolTester* protocolTester, bool isFirstUse);

// The font family the views use; Qt substitutes one where it is missing.
inline constexpr char kApplicationFont[] = "Segoe UI";
} // namespace QuilTypes

#pragma once

namespace QuilTypes {
// Registers the program's metatypes and QML types; called once at start, before any device
// connection, and by the tests.
void registerTypes();
} // namespace QuilTypes

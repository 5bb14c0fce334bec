#pragma once

namespace ZrqProtocolTypes {
// Registers the metatypes that frames and EQ bands travel as through queued connections. Called
// by QuilTypes::registerTypes, and by tests that use the protocol alone.
void registerTypes();
} // namespace ZrqProtocolTypes

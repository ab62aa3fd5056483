#pragma once
#include <cstdint>

namespace Tests {
// Refusals of the loopback guard that tests caused on purpose; every other one fails the program.
extern uint64_t deliberateGuardRefusals;
} // namespace Tests

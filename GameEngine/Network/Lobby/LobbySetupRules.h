#pragma once
// The plain rules of the lobby's game setup: the result texts of joining and hosting, and the map
// checksum members report with their map status.

#include "GameEngine/Common/System/AsciiString.h"

#include <cstdint>

// The string-table key of a join or create result code ("LAN:ErrorUnknown" for an unknown code).
const char* joinResultText(int code);

// Over the bytes of `path`, from 0: each step rotates the 32-bit sum left by one bit and adds the
// byte.
uint32_t mapPathChecksum(const AsciiString& path);
// mapPathChecksum of the portable form of a map path (the same on every machine).
uint32_t mapStatusChecksum(const AsciiString& mapPath);

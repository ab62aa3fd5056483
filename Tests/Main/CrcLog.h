/*
 * Parses a diagnostic log into a map ordered by frame, so the last entry is the highest frame and
 * two runs can be compared by lookup.
 */
#pragma once
// The "<frame> <CRC>" lines of a -crcLog file, by frame.

#include "Tests/Support/FileText.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

namespace Tests {

inline std::map<uint32_t, std::string> crcLogLines(const std::string& path)
{
    std::map<uint32_t, std::string> lines;
    std::istringstream text(readFileText(path));
    for (std::string line; std::getline(text, line);) {
        unsigned frame = 0;
        char crc[9] = {};
        // Rebuilding the line rejects leading zeros and extra text: "12 0000ABCD" passes, "012
        // 0000ABCD" does not.
        if (line.size() > 9 && line[line.size() - 9] == ' ' &&
            std::sscanf(line.c_str(), "%u %8[0-9A-F]", &frame, crc) == 2 && std::strlen(crc) == 8 &&
            line == std::to_string(frame) + " " + crc)
            lines[frame] = crc;
    }
    return lines;
}

} // namespace Tests

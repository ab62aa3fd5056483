#pragma once
// How many of the engine log's recent lines contain a text: for tests of lines said once.
#include <algorithm>
#include <string>
#include <vector>

#include "GameEngine/Common/System/EngineLog.h"

inline size_t Log_Lines_Containing(const std::string& text)
{
    const std::vector<std::string> lines = theEngineLog().recentLines();
    return static_cast<size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

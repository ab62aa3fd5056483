#pragma once
// The whole content of a file as bytes; empty when it cannot be read.

#include <fstream>
#include <sstream>
#include <string>

namespace Tests {

inline std::string readFileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace Tests

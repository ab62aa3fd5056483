#pragma once
// The sample data's definition files for tests that load some of their types.

#include "Tests/Support/FileText.h"

#include <string>

namespace Tests {

// A definition file under SampleData/Data/INI of the source tree `source`.
inline std::string sampleFile(const char* source, const char* file)
{
    return readFileText(std::string(source) + "/SampleData/Data/INI/" + file);
}

// The top-level block "<kind> <name>" of a definition text, through its closing "End".
inline std::string definitionBlock(const std::string& text, const std::string& kind, const std::string& name)
{
    const std::size_t start = text.find(kind + " " + name + "\n");
    const std::size_t end = start == std::string::npos ? start : text.find("\nEnd\n", start);
    return end == std::string::npos ? std::string() : text.substr(start, end + 5 - start);
}

// The top-level block "Object <name>" of a definition text, through its closing "End".
inline std::string objectBlock(const std::string& text, const std::string& name)
{
    return definitionBlock(text, "Object", name);
}

} // namespace Tests

#pragma once
// The sample data's definition files for tests that load some of their types.

#include "Tests/Support/FileText.h"

#include <string>
#include <vector>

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

// The sample workshop's definition without its own trickle of money, for tests whose money counts
// delivered supplies only.
inline std::string sampleWorkshopWithoutIncome(const std::string& structures)
{
    std::string block = objectBlock(structures, "SampleWorkshop");
    const std::size_t start = block.find("  Behavior = AutoDepositUpdate ");
    const std::size_t end = start == std::string::npos ? start : block.find("\n  End\n", start);
    if (end != std::string::npos)
        block.erase(start, end + 7 - start);
    return block;
}

// The sample command buttons and command sets without the buttons that name a science or an
// upgrade, and without the set slots that hold one of them (for tests that load neither).
inline std::string sampleButtonsAndSetsWithoutPurchases(const char* source)
{
    const auto blocks = [](const std::string& text) {
        std::vector<std::string> list;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\nEnd\n", at);
            const std::size_t stop = end == std::string::npos ? text.size() : end + 5;
            list.push_back(text.substr(at, stop - at));
            at = stop;
        }
        return list;
    };
    std::string kept;
    std::vector<std::string> dropped;
    for (const std::string& block : blocks(sampleFile(source, "CommandButton.ini"))) {
        const std::size_t name = block.find("CommandButton ");
        const bool purchase =
            block.find("\n  Science = ") != std::string::npos || block.find("\n  Upgrade = ") != std::string::npos;
        if (!purchase || name == std::string::npos) {
            kept += block;
            continue;
        }
        const std::size_t from = name + 14;
        dropped.push_back(block.substr(from, block.find('\n', from) - from));
    }
    for (std::string block : blocks(sampleFile(source, "CommandSet.ini"))) {
        for (const std::string& button : dropped)
            for (std::size_t at = block.find("= " + button + "\n"); at != std::string::npos;
                 at = block.find("= " + button + "\n")) {
                const std::size_t line = block.rfind('\n', at) + 1;
                block.erase(line, block.find('\n', at) + 1 - line);
            }
        kept += block;
    }
    return kept;
}

} // namespace Tests

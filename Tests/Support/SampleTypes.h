#pragma once
// The sample data's object types for logic tests that drive units themselves: the definition files
// under SampleData/Data/INI (from ORVANE_SOURCE_DIR) read into a damage harness with the unit AI,
// the locomotors and the death modules that make objects (CreateObjectDie, InstantDeathBehavior)
// left out, after the upgrades the sample types name.

#include "Tests/Support/DamageTestHarness.h"
#include "Tests/Support/FileText.h"

#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string>

namespace Tests {

// False without ORVANE_SOURCE_DIR.
inline bool loadSampleTypesWithoutAI(DamageTestHarness& harness, std::initializer_list<const char*> files)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    if (source == nullptr)
        return false;
    for (const char* upgrade : {"Upgrade_SampleArmor", "Upgrade_SampleRadar", "Upgrade_SampleControlRods"})
        harness.upgrades.addUpgrade(upgrade);
    for (const char* file : files) {
        std::istringstream text(readFileText(std::string(source) + "/SampleData/Data/INI/" + file));
        std::string kept;
        for (std::string line; std::getline(text, line);) {
            if (line == "  Behavior = AIUpdateInterface ModuleTag_AI" ||
                line.rfind("  Behavior = CreateObjectDie ", 0) == 0 ||
                line.rfind("  Behavior = InstantDeathBehavior ", 0) == 0) {
                while (line != "  End" && std::getline(text, line)) {
                }
                continue;
            }
            if (line.rfind("  Locomotor = ", 0) == 0)
                continue;
            kept += line + "\n";
        }
        harness.loadDefinitions(kept);
    }
    return true;
}

} // namespace Tests

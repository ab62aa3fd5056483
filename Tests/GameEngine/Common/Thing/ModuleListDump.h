#pragma once
// A template's final module lists as text, for tests: one line per entry of the behaviour, draw and
// client-update lists, "<list> <kind name> <tag> <interface mask> [inherited] [inheritable] [likekind]".

#include "GameEngine/Common/Thing/ThingTemplate.h"

#include <cstdio>
#include <string>

namespace Tests {

inline std::string moduleListDump(const ThingTemplate& thing)
{
    std::string text;
    const auto add = [&text](const char* list, const ModuleInfo& info) {
        for (const ModuleInfo::Entry& entry : info.entries()) {
            char line[256];
            std::snprintf(line, sizeof(line), "%s %s %s 0x%03X%s%s%s\n", list, entry.moduleName.str(),
                          entry.moduleTag.str(), static_cast<unsigned>(entry.interfaceMask),
                          entry.inherited ? " inherited" : "", entry.inheritable ? " inheritable" : "",
                          entry.overrideableByLikeKind ? " likekind" : "");
            text += line;
        }
    };
    add("Behavior", thing.getBehaviorModuleInfo());
    add("Draw", thing.getDrawModuleInfo());
    add("ClientUpdate", thing.getClientUpdateModuleInfo());
    return text;
}

} // namespace Tests

#pragma once
// GarrisonContainModuleData: the data of the garrison container. So far the initial roster, read by
// the "InitialRoster" row; the container's other fields and its parent data come with the container
// modules.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/Thing/ModuleData.h"

#include <cstdint>

class INI;

class GarrisonContainModuleData : public ModuleData {
public:
    // The occupants a new garrison starts with.
    struct InitialRoster {
        AsciiString templateName;
        int32_t count = 0;
    };

    // Field parser of "InitialRoster": a template name, then an optional count (1 without one).
    // Each line replaces both values. `store` is the record itself (row offset 0 at base offset 0).
    // A line without a name, or a count that is not a whole number: ERROR_BAD_INI.
    static void parseInitialRoster(INI& ini, void* instance, void* store, const void* userData);

    const InitialRoster& getInitialRoster() const { return m_initialRoster; }

private:
    InitialRoster m_initialRoster;
};

#pragma once
// What the two ways of a dead building to go down (a collapse into the ground and a topple onto its
// side) share.
//
// The creation and effect lists per phase. An "OCL" or "FXList" line names a
// phase and then any number of lists appended to it (several lines accumulate); an unknown name
// is an empty entry that is drawn like any other and does nothing. Doing a phase draws one entry of
// its effect list and then one of its creation list with the logic generator (an empty list draws
// nothing).

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/System/Coord.h"

#include <array>
#include <vector>

class FXList;
class Object;
class ObjectCreationList;

template <size_t PhaseCount>
struct StructurePhaseLists {
    std::array<std::vector<const ObjectCreationList*>, PhaseCount> ocl;
    std::array<std::vector<const FXList*>, PhaseCount> fx;
};

// Reads "<phase> <name> ..." into the phase's list; `phaseNames` ends with null.
template <typename Record>
void parseStructurePhaseLine(INI& ini, std::vector<const Record*>* lists, const char* const* phaseNames,
                             DefinitionKind kind)
{
    int32_t phase = 0;
    INI::parseNameIndex(ini, nullptr, &phase, phaseNames);
    while (const char* token = ini.nextTokenOrNull())
        lists[phase].push_back(findDefinition<Record>(kind, AsciiString(token)));
}

// Plays one drawn entry of `fx` (when given) and runs one drawn entry of `ocl` at `position`, with
// `object` as the primary object and `angle` for the created objects.
void doStructurePhase(const std::vector<const FXList*>* fx, const std::vector<const ObjectCreationList*>& ocl,
                      const Object& object, const Coord3D& position, float angle);

// The start of a building's fall: its AI hears of the death and no player keeps it selected.
void noticeStructureDeath(Object& object);

// The end of a building's fall: its bone effects stop and it shows its post-collapse rubble,
// standing upright at its facing, with its body's damage particle systems refreshed.
void settleStructureRubble(Object& object);

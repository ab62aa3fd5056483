/*
 * Reads, links, copies and saves build list entries. parseStructureEntry fills one unlinked entry,
 * which joins a list through appendToList or setNext and is then owned by the entry before it.
 * duplicate copies an entry with all its followers, while xfer handles the values of a single
 * entry and not its link.
 */
#include "GameEngine/Common/Map/BuildListInfo.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Map/OwnedChain.h"
#include "GameEngine/Settings/Xfer.h"

#include <cstddef>
#include <memory>

namespace {

// "Location X:.. Y:..": x and y of a 3D position, z left alone.
void parseLocation2D(INI& ini, void* instance, void* store, const void* userData)
{
    Coord2D point;
    INI::parseCoord2D(ini, instance, &point, userData);
    auto* location = static_cast<Coord3D*>(store);
    location->x = point.x;
    location->y = point.y;
}

} // namespace

BuildListInfo::~BuildListInfo()
{
    deleteFollowingEntries(*this, &BuildListInfo::m_next);
}

// An entry that already has followers brings them along; one that is already in this list would
// close a loop, and later walks would not end.
void BuildListInfo::appendToList(BuildListInfo* entry)
{
    BuildListInfo* last = this;
    while (last->m_next != nullptr)
        last = last->m_next;
    last->m_next = entry;
}

BuildListInfo* BuildListInfo::duplicate() const
{
    return copyOwnedChain(this, &BuildListInfo::m_next, [](const BuildListInfo& source) {
        auto* copy = new BuildListInfo;
        copy->copyFrom(source);
        return copy;
    });
}

const FieldParse* BuildListInfo::getFieldParse()
{
    // Rebuilds is read as a signed number into an unsigned field, so -1 becomes 0xFFFFFFFF, no
    // limit.
    static const FieldParse table[] = {
        {"Name", INI::parseAsciiString, nullptr, offsetof(BuildListValues, buildingName)},
        {"Location", parseLocation2D, nullptr, offsetof(BuildListValues, location)},
        {"Rebuilds", INI::parseInt, nullptr, offsetof(BuildListValues, numRebuilds)},
        {"Angle", INI::parseDegreesToRadians, nullptr, offsetof(BuildListValues, angle)},
        {"InitiallyBuilt", INI::parseBool, nullptr, offsetof(BuildListValues, isInitiallyBuilt)},
        {"RallyPointOffset", INI::parseCoord2D, nullptr, offsetof(BuildListValues, rallyPointOffset)},
        {"AutomaticallyBuild", INI::parseBool, nullptr, offsetof(BuildListValues, automaticallyBuild)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

BuildListInfo* BuildListInfo::parseStructureEntry(INI& ini)
{
    const AsciiString templateName = ini.nextToken();
    // Held by unique_ptr so that an exception from parseFields frees the half-filled entry.
    std::unique_ptr<BuildListInfo> entry(new BuildListInfo);
    entry->templateName = templateName;
    // The offsets count from BuildListValues, which is not the first base class, so the cast is
    // needed to move the pointer to that part.
    ini.parseFields(static_cast<BuildListValues*>(entry.get()), getFieldParse());
    return entry.release();
}

void BuildListInfo::xfer(Xfer& xfer)
{
    // Saving writes this value; loading replaces it with the stored version, which decides below
    // whether currentGatherers is read.
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    xfer.xferAsciiString(buildingName);
    xfer.xferAsciiString(templateName);
    xfer.xferCoord3D(location);
    xfer.xferCoord2D(rallyPointOffset);
    xfer.xferReal(angle);
    xfer.xferBool(isInitiallyBuilt);
    xfer.xferUnsignedInt(numRebuilds);
    xfer.xferAsciiString(script);
    xfer.xferInt(health);
    xfer.xferBool(mapFlag1);
    xfer.xferBool(mapFlag2);
    xfer.xferBool(mapFlag3);
    xfer.xferBool(automaticallyBuild);
    xfer.xferObjectID(objectID);
    xfer.xferUnsignedInt(objectTimestamp);
    xfer.xferBool(underConstruction);
    // Copied as raw bytes, so the array length and the size of ObjectID are part of the save
    // format.
    xfer.xferUser(resourceGatherers.data(), static_cast<int32_t>(sizeof(resourceGatherers)));
    xfer.xferBool(isSupplyBuilding);
    xfer.xferInt(desiredGatherers);
    xfer.xferBool(priorityBuild);
    if (version >= 2)
        xfer.xferInt(currentGatherers);
    else
        currentGatherers = 0;
}

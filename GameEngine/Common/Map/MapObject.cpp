/*
 * Keeps the objects of the last map read in one global list, linked in the order they were
 * appended. An object marks itself as waypoint, light or scorch from its property dictionary while
 * it is built. Each object owns its successors, so deleting the head frees the whole list.
 */
#include "GameEngine/Common/Map/MapObject.h"

#include "GameEngine/Common/Map/OwnedChain.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"

#include <cmath>

namespace {

MapObject* objectList = nullptr;
MapObject* objectListTail = nullptr;

// Without a name key generator, each name gives NAMEKEY_INVALID.
NameKeyType key(const char* name)
{
    return TheNameKeyGenerator != nullptr ? TheNameKeyGenerator->nameToKey(name) : NAMEKEY_INVALID;
}

} // namespace

MapObject::MapObject(const Coord3D& position, const AsciiString& typeName, float angle, int32_t fileFlags,
                     const NameKeyDictionary& properties, const ThingTemplate* thingTemplate)
    : m_location(position), m_objectName(typeName), m_thingTemplate(thingTemplate),
      m_angle(std::isfinite(angle) ? normalizeAngle(angle) : 0.0f), m_flags(fileFlags), m_properties(properties)
{
    // The type of the value counts, not just its presence: a "waypointID" stored as a string sets
    // no flag. The flags are set only here, so a later change through getProperties() does not
    // update them.
    if (m_properties.getType(key("waypointID")) == NameKeyDictionary::DICT_INT)
        m_runtimeFlags |= FLAG_WAYPOINT;
    if (m_properties.getType(key("lightHeightAboveTerrain")) == NameKeyDictionary::DICT_REAL)
        m_runtimeFlags |= FLAG_LIGHT;
    if (m_properties.getType(key("scorchType")) == NameKeyDictionary::DICT_INT)
        m_runtimeFlags |= FLAG_SCORCH;
}

MapObject::~MapObject()
{
    deleteFollowingEntries(*this, &MapObject::m_next);
}

const ThingTemplate* MapObject::getThingTemplate() const
{
    return m_thingTemplate != nullptr ? m_thingTemplate->getFinalOverride() : nullptr;
}

int32_t MapObject::getWaypointID() const
{
    return m_properties.getInt(key("waypointID"));
}

AsciiString MapObject::getWaypointName() const
{
    return m_properties.getAsciiString(key("waypointName"));
}

MapObject* MapObject::getFirstMapObject()
{
    return objectList;
}

void MapObject::appendToList(MapObject* object)
{
    // The head decides whether the list is empty; the tail is followed only when there is a head.
    if (objectList == nullptr)
        objectList = object;
    else
        objectListTail->m_next = object;
    objectListTail = object;
}

void MapObject::deleteMapObjects()
{
    delete objectList;
    // Both pointers are cleared together, because appendToList() writes through the tail of a
    // non-empty list.
    objectList = nullptr;
    objectListTail = nullptr;
}

NameKeyDictionary MapObject::defaultProperties()
{
    NameKeyDictionary properties;
    properties.setInt(key("objectInitialHealth"), 100);
    properties.setBool(key("objectEnabled"), true);
    properties.setBool(key("objectIndestructible"), false);
    properties.setBool(key("objectUnsellable"), false);
    properties.setBool(key("objectPowered"), true);
    properties.setBool(key("objectRecruitableAI"), true);
    properties.setBool(key("objectTargetable"), false);
    return properties;
}

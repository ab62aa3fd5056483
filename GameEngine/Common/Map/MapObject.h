#pragma once
// MapObject: one object placed in the map, read from the "ObjectsList" chunk. The objects of the
// last logic-mode map read form one list in file order: the game logic creates the map's objects
// from it, the terrain logic takes its waypoints from it. An object owns its successors.
//
// Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"

#include <cstdint>

class ThingTemplate;

class MapObject : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(MapObject, "MapObject")
public:
    // Run-time flag bits (not the file's flags).
    static constexpr uint32_t FLAG_LIGHT = 0x2;
    static constexpr uint32_t FLAG_WAYPOINT = 0x4;
    static constexpr uint32_t FLAG_SCORCH = 0x8;
    static constexpr uint32_t DEFAULT_COLOR = 0x0000FF00;
    // The file's flag bits of a road: its start point, immediately followed by its end point.
    static constexpr int32_t FILE_FLAG_ROAD_POINT1 = 0x2;
    static constexpr int32_t FILE_FLAG_ROAD_POINT2 = 0x4;
    // The file's flag bits of a road bridge: its start point, immediately followed in the list by
    // its end point.
    static constexpr int32_t FILE_FLAG_BRIDGE_POINT1 = 0x10;
    static constexpr int32_t FILE_FLAG_BRIDGE_POINT2 = 0x20;

    // `angle` is normalised into (-pi, pi]; a non-finite angle gives 0.
    MapObject(const Coord3D& position, const AsciiString& typeName, float angle, int32_t fileFlags,
              const NameKeyDictionary& properties, const ThingTemplate* thingTemplate);
    ~MapObject() override; // deletes the objects after this one
    MapObject(const MapObject&) = delete;
    MapObject& operator=(const MapObject&) = delete;

    const Coord3D* getLocation() const { return &m_location; }
    const AsciiString& getName() const { return m_objectName; }
    float getAngle() const { return m_angle; }
    int32_t getFlags() const { return m_flags; }
    NameKeyDictionary* getProperties() { return &m_properties; }
    const NameKeyDictionary* getProperties() const { return &m_properties; }
    uint32_t getColor() const { return m_color; }
    // The final override of the template found by name (null when none was found).
    const ThingTemplate* getThingTemplate() const;
    // Renames the object's type (maps of older versions) with the template of the new name.
    void setType(const AsciiString& typeName, const ThingTemplate* thingTemplate)
    {
        m_objectName = typeName;
        m_thingTemplate = thingTemplate;
    }

    uint32_t getRuntimeFlags() const { return m_runtimeFlags; }
    bool isWaypoint() const { return (m_runtimeFlags & FLAG_WAYPOINT) != 0; }
    bool isLight() const { return (m_runtimeFlags & FLAG_LIGHT) != 0; }
    bool isScorch() const { return (m_runtimeFlags & FLAG_SCORCH) != 0; }
    // The int "waypointID" (0 when missing) and the string "waypointName" (empty when missing).
    int32_t getWaypointID() const;
    AsciiString getWaypointName() const;

    MapObject* getNext() const { return m_next; }

    // The global list of the last map read.
    static MapObject* getFirstMapObject();
    // Appends to the global list.
    static void appendToList(MapObject* object);
    // Deletes the global list.
    static void deleteMapObjects();

    // The properties a map object without a dictionary gets.
    static NameKeyDictionary defaultProperties();

private:
    Coord3D m_location;
    AsciiString m_objectName;
    const ThingTemplate* m_thingTemplate = nullptr;
    float m_angle = 0.0f;
    MapObject* m_next = nullptr;
    int32_t m_flags = 0;
    NameKeyDictionary m_properties;
    uint32_t m_color = DEFAULT_COLOR;
    uint32_t m_runtimeFlags = 0;
};

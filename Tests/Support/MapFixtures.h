#pragma once
// Map reading in tests: a name-key generator in its slot, and a map read from MapWriter bytes.

#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/FileSystem/CachedFileInputStream.h"

#include <memory>
#include <string>

namespace Tests {

// Holds TheNameKeyGenerator for the test, and deletes the global map-object and trigger lists after.
class MapReadScope {
public:
    MapReadScope() : m_previous(TheNameKeyGenerator) { TheNameKeyGenerator = &m_keys; }
    ~MapReadScope()
    {
        MapObject::deleteMapObjects();
        PolygonTrigger::deleteTriggers();
        TheNameKeyGenerator = m_previous;
    }
    MapReadScope(const MapReadScope&) = delete;
    MapReadScope& operator=(const MapReadScope&) = delete;

    NameKeyType key(const char* name) { return m_keys.nameToKey(name); }

private:
    NameKeyGenerator m_keys;
    NameKeyGenerator* m_previous;
};

// Reads `bytes` as a map in logic mode.
inline std::unique_ptr<WorldHeightMap> readMap(const std::string& bytes)
{
    CachedFileInputStream stream;
    if (!stream.openBytes(bytes))
        return nullptr;
    return std::make_unique<WorldHeightMap>(stream);
}

} // namespace Tests

/*
 * Saves a version number alone and records the map's name on load.
 */
#include "GameEngine/GameClient/TerrainVisual.h"

#include "GameEngine/Settings/Xfer.h"

void TerrainVisual::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
}

bool TerrainVisual::load(const AsciiString& mapName)
{
    // An empty name is stored as well, replacing the previous one.
    m_mapName = mapName;
    return !mapName.isEmpty();
}

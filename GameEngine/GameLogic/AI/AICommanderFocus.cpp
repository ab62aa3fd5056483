// The commander's focus enemy, scouting, base defence and attacks (the decision step's steps after
// the enemy model), and the queries for an enemy base they share with the economy.

#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"

#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"

bool AICommanderPlayer::nearestUnseenStartPosition(const Coord3D& from, Coord3D& position)
{
    bool found = false;
    float best = 0.0f;
    for (const StartPosition& start : startPositions()) {
        if ((m_seenStartPositions & (1u << ((start.number - 1) & 31))) != 0)
            continue;
        const float dx = start.position.x - from.x;
        const float dy = start.position.y - from.y;
        const float distance = dx * dx + dy * dy;
        if (!found || distance < best) {
            found = true;
            best = distance;
            position = start.position;
        }
    }
    return found;
}

bool AICommanderPlayer::locatePlayerBase(const Player& player, const Coord3D& reference, Coord3D& position, ObjectID& id)
{
    const int32_t index = player.getPlayerIndex();
    const Sighting* nearest = nullptr;
    float nearestDistance = 0.0f;
    float sumX = 0.0f;
    float sumY = 0.0f;
    int32_t units = 0;
    for (const Sighting& sighting : m_sightings) {
        if (sighting.ownerIndex != index)
            continue;
        if (!sighting.isStructure) {
            sumX += sighting.position.x;
            sumY += sighting.position.y;
            ++units;
            continue;
        }
        const float dx = sighting.position.x - reference.x;
        const float dy = sighting.position.y - reference.y;
        const float distance = dx * dx + dy * dy;
        if (nearest == nullptr || distance < nearestDistance || (distance == nearestDistance && sighting.id < nearest->id)) {
            nearest = &sighting;
            nearestDistance = distance;
        }
    }
    if (nearest != nullptr) {
        position = nearest->position;
        id = nearest->id;
        return true;
    }
    id = INVALID_ID;
    if (units > 0) {
        const float x = sumX / static_cast<float>(units);
        const float y = sumY / static_cast<float>(units);
        position = {x, y, TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(x, y) : 0.0f};
        return true;
    }
    return nearestUnseenStartPosition(reference, position);
}

#pragma once
// The commander as the commander tests drive it: its base placed by the test. The suites' own
// commanders derive from it and open up the state their steps read.

#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"

namespace Tests {

class OpenCommander : public AICommanderPlayer {
public:
    using AICommanderPlayer::AICommanderPlayer;
    void placeBase(const Coord3D& centre, float radius)
    {
        m_baseCenter = centre;
        m_baseCenterValid = true;
        m_baseRadius = radius;
    }
};

} // namespace Tests

#pragma once
// Start services that keep the skirmish setup as the engine's do: made (every slot closed) when the
// skirmish screen asks, deleted when it leaves with Back. Install as TheGameStartServices.

#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/GameLogic/System/GameStartServices.h"

#include <memory>

namespace Tests {

class SkirmishSetupServices final : public GameStartServices {
public:
    GameInfo* skirmishGameInfo() override { return held.get(); }
    GameInfo* makeSkirmishGameInfo() override
    {
        held = std::make_unique<SkirmishGameInfo>();
        held->reset();
        held->closeAllSlots();
        ++made;
        return held.get();
    }
    void destroySkirmishGameInfo() override { held.reset(); }

    std::unique_ptr<SkirmishGameInfo> held;
    int made = 0;
};

} // namespace Tests

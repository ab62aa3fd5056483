#pragma once
// TensileFormationUpdate: a piece of a formation that breaks away. On its first update the piece
// links itself to up to four nearby pieces (the nearest last found first) and turns to a random
// facing. An undamaged piece looks again every 30 frames; once damaged (or Enabled from the start)
// it stops being an obstacle, plays CrackSound and slides downhill for 300 frames, held in shape by
// its links and never rising above the height it last had, toppling shrubbery in its way and
// damaging the pieces around it every 30 frames so that the break spreads. Then it is rubble and an
// obstacle again for good. The piece moves the same with and without a drawable.
//
// Saves: version byte 2; UpdateModule's part; the active flag; then (version 2) the links-made flag,
// the four links (neighbour id and offset), the velocity, the life counter and the lowest height. A
// version 1 block keeps those of construction.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <array>

class TensileFormationUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    bool enabled = false;
    AudioEventRTS crackSound;
};

class TensileFormationUpdate : public UpdateModule {
    MODULE_GLUE(TensileFormationUpdate, TensileFormationUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    static constexpr uint32_t SLIDE_FRAMES = 300;
    static constexpr uint32_t CHECK_FRAMES = 30;

    TensileFormationUpdate(Thing* thing, const ModuleData* moduleData);

    struct Link {
        ObjectID neighbour = INVALID_ID;
        Coord3D offset{};
    };
    const std::array<Link, 4>& getLinks() const { return m_links; }
    bool isActive() const { return m_active; }
    uint32_t getLifeCounter() const { return m_life; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    void makeLinks(Object& piece);
    void spreadDamage(Object& piece);

    std::array<Link, 4> m_links{};
    Coord3D m_velocity{};
    bool m_active = false;
    bool m_linksMade = false;
    uint32_t m_life = 0;
    float m_lowestHeight = 255.0f;
    AudioEventRTS m_crackSound;
};

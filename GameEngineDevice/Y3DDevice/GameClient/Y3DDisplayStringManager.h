#pragma once
// Y3DDisplayStringManager: makes Y3DDisplayStrings, holds the eleven strings of its own (the ten
// control-group numbers and the formation label, made by postProcessLoad in the draw-group font)
// and, once per client frame (update), lets idle strings give back their rendering: it looks at 10
// strings in turn from where the last frame stopped, and a string last drawn more than 60 client
// frames ago releases its rendered text.
//
// Main thread only.

#include "GameEngine/GameClient/DisplayStringManager.h"

#include <array>
#include <cstdint>

class Y3DDisplayStringManager final : public DisplayStringManager {
public:
    static constexpr int32_t GROUP_COUNT = 10;
    static constexpr int32_t STRINGS_CHECKED_PER_UPDATE = 10;
    static constexpr int32_t IDLE_FRAMES = 60; // client frames

    Y3DDisplayStringManager() = default;
    // Frees its own strings; the base frees what is still listed.
    ~Y3DDisplayStringManager() override;

    // The group strings ("NUMBER:0" .. "NUMBER:9") and the formation string ("LABEL:FORMATION") in
    // the draw-group font; their texts come from the game text when it exists. Made once.
    void postProcessLoad() override;
    void update() override;

    DisplayString* newDisplayString() override;
    DisplayString* groupNumberString(int32_t group) override;
    DisplayString* formationLetterString() override { return m_formationLetterDisplayString; }

private:
    std::array<DisplayString*, GROUP_COUNT> m_groupNumberStrings{};
    DisplayString* m_formationLetterDisplayString = nullptr;
};

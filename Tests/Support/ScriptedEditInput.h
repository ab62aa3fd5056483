#pragma once
// The shore-wave edit mode's keys, cursor and terrain scripted by a test: keys held for a frame, a
// cursor whose pixel is its terrain point; the messages and the colours of the lines drawn kept.

#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/ShoreWaves.h"

#include <set>
#include <string>
#include <vector>

namespace Tests {

class ScriptedEditInput : public ShoreWaveEditInput {
public:
    bool isKeyDown(uint32_t virtualKey) override { return down.count(virtualKey) != 0; }
    bool cursorPosition(int32_t& x, int32_t& y) override
    {
        x = cursorX;
        y = cursorY;
        return true;
    }
    bool terrainAt(int32_t x, int32_t y, Vector2& point) override
    {
        point = Vector2(static_cast<float>(x), static_cast<float>(y));
        return true;
    }
    void message(const std::string& text) override { messages.push_back(text); }
    void drawLine(int32_t, int32_t, int32_t, int32_t, float, uint32_t colour) override { lines.push_back(colour); }
    // One frame with exactly these keys down.
    void frame(ShoreWaveManager& waves, std::set<uint32_t> keys)
    {
        down = std::move(keys);
        waves.runEditMode();
    }

    std::set<uint32_t> down;
    int32_t cursorX = 0, cursorY = 0;
    std::vector<std::string> messages;
    std::vector<uint32_t> lines;
};

} // namespace Tests

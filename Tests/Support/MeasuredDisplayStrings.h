#pragma once
// Display strings that measure without a device: every UTF-16 unit is the manager's `unitWidth`
// pixels wide (6 unless a test sets another) and a line is the font's height; with a wrap width the
// text takes as many lines as the width needs. Each string notes its draws.
// Install MeasuredDisplayStringManager as TheDisplayStringManager (WindowTestWorld::strings is the
// plain manager, whose strings measure 0).

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/MemoryPool.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GameFont.h"

#include <cstdint>
#include <utility>

namespace Tests {

// The pool row of the strings below, added before any test makes one.
inline const bool measuredDisplayStringRowAdded = [] {
    theMemoryPoolRegistry().addPoolSizeRow("MeasuredDisplayString", 64, 64);
    return true;
}();

class MeasuredDisplayString final : public DisplayString {
    MEMORY_POOL_GLUE(MeasuredDisplayString)

public:
    explicit MeasuredDisplayString(int32_t unitWidth) : m_unitWidth(unitWidth) {}

    void draw(int32_t x, int32_t y, Color colour, Color dropColour, int32_t dropX, int32_t dropY) override
    {
        (void)dropX, (void)dropY;
        ++drawCount;
        lastDraw = {x, y};
        lastColours = {colour, dropColour};
    }
    using DisplayString::draw;
    void setWordWrap(int32_t width) override { m_wrap = width; }
    int32_t wrapWidth() const { return m_wrap; }
    int32_t getWidth(int32_t count = -1) const override
    {
        const int32_t length = getTextLength();
        return m_unitWidth * (count < 0 || count > length ? length : count);
    }
    void getSize(int32_t* width, int32_t* height) const override
    {
        const int32_t full = getWidth();
        int32_t lines = full > 0 ? 1 : 0;
        if (m_wrap > 0 && full > m_wrap)
            lines = (full + m_wrap - 1) / m_wrap;
        if (width != nullptr)
            *width = m_wrap > 0 && full > m_wrap ? m_wrap : full;
        if (height != nullptr)
            *height = lines * (getFont() != nullptr ? getFont()->height : 0);
    }

    int32_t drawCount = 0;
    ICoord2D lastDraw{0, 0};
    std::pair<Color, Color> lastColours{0, 0};

private:
    int32_t m_unitWidth;
    int32_t m_wrap = 0;
};

class MeasuredDisplayStringManager final : public DisplayStringManager {
public:
    MeasuredDisplayStringManager() : m_saved(TheDisplayStringManager) { TheDisplayStringManager = this; }
    ~MeasuredDisplayStringManager() override { TheDisplayStringManager = m_saved; }
    MeasuredDisplayStringManager(const MeasuredDisplayStringManager&) = delete;
    MeasuredDisplayStringManager& operator=(const MeasuredDisplayStringManager&) = delete;

    DisplayString* newDisplayString() override { return enlist(new MeasuredDisplayString(unitWidth)); }

    int32_t unitWidth = 6;

private:
    DisplayStringManager* m_saved;
};

} // namespace Tests

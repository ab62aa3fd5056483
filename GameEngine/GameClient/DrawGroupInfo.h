#pragma once
// DrawGroupInfo: how the control-group numbers are drawn over units, read from the one
// "DrawGroupInfo" block of "Data\INI\DrawGroupInfo.ini". The game client creates the one record;
// while it exists it reads the block (installBlockReader), and a block without it is ERROR_BAD_INI.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"

#include <cstdint>

class INI;

// A position on one axis: pixels or a fraction of the drawable's size, as the last row read says.
struct DrawGroupPosition {
    int32_t pixels = 0;
    float fraction = 0.0f;
    bool isPixels = false;
};

struct DrawGroupInfo {
    AsciiString fontName{"Arial"};
    int32_t fontSize = 10;
    bool fontIsBold = false;
    bool usePlayerColor = true;
    Color colorForText = 0xFFFFFFFFu;
    Color colorForTextDropShadow = 0xFF000000u;
    int32_t dropShadowOffsetX = -1; // pixels
    int32_t dropShadowOffsetY = -1; // pixels
    DrawGroupPosition positionX{0, -0.05f, false};
    DrawGroupPosition positionY{-10, 0.0f, true};

    static const FieldParse* getFieldParse();
};

// Owns the reader of "DrawGroupInfo" blocks for the record it is given.
class DrawGroupInfoReader {
public:
    explicit DrawGroupInfoReader(DrawGroupInfo& record);
    ~DrawGroupInfoReader();
    DrawGroupInfoReader(const DrawGroupInfoReader&) = delete;
    DrawGroupInfoReader& operator=(const DrawGroupInfoReader&) = delete;

private:
    DrawGroupInfo& m_record;
};

#pragma once
// SelectionTranslator (priority 50): turns the mouse into selection on this machine. The left
// button opens a drag box once the cursor is more than the mouse's DragTolerance pixels from the
// press point (in x or y); a click or box release selects by the click rules (own units first, a
// lone enemy, neutral or ally for inspection; a box never takes structures); a double click selects
// the matching units on screen (across the map with Alt); the ten group keys create, select, add and
// view the local player's groups (a second press of the same key within 20 logic frames centres
// the camera instead); a right click cancels a pending command. Mouse positions become the hover
// hints that drive the cursor and tooltip.
//
// The selection lives in the interface; every change the logic must know goes out as
// MSG_CREATE_SELECTED_GROUP (and kin), at most 254 ids per message.
//
// One translator at a time registers itself (current()) so that the window system's input blocker
// clears its button flags when it swallows a release. Main thread only.

#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"

#include <cstdint>

class Drawable;

class SelectionTranslator final : public GameMessageTranslator {
public:
    static constexpr int32_t PRIORITY = 50;
    // A group key pressed again within this many logic frames centres the camera.
    static constexpr uint32_t GROUP_DOUBLE_PRESS_FRAMES = 20;

    SelectionTranslator();
    ~SelectionTranslator() override;

    TranslatorVerdict translate(GameMessage& message) override;

    // The translator the client registered, or null.
    static SelectionTranslator* current();
    void setLeftButtonHeld(bool held) { m_leftButtonHeld = held; }
    void setDragSelecting(bool selecting) { m_dragSelecting = selecting; }
    bool isLeftButtonHeld() const { return m_leftButtonHeld; }
    bool isDragSelecting() const { return m_dragSelecting; }

    // Whether a click (dragBox false) or a drag box may select the drawable.
    static bool canSelectDrawable(const Drawable* drawable, bool dragBox);

private:
    void closeBox();
    void mousePosition(const GameMessage& message);
    TranslatorVerdict rightButtonUp(const GameMessage& message);
    TranslatorVerdict leftClick(const GameMessage& message);
    TranslatorVerdict leftDoubleClick(const GameMessage& message);
    void createTeam(int32_t group);
    void selectTeam(int32_t group, bool add);
    // The double-press rule: true (camera centred) when the same group came again in time.
    bool groupDoublePress(int32_t group);
    static void viewTeam(int32_t group);
    TranslatorVerdict mouseOverHint(const GameMessage& message);

    bool m_leftButtonHeld = false;
    bool m_dragSelecting = false;
    uint32_t m_lastGroupFrame = 0;
    int32_t m_lastGroup = -1;
    ICoord2D m_leftPress{0, 0};
    ICoord2D m_rightPress{0, 0};
    uint32_t m_rightPressTime = 0;
    Coord3D m_rightPressCamera{};
};

#pragma once
// CommandTranslator (priority 70): turns a click on the ground or an object into the order the
// local player's selection carries out there (move, attack, enter, dock, repair, fire a weapon, use
// a special power, ...), or, for the mouse-over hints, into the hint that shows what a click would
// do. The same evaluation answers the selection translator's question whether a click is an order
// (GameClient::forwardToCommandTranslator, mode EVALUATE).
//
// Every message passes a filter first: while the interface's input is off only the frame tick,
// the group's end, the replay camera, the CRC, the test-aid order, the clear-game message and the
// new-game message pass; everything else (every order included) is destroyed. The selected-group
// messages are tracked: orders that need the logic's group (attack, enter, move) go out only while
// the logic knows the selection.
//
// Which click orders depends on Controls.UseAlternateMouse (left selects, right orders) and
// Controls.UseDoubleClickAttackMove (a double click guards). Each order made plays the speaking
// unit's voice (playOrderVoice). The meta messages of key bindings (unit and worker cycling, camera
// jumps, select-all, stop and scatter, chat, menus, lower details, the mode keys, screenshots,
// beacons, ...) are carried out in CommandTranslatorMeta.cpp.
//
// Main thread only.

#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"

#include <cstdint>
#include <vector>

class CommandButton;
class Drawable;
class Object;

// What a voice depends on besides the order (all empty when absent).
struct OrderVoiceContext {
    bool targetIsAirborne = false;
    const Drawable* target = nullptr;
    const int32_t* weaponSlot = nullptr;
    uint32_t specialPowerId = 0;
};

class CommandTranslator final : public GameMessageTranslator {
public:
    static constexpr int32_t PRIORITY = 70;

    enum EvaluateMode : int32_t {
        DO_COMMAND = 0,    // make the order and answer its type
        DO_HINT = 1,       // make the hint and answer its type
        EVALUATE_ONLY = 2, // answer the order's type, make nothing
    };

    TranslatorVerdict translate(GameMessage& message) override;

    // The order (or hint) type of a click on the drawable (or none) at the world position; 0 for
    // nothing.
    int32_t evaluateContextCommand(Drawable* drawable, const Coord3D& position, int32_t mode);

    // From the first selected drawable with an object: 0 when it cannot attack now, else the attack
    // classification (0..3) against the target object, or against the ground position without one.
    static int32_t canSelectionForceAttack(const std::vector<Drawable*>& selection, const Object* target,
                                           const Coord3D& position);

    // The order's voice from the first selected unit that has one for it (see the voice table in
    // CommandTranslatorVoices.cpp), played at that unit; a car bomb adds its own fixed sound.
    static void playOrderVoice(const std::vector<Drawable*>& selection, int32_t type, const OrderVoiceContext* context);

    bool isGroupKnown() const { return m_groupKnown; }

private:
    TranslatorVerdict filterAndTrack(GameMessage& message, bool& handled);
    // The meta messages of key bindings; `handled` false leaves the message to the click steps.
    TranslatorVerdict metaCommand(GameMessage& message, bool& handled);
    TranslatorVerdict orderAtClick(const GameMessage& message);
    TranslatorVerdict guardAtClick(const GameMessage& message);
    void mouseOverHint(const GameMessage& message);
    int32_t pendingCommand(const CommandButton* command, Drawable* drawable, const Object* target,
                           const Coord3D& position, int32_t mode);
    int32_t targetActions(Drawable* drawable, Object* target, const Coord3D& position, int32_t mode);
    int32_t specialPowerActions(const Object* target, const Coord3D& position, int32_t mode);
    int32_t groundActions(Drawable* drawable, const Coord3D& position, int32_t mode);

    // The orders; each answers its type and makes nothing in EVALUATE_ONLY.
    int32_t attackOrder(Drawable* target, int32_t mode);
    int32_t enterOrder(Drawable* target, int32_t mode);
    int32_t moveOrder(const Coord3D& position, Drawable* target, int32_t mode);
    int32_t fireWeaponOrder(const CommandButton* button, const Object* target, const Coord3D& position, int32_t mode);
    int32_t specialPowerOrder(const CommandButton* button, const Object* target, const Coord3D& position,
                              const Object* source, int32_t mode);
    int32_t combatDropOrder(const CommandButton* button, const Object* target, const Coord3D& position, int32_t mode);
    int32_t targetOrder(int32_t type, const Object* target, int32_t mode);

    bool m_groupKnown = false;
    ICoord2D m_rightPress{0, 0};
    uint32_t m_rightPressTime = 0;
    ICoord2D m_rightRelease{0, 0};
    uint32_t m_rightReleaseTime = 0;
};

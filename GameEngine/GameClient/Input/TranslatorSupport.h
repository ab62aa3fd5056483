#pragma once
// What the selection, command and placement translators share: the client's in-game interface, the
// local player, kind bits by name, and the local player's relationship to an object. Main thread.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"

// Command kinds the translators test besides those of CommandButton.h (their GUICommandType numbers).
enum TranslatorCommandKind : int32_t {
    GUI_COMMAND_GUARD = 9,
    GUI_COMMAND_GUARD_WITHOUT_PURSUIT = 10,
    GUI_COMMAND_GUARD_FLYING_UNITS_ONLY = 11,
    GUI_COMMAND_EVACUATE = 15,
    GUI_COMMAND_SET_RALLY_POINT = 18,
    GUI_COMMAND_PLACE_BEACON = 30,
    GUI_COMMAND_SPECIAL_POWER_CONSTRUCT = 32,
    GUI_COMMAND_SPECIAL_POWER_CONSTRUCT_FROM_SHORTCUT = 33,
};

namespace Translators {

// The client's interface, or null (none, or another kind in the slot).
inline ClientInGameUI* clientUI()
{
    return dynamic_cast<ClientInGameUI*>(TheInGameUI);
}

inline Player* localPlayer()
{
    return ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
}

inline int32_t localPlayerIndexOrNone()
{
    const Player* local = localPlayer();
    return local != nullptr ? local->getPlayerIndex() : -1;
}

inline KindOfType kind(const char* name)
{
    return KindOfMaskType::bitOf(name);
}

inline bool hasKind(const Object* object, const char* name)
{
    return object != nullptr && object->hasKindOf(kind(name));
}

// The local player controls the object.
inline bool isOwn(const Object* object)
{
    const Player* local = localPlayer();
    return object != nullptr && local != nullptr && object->getControllingPlayer() == local;
}

// The local player's relationship to the object's team; enemies without a local player.
inline Relationship relationToLocal(const Object* object)
{
    const Player* local = localPlayer();
    return local != nullptr && object != nullptr ? local->relationWithTeam(object->getTeam()) : ENEMIES;
}

// Controls.UseAlternateMouse: the left button selects, the right one orders.
inline bool alternateMouse()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->useAlternateMouse;
}

} // namespace Translators

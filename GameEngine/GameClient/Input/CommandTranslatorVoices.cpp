// The order voices: which unit of the selection answers an order, and with which sound. The
// selected drawables are asked in order (objects IGNORED_IN_GUI are skipped; a drawable without an
// object type ends the search): the first whose type has a voice for this very order speaks it;
// without one, the first that has the order's default voice speaks that. A car bomb adds the fixed
// car-bomb sound of its order class. Client audio only: nothing here reaches the simulation.
#include "GameEngine/GameClient/Input/CommandTranslator.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/Input/TranslatorSupport.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"

namespace tr = Translators;

namespace {

// Damage types by their index in the damage-type names.
constexpr int32_t DamageKillPilot = 16;
constexpr int32_t DamageMelee = 19;

// The class of an order as far as car bombs care. NONE stands for orders without an extra sound,
// such as repair, dock or guard.
enum class CarBombSound { NONE, SELECT, ATTACK, MOVE };

// A voice found for an object: the order's own (specific) or its default.
struct VoiceChoice {
    // Both pointers refer to events held by the unit's type and are not owned; null means the type
    // has no such voice. playAt copies the event before changing it.
    const AudioEventRTS* specific = nullptr;
    const AudioEventRTS* fallback = nullptr;
};

// An event with an empty name counts as no voice and becomes null, so callers can test the pointer
// and fall back.
const AudioEventRTS* namedVoice(const ThingTemplate& thing, const char* name)
{
    const AudioEventRTS& event = thing.findPerUnitSound(AsciiString(name));
    return event.getEventName().isEmpty() ? nullptr : &event;
}

const AudioEventRTS* slotVoice(const ThingTemplate& thing, ThingTemplateAudioType which)
{
    const AudioEventRTS& event = thing.getAudio(which);
    return event.getEventName().isEmpty() ? nullptr : &event;
}

// Having a name is not enough here: the audio manager must also accept the event. The check runs
// on a copy, which leaves the type's own event unchanged. Without an audio manager the answer is
// false.
bool audioKnows(const AudioEventRTS* event)
{
    if (event == nullptr || TheAudio == nullptr)
        return false;
    AudioEventRTS copy(*event);
    return TheAudio->isValidAudioEvent(copy);
}

// Prefers the slot named in the order, since a unit may be told to fire a weapon other than its
// current one. Without a slot, or for an object without a weapon set, the current weapon is used.
// The result may be null, so callers test it before asking for its template.
const Weapon* weaponFor(const Object& object, const OrderVoiceContext* context, int32_t* slotUsed)
{
    const WeaponSet* weapons = object.getWeaponSet();
    if (context != nullptr && context->weaponSlot != nullptr && weapons != nullptr) {
        *slotUsed = *context->weaponSlot;
        return weapons->weaponInSlot(*context->weaponSlot);
    }
    return object.getCurrentWeapon(slotUsed);
}

// The air variant is not replaced by the ordinary attack voice when the type lacks it; the unit
// then simply has no default for this order.
const AudioEventRTS* attackDefault(const ThingTemplate& thing, const OrderVoiceContext* context)
{
    return slotVoice(thing,
                     context != nullptr && context->targetIsAirborne ? TTAUDIO_voiceAttackAir : TTAUDIO_voiceAttack);
}

// Chooses by the damage type of the weapon used, with the attack voice as default. A flame weapon
// in slot 1 asks for VoiceFlameLocation, while the same weapon in slot 0 keeps the ordinary attack
// voice. If the type lacks the chosen voice, specific stays null and the default remains
// available.
VoiceChoice weaponAtLocationVoice(const Object& object, const ThingTemplate& thing, const OrderVoiceContext* context)
{
    int32_t slotUsed = 0;
    const Weapon* weapon = weaponFor(object, context, &slotUsed);
    const WeaponTemplate* weaponType = weapon != nullptr ? weapon->getTemplate() : nullptr;
    VoiceChoice choice{nullptr, attackDefault(thing, context)};
    if (weaponType == nullptr)
        return choice;
    const int32_t damage = weaponType->getDamageType();
    if (damage == DAMAGE_FLAME && slotUsed != 0)
        choice.specific = namedVoice(thing, "VoiceFlameLocation");
    else if (damage == DAMAGE_POISON && slotUsed != 0)
        choice.specific = namedVoice(thing, "VoicePoisonLocation");
    else if (damage == DAMAGE_DISARM)
        choice.specific = namedVoice(thing, "VoiceDisarm");
    else if (damage != DAMAGE_SURRENDER && weaponType->getName() == "ComancheRocketPodWeapon")
        choice.specific = namedVoice(thing, "VoiceFireRocketPods");
    return choice;
}

VoiceChoice attackObjectVoice(const Object& object, const ThingTemplate& thing, int32_t type,
                              const OrderVoiceContext* context)
{
    int32_t slotUsed = 0;
    const Weapon* weapon = weaponFor(object, context, &slotUsed);
    const WeaponTemplate* weaponType = weapon != nullptr ? weapon->getTemplate() : nullptr;
    VoiceChoice choice{nullptr, attackDefault(thing, context)};
    if (weaponType == nullptr)
        return choice;
    const int32_t damage = weaponType->getDamageType();
    // The pilot-sniping and melee voices need an explicit weapon order: a plain attack order with
    // a melee weapon keeps the default attack voice. The surrender and disarm voices apply to
    // attack orders of either sort.
    const bool weaponOrder = type == MSG_DO_WEAPON_AT_OBJECT;
    const Object* target = context != nullptr && context->target != nullptr ? context->target->getObject() : nullptr;
    if (damage == DAMAGE_SURRENDER)
        choice.specific = namedVoice(thing, tr::hasKind(target, "STRUCTURE") ? "VoiceClearBuilding" : "VoiceSubdue");
    else if (weaponOrder && damage == DamageKillPilot)
        choice.specific = namedVoice(thing, "VoiceSnipePilot");
    else if (weaponOrder && damage == DamageMelee)
        choice.specific = namedVoice(thing, "VoiceMelee");
    else if (damage == DAMAGE_DISARM)
        choice.specific = namedVoice(thing, "VoiceDisarm");
    return choice;
}

const AudioEventRTS* switchWeaponVoice(const ThingTemplate& thing, const OrderVoiceContext* context)
{
    static const char* const Names[3] = {"VoicePrimaryWeaponMode", "VoiceSecondaryWeaponMode",
                                         "VoiceTertiaryWeaponMode"};
    // The range test protects the array of three names below: slot 1 gives
    // VoiceSecondaryWeaponMode, slot 3 gives no voice. A call without a context also gives none.
    if (context == nullptr || context->weaponSlot == nullptr || *context->weaponSlot < 0 || *context->weaponSlot > 2)
        return nullptr;
    return namedVoice(thing, Names[*context->weaponSlot]);
}

// False as well when the object has no owner or the upgrade name is not known to the upgrade
// center.
bool ownsUpgrade(const Object& object, const char* name)
{
    const Player* owner = object.getControllingPlayer();
    const UpgradeTemplate* upgrade =
        TheUpgradeCenter != nullptr ? TheUpgradeCenter->findUpgrade(AsciiString(name)) : nullptr;
    return owner != nullptr && upgrade != nullptr && owner->hasUpgradeComplete(upgrade);
}

// False: the object is passed over for this order.
bool moveVoice(const Object& object, const ThingTemplate& thing, int32_t type, VoiceChoice& choice)
{
    const AIUpdateInterface* ai = object.getAI();
    const ClientInGameUI* ui = tr::clientUI();
    // A unit without AI cannot carry out a move. In waypoint mode a unit already busy or moving
    // stays silent, so adding points to a path does not bring an answer from it on each click; the
    // next selected unit is asked instead.
    if (ai == nullptr || (ui != nullptr && ui->isInWaypointMode() && ai->isBusyOrMoving()))
        return false;
    choice.fallback = slotVoice(thing, TTAUDIO_voiceMove);
    // The tests from here on run in rising priority, as each may overwrite the one before: crush,
    // then salvage, then the upgraded worker. Reordering them changes which voice is heard.
    if (ui != nullptr && ui->isInForceMoveMode())
        choice.specific = namedVoice(thing, "VoiceCrush");
    // The audio check comes first so that a missing salvage voice does not wipe out a crush voice
    // already chosen.
    if (type == MSG_DO_SALVAGE && audioKnows(namedVoice(thing, "VoiceSalvage")))
        choice.specific = namedVoice(thing, "VoiceSalvage");
    // Being infantry, dozer and harvester at once singles out the worker units that can both build
    // and gather; the upgrade is looked up for those alone.
    if (tr::hasKind(&object, "INFANTRY") && tr::hasKind(&object, "DOZER") && tr::hasKind(&object, "HARVESTER") &&
        ownsUpgrade(object, "Upgrade_ZUVWorkerShoes"))
        choice.specific = namedVoice(thing, "VoiceMoveUpgraded");
    return true;
}

VoiceChoice enterVoice(const ThingTemplate& thing, const OrderVoiceContext* context)
{
    const Object* target = context != nullptr && context->target != nullptr ? context->target->getObject() : nullptr;
    VoiceChoice choice{nullptr, slotVoice(thing, TTAUDIO_voiceEnter)};
    if (target == nullptr)
        return choice;
    const Relationship relation = tr::relationToLocal(target);
    // The heal pad is tested before the structure, because a pad that is also a structure would
    // otherwise get the garrison voice.
    if (tr::hasKind(target, "HEAL_PAD"))
        choice.specific = namedVoice(thing, "VoiceGetHealed");
    else if (tr::hasKind(target, "STRUCTURE"))
        choice.specific = namedVoice(thing, relation != ENEMIES ? "VoiceGarrison" : "VoiceEnterHostile");
    else if (relation != ALLIES)
        choice.specific = namedVoice(thing, "VoiceEnterHostile");
    else
        choice.specific = namedVoice(thing, "VoiceEnter");
    return choice;
}

// False: the object is passed over.
bool voiceOf(const Object& object, const ThingTemplate& thing, int32_t type, const OrderVoiceContext* context,
             VoiceChoice& choice, CarBombSound& carBomb)
{
    // Maps the order to its voices and car-bomb class. An order not listed leaves both voices null
    // and still returns true, so nobody speaks for it.
    switch (type) {
    case MSG_CREATE_SELECTED_GROUP:
        choice.fallback = slotVoice(thing, TTAUDIO_voiceSelect);
        carBomb = CarBombSound::SELECT;
        return true;
    case MSG_DO_WEAPON_AT_LOCATION:
        choice = weaponAtLocationVoice(object, thing, context);
        carBomb = CarBombSound::ATTACK;
        return true;
    case MSG_DO_WEAPON_AT_OBJECT:
    case MSG_DO_ATTACK_OBJECT:
    case MSG_DO_FORCE_ATTACK_OBJECT:
        choice = attackObjectVoice(object, thing, type, context);
        carBomb = CarBombSound::ATTACK;
        return true;
    case MSG_DOZER_CONSTRUCT:
    case MSG_DOZER_CONSTRUCT_LINE:
    case MSG_RESUME_CONSTRUCTION: choice.specific = namedVoice(thing, "VoiceBuildResponse"); return true;
    case MSG_EVACUATE: choice.specific = namedVoice(thing, "VoiceUnload"); return true;
    case MSG_COMBATDROP_AT_LOCATION:
    case MSG_COMBATDROP_AT_OBJECT: choice.specific = namedVoice(thing, "VoiceCombatDrop"); return true;
    case MSG_DO_FORCE_ATTACK_GROUND:
        if (audioKnows(namedVoice(thing, "VoiceBombard")))
            choice.specific = namedVoice(thing, "VoiceBombard");
        else
            choice.specific = switchWeaponVoice(thing, nullptr);
        carBomb = CarBombSound::ATTACK;
        return true;
    case MSG_SWITCH_WEAPONS: choice.specific = switchWeaponVoice(thing, context); return true;
    // Going off to be repaired or healed is answered like a move. The car-bomb class is set before
    // moveVoice may pass the unit over; playOrderVoice ignores it in that case.
    case MSG_GET_REPAIRED:
    case MSG_GET_HEALED:
    case MSG_DO_MOVETO:
    case MSG_DO_ATTACKMOVETO:
    case MSG_DO_SALVAGE: carBomb = CarBombSound::MOVE; return moveVoice(object, thing, type, choice);
    case MSG_DO_REPAIR: choice.specific = namedVoice(thing, "VoiceRepair"); return true;
    case MSG_ENTER: choice = enterVoice(thing, context); return true;
    case MSG_DOCK: choice.specific = namedVoice(thing, "VoiceSupply"); return true;
    case MSG_DO_GUARD_POSITION:
    case MSG_DO_GUARD_OBJECT: choice.fallback = slotVoice(thing, TTAUDIO_voiceGuard); return true;
    case MSG_INTERNET_HACK: choice.specific = namedVoice(thing, "VoiceHackInternet"); return true;
    default: break;
    }
    // Relies on the ten team messages having consecutive values from team 0 to team 9; recalling a
    // team sounds like selecting a group.
    if (type >= MSG_SELECT_TEAM0 && type <= MSG_SELECT_TEAM9) {
        choice.fallback = slotVoice(thing, TTAUDIO_voiceSelect);
        carBomb = CarBombSound::SELECT;
    }
    return true;
}

void playAt(const AudioEventRTS& event, const Object& speaker)
{
    if (TheAudio == nullptr)
        return;
    // The event belongs to the unit's type or to the shared misc audio, so the speaker and player
    // are set on a copy. The sound is tied to the object by id rather than by pointer.
    AudioEventRTS played(event);
    played.attachToObject(speaker.getID());
    if (const Player* owner = speaker.getControllingPlayer())
        played.setPlayerIndex(owner->getPlayerIndex());
    TheAudio->addAudioEvent(played);
}

} // namespace

// One pass looks for a specific voice and remembers the first default on the way. If the first
// unit has just a default and the third a specific voice, the third speaks. At most one unit
// answers an order, however large the selection.
void CommandTranslator::playOrderVoice(const std::vector<Drawable*>& selection, int32_t type,
                                       const OrderVoiceContext* context)
{
    const Object* speaker = nullptr;
    const AudioEventRTS* voice = nullptr;
    const Object* fallbackSpeaker = nullptr;
    const AudioEventRTS* fallbackVoice = nullptr;
    CarBombSound carBomb = CarBombSound::NONE;
    for (const Drawable* drawable : selection) {
        const Object* object = drawable != nullptr ? drawable->getObject() : nullptr;
        const ThingTemplate* thing = object != nullptr ? object->resolvedTemplate() : nullptr;
        // Ends the search but not the answer: a default voice remembered from an earlier unit is
        // still played.
        if (thing == nullptr)
            break;
        if (tr::hasKind(object, "IGNORED_IN_GUI"))
            continue;
        VoiceChoice choice;
        CarBombSound sound = CarBombSound::NONE;
        if (!voiceOf(*object, *thing, type, context, choice, sound))
            continue;
        if (choice.specific != nullptr) {
            speaker = object;
            voice = choice.specific;
            // Replaces the class remembered with an earlier default, so that it always belongs to
            // the unit that finally speaks.
            carBomb = sound;
            break;
        }
        // The first default is kept and the loop goes on, since a later unit may still have a
        // specific voice.
        if (fallbackSpeaker == nullptr && choice.fallback != nullptr) {
            fallbackSpeaker = object;
            fallbackVoice = choice.fallback;
            carBomb = sound;
        }
    }
    // Speaker and voice are set in pairs throughout, so a speaker that is not null guarantees a
    // voice for the call below.
    if (speaker == nullptr) {
        speaker = fallbackSpeaker;
        voice = fallbackVoice;
    }
    if (speaker == nullptr)
        return;
    playAt(*voice, *speaker);
    const MiscAudio* misc = TheAudio != nullptr ? TheAudio->getMiscAudio() : nullptr;
    // The speaker's own status decides. A car bomb elsewhere in the selection adds nothing, and
    // neither does one without any voice for the order, because the function has then returned
    // above.
    if (misc == nullptr || !speaker->testStatus(OBJECT_STATUS_IS_CARBOMB))
        return;
    // Played in addition to the unit's own voice, at the same unit.
    switch (carBomb) {
    case CarBombSound::SELECT: playAt(misc->terroristInCarSelectVoice, *speaker); break;
    case CarBombSound::ATTACK: playAt(misc->terroristInCarAttackVoice, *speaker); break;
    case CarBombSound::MOVE: playAt(misc->terroristInCarMoveVoice, *speaker); break;
    case CarBombSound::NONE: break;
    }
}

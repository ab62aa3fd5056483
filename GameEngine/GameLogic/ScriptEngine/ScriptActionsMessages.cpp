// Message and display actions of scripts: debug text, interface messages, the popup box, the
// military caption, cinematic text, flashing command buttons and units, custom indicator colours,
// emoticons, named timer and counter displays, special-power displays, radar events and switches,
// the announcer and the logic's display options. Lookups of units and teams happen when the
// action runs; what the client shows is a request on the logic-to-client queue holding copies.
// Map texts (labels, names, font descriptions) are always arguments, never formats.
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActionSupport.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptParameters.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace MessageActions {

using namespace ScriptActionType;
using ScriptActionSupport::positionOf;
using ScriptActionSupport::scriptEngine;
using ScriptParameters::intOf;
using ScriptParameters::realOf;
using ScriptParameters::textOf;

// This value is both the tint of the white flashes and the mask in flashColourOf that keeps the
// low 24 bits, so changing the tint here would also change which colour bits survive there.
constexpr uint32_t WHITE = 0xFFFFFF;
// Every radar event of a script lasts 4 seconds.
constexpr float RADAR_EVENT_SECONDS = 4.0f;
// Both secondsAsFrames and the cinematic text duration use this rate; 4 seconds become 120 frames.
constexpr int32_t FRAMES_PER_SECOND = 30;

// The parameter holds a unit name, resolved at the moment the action runs. The result is null
// without an engine or when no object is found, so callers test it before use.
Object* findUnit(const ScriptAction& action, int32_t index)
{
    GameScriptEngine* engine = scriptEngine();
    return engine != nullptr ? engine->findObject(textOf(action, index)) : nullptr;
}

// A dynamic_cast of a null pointer gives null, so the caller's one null test covers a missing
// engine, an unknown name and a team that is not a GameTeam.
GameTeam* findTeam(const ScriptAction& action, int32_t index)
{
    GameScriptEngine* engine = scriptEngine();
    return dynamic_cast<GameTeam*>(engine != nullptr ? engine->findTeam(textOf(action, index)) : nullptr);
}

// Callables passed here must capture copies, never references to the action or to locals, because
// they may run after the action has returned. Without a queue the call is dropped silently.
void queueClient(std::function<void(LogicToClientTarget&)> call)
{
    if (TheLogicToClient != nullptr)
        TheLogicToClient->withTarget(std::move(call));
}

// `value` × `factor`, saturated to the 32-bit range.
int32_t scaled(int32_t value, int32_t factor)
{
    // The product is formed in 64 bits, where two 32-bit factors cannot overflow. For example
    // 1,500,000,000 × 2 gives 3,000,000,000, which is above the 32-bit maximum and comes back as
    // 2,147,483,647.
    const int64_t product = static_cast<int64_t>(value) * factor;
    if (product > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (product < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(product);
}

// Seconds as frames toward zero (-1.0, permanent, gives -30), saturated; a NaN is 0.
int32_t secondsAsFrames(float seconds)
{
    // The multiplication is done in double so that the range tests below see the true size of the
    // result. 2.5 seconds give 75 frames, and 0.05 seconds give 1.5, cut to 1.
    const double frames = std::trunc(static_cast<double>(seconds) * FRAMES_PER_SECOND);
    // Only a NaN differs from itself. It has to be caught here because both range tests below are
    // false for a NaN, and converting one to an integer is undefined.
    if (!(frames == frames))
        return 0;
    // Both 32-bit limits are exact in a double, so these comparisons are precise. Infinities end
    // here too, which leaves only values that fit for the final cast.
    if (frames >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (frames <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(frames);
}

// The 0xRRGGBB part of an indicator colour.
uint32_t flashColourOf(const Object& unit)
{
    // The mask drops everything above the low 24 bits: 0xFF3366CC becomes 0x3366CC.
    return static_cast<uint32_t>(unit.getIndicatorColor()) & WHITE;
}

// The drawable is passed on unchecked, so callers rule out null first, as namedFlash and teamFlash
// do.
void flashDrawable(Drawable* drawable, uint32_t colour, int32_t count)
{
    if (TheLogicToClient != nullptr)
        TheLogicToClient->drawableFlash(drawable, static_cast<Color>(colour), count);
}

// A unit with a drawable flashes 2 × seconds times; nothing for 0 seconds or less.
void namedFlash(const ScriptAction& action, bool white)
{
    const Object* unit = findUnit(action, 0);
    const int32_t seconds = intOf(action, 1);
    // These tests come before flashColourOf dereferences the unit. 5 seconds lead to 10 flashes,
    // while 0 or a negative number sends nothing, unlike teamFlash, which passes such counts on.
    if (unit == nullptr || unit->getDrawable() == nullptr || seconds <= 0)
        return;
    flashDrawable(unit->getDrawable(), white ? WHITE : flashColourOf(*unit), scaled(seconds, 2));
}

// Every member up to the first without a drawable flashes, whatever the seconds.
void teamFlash(const ScriptAction& action, bool white)
{
    const GameTeam* team = findTeam(action, 0);
    if (team == nullptr || !team->hasAnyUnits())
        return;
    // The count is worked out once for the whole team and is not checked for sign: 3 gives 6, 0
    // gives 0 and -3 gives -6.
    const int32_t count = scaled(intOf(action, 1), 2);
    for (const Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember()) {
        if (member->getDrawable() == nullptr)
            break;
        // The colour is chosen per member, so members with different indicator colours each flash
        // in their own unless white is asked for.
        flashDrawable(member->getDrawable(), white ? WHITE : flashColourOf(*member), count);
    }
}

// The duration is a real number here, not the whole seconds of the flash actions: 2.5 becomes 75
// frames.
void namedEmoticon(const ScriptAction& action)
{
    const Object* unit = findUnit(action, 0);
    if (unit == nullptr || unit->getDrawable() == nullptr || TheLogicToClient == nullptr)
        return;
    TheLogicToClient->drawableSetEmoticon(unit->getDrawable(), textOf(action, 1), secondsAsFrames(realOf(action, 2)));
}

void teamEmoticon(const ScriptAction& action)
{
    const GameTeam* team = findTeam(action, 0);
    if (team == nullptr || TheAI == nullptr)
        return;
    // The group is temporary: it is made, filled from the team, given the emoticon and removed
    // again. A new early return between here and removeGroup would leave the group behind in the
    // AI.
    AIGroup* group = TheAI->createGroup();
    if (group == nullptr)
        return;
    team->addMembersToGroup(group);
    group->groupSetEmoticon(textOf(action, 1), secondsAsFrames(realOf(action, 2)));
    TheAI->removeGroup(group);
}

void cameoFlash(const ScriptAction& action)
{
    // The parameters are copied into locals that the lambda captures by value, so the queued call
    // never touches the action.
    const AsciiString button = textOf(action, 0);
    const int32_t seconds = intOf(action, 1);
    queueClient([button, seconds](LogicToClientTarget& target) {
        target.controlBarFlashButton(button, scaled(seconds, 2));
        // The bar is marked dirty in the same queued call as the flash, so the two reach the
        // client together and in this order.
        target.controlBarMarkUIDirty();
    });
}

void cinematicText(const ScriptAction& action)
{
    const AsciiString label = textOf(action, 0);
    const AsciiString font = textOf(action, 1);
    const int32_t seconds = intOf(action, 2);
    queueClient([label, font, seconds](LogicToClientTarget& target) {
        // The font description is parsed and the label looked up when the queued call runs; the
        // queue itself only holds the raw strings and the seconds.
        const CinematicFont parsed = parseCinematicFont(font);
        target.displayCinematicText(TheLogicToClient->lookupText(label), parsed.name, parsed.pointSize, parsed.bold,
                                    scaled(seconds, FRAMES_PER_SECOND));
    });
}

void popupMessage(const ScriptAction& action)
{
    // Suppression is decided when the action runs, before anything is queued, so a later change of
    // that setting does not affect a popup already queued. Without an engine the popup is not
    // suppressed.
    GameScriptEngine* engine = scriptEngine();
    if (engine != nullptr && engine->suppressesPopupMessages())
        return;
    const AsciiString label = textOf(action, 0);
    const int32_t x = intOf(action, 1);
    const int32_t y = intOf(action, 2);
    const int32_t width = intOf(action, 3);
    const bool pause = intOf(action, 4) != 0;
    queueClient([label, x, y, width, pause](LogicToClientTarget& target) {
        target.uiShowPopupMessage(label, x, y, width, pause);
    });
}

// Parameter 0 is the key under which the display is added, and the hide actions remove it by that
// same name. Parameter 1 is a label, turned into text here. Countdown timers and counters differ
// only in the flag.
void namedTimer(const ScriptAction& action, bool countdown)
{
    if (TheLogicToClient != nullptr)
        TheLogicToClient->uiAddNamedTimer(textOf(action, 0), TheLogicToClient->lookupText(textOf(action, 1)),
                                          countdown);
}

void radarEvent(const Coord3D& position, int32_t kind)
{
    if (TheLogicToClient != nullptr)
        TheLogicToClient->radarAddEvent(kind, position, RADAR_EVENT_SECONDS);
}

// At the first member, when any member is a living unit other than a structure.
void teamRadarEvent(const ScriptAction& action)
{
    const GameTeam* team = findTeam(action, 0);
    // The structure test looks at the whole team, but the event is placed at the first member,
    // which may itself be a structure. The last test protects the dereference below.
    if (team == nullptr || !team->hasAnyUnitsExceptStructures() || team->getFirstMember() == nullptr)
        return;
    radarEvent(*team->getFirstMember()->getPosition(), intOf(action, 1));
}

// The handlers look up the engine and the queue each time they run, so neither has to exist yet
// while the rows are being registered.
void registerMessageRows(ScriptActions& actions)
{
    actions.setRow(DEBUG_MESSAGE_BOX, [](ScriptAction& action) {
        if (GameScriptEngine* engine = scriptEngine())
            engine->appendDebugMessage(textOf(action, 0), true);
    });
    // This row differs from DEBUG_MESSAGE_BOX only in the flag passed with the text.
    actions.setRow(DEBUG_STRING, [](ScriptAction& action) {
        if (GameScriptEngine* engine = scriptEngine())
            engine->appendDebugMessage(textOf(action, 0), false);
    });
    // The parameter goes to the client as it stands; unlike the cinematic text and the timer
    // labels, it is not put through lookupText here.
    actions.setRow(DISPLAY_TEXT, [](ScriptAction& action) {
        if (TheLogicToClient != nullptr)
            TheLogicToClient->uiMessage(textOf(action, 0));
    });
    actions.setRow(SHOW_MILITARY_CAPTION, [](ScriptAction& action) {
        if (TheLogicToClient != nullptr)
            TheLogicToClient->uiMilitarySubtitle(textOf(action, 0), intOf(action, 1));
    });
    actions.setRow(DISPLAY_CINEMATIC_TEXT, [](ScriptAction& action) { cinematicText(action); });
    actions.setRow(INGAME_POPUP_MESSAGE, [](ScriptAction& action) { popupMessage(action); });
    actions.setRow(CAMEO_FLASH, [](ScriptAction& action) { cameoFlash(action); });
    actions.setRow(NAMED_FLASH, [](ScriptAction& action) { namedFlash(action, false); });
    actions.setRow(NAMED_FLASH_WHITE, [](ScriptAction& action) { namedFlash(action, true); });
    actions.setRow(TEAM_FLASH, [](ScriptAction& action) { teamFlash(action, false); });
    actions.setRow(TEAM_FLASH_WHITE, [](ScriptAction& action) { teamFlash(action, true); });
    // The object tells its drawable through the queue when the colour changed.
    actions.setRow(NAMED_CUSTOM_COLOR, [](ScriptAction& action) {
        // The integer is taken as a colour without a mask, whereas flashColourOf later keeps only
        // the low 24 bits of the unit's indicator colour.
        if (Object* unit = findUnit(action, 0))
            unit->setCustomIndicatorColor(static_cast<Color>(intOf(action, 1)));
    });
    actions.setRow(NAMED_SET_EMOTICON, [](ScriptAction& action) { namedEmoticon(action); });
    actions.setRow(TEAM_SET_EMOTICON, [](ScriptAction& action) { teamEmoticon(action); });
}

void registerDisplayRows(ScriptActions& actions)
{
    actions.setRow(DISPLAY_COUNTDOWN_TIMER, [](ScriptAction& action) { namedTimer(action, true); });
    actions.setRow(DISPLAY_COUNTER, [](ScriptAction& action) { namedTimer(action, false); });
    actions.setRow(HIDE_COUNTDOWN_TIMER, [](ScriptAction& action) {
        if (TheLogicToClient != nullptr)
            TheLogicToClient->uiRemoveNamedTimer(textOf(action, 0));
    });
    // Timers and counters are added through the same call under a name, so a single removal by
    // name serves both.
    actions.shareRow(HIDE_COUNTER, HIDE_COUNTDOWN_TIMER);
    // The init-capture copies the flag into the handler. The copy is needed because the handler
    // outlives the loop and its list of pairs.
    for (const auto& [number, show] :
         {std::pair{ENABLE_COUNTDOWN_TIMER_DISPLAY, true}, std::pair{DISABLE_COUNTDOWN_TIMER_DISPLAY, false}})
        actions.setRow(number, [show = show](ScriptAction&) {
            if (TheLogicToClient != nullptr)
                TheLogicToClient->uiShowNamedTimerDisplay(show);
        });
    for (const auto& [number, enabled] :
         {std::pair{ENABLE_SPECIAL_POWER_DISPLAY, true}, std::pair{DISABLE_SPECIAL_POWER_DISPLAY, false}})
        actions.setRow(number, [enabled = enabled](ScriptAction&) {
            if (TheLogicToClient != nullptr)
                TheLogicToClient->uiSetSuperweaponDisplayEnabledByScript(enabled);
        });
    // The flag means hidden, not shown, so the SHOW action carries false and the HIDE action true.
    for (const auto& [number, hidden] :
         {std::pair{NAMED_SHOW_SPECIAL_POWER_DISPLAY, false}, std::pair{NAMED_HIDE_SPECIAL_POWER_DISPLAY, true}})
        actions.setRow(number, [hidden = hidden](ScriptAction& action) {
            // The client receives the object's ID and not a pointer, so the request does not
            // depend on the unit still existing when it is handled.
            if (const Object* unit = findUnit(action, 0); unit != nullptr && TheLogicToClient != nullptr)
                TheLogicToClient->uiSetObjectSuperweaponHiddenByScript(unit->getID(), hidden);
        });
    actions.setRow(RADAR_CREATE_EVENT,
                   [](ScriptAction& action) { radarEvent(positionOf(action, 0), intOf(action, 1)); });
    actions.setRow(OBJECT_CREATE_RADAR_EVENT, [](ScriptAction& action) {
        if (const Object* unit = findUnit(action, 0))
            radarEvent(*unit->getPosition(), intOf(action, 1));
    });
    actions.setRow(TEAM_CREATE_RADAR_EVENT, [](ScriptAction& action) { teamRadarEvent(action); });
    for (const auto& [number, hidden] : {std::pair{RADAR_DISABLE, true}, std::pair{RADAR_ENABLE, false}})
        actions.setRow(number, [hidden = hidden](ScriptAction&) {
            queueClient([hidden](LogicToClientTarget& target) { target.radarSetHiddenByScript(hidden); });
        });
    // Forcing is a separate switch from hiding. Reverting to normal clears only the forced flag
    // and leaves whatever RADAR_DISABLE or RADAR_ENABLE last set.
    for (const auto& [number, forced] : {std::pair{RADAR_FORCE_ENABLE, true}, std::pair{RADAR_REVERT_TO_NORMAL, false}})
        actions.setRow(number, [forced = forced](ScriptAction&) {
            queueClient([forced](LogicToClientTarget& target) { target.radarSetForcedByScript(forced); });
        });
    actions.setRow(REFRESH_RADAR, [](ScriptAction&) {
        if (TheLogicToClient != nullptr)
            TheLogicToClient->radarQueueTerrainRefresh();
    });
    actions.setRow(EVA_SET_ENABLED_DISABLED, [](ScriptAction& action) {
        if (TheLogicToClient != nullptr)
            TheLogicToClient->evaSetEnabled(intOf(action, 0) != 0);
    });
    // This and the two options below are set directly on the game logic and not through the client
    // queue; any nonzero value turns them on.
    actions.setRow(OPTIONS_SET_OCCLUSION_MODE, [](ScriptAction& action) {
        if (auto* logic = TheGameLogic)
            logic->setOcclusionEnabled(intOf(action, 0) != 0);
    });
    actions.setRow(OPTIONS_SET_DRAWICON_UI_MODE, [](ScriptAction& action) {
        if (auto* logic = TheGameLogic)
            logic->setDrawIconUIEnabled(intOf(action, 0) != 0);
    });
    actions.setRow(OPTIONS_SET_PARTICLE_CAP_MODE, [](ScriptAction& action) {
        if (auto* logic = TheGameLogic)
            logic->setParticleCapEnabled(intOf(action, 0) != 0);
    });
}

} // namespace MessageActions

// "Arial - Size:24 [Bold]" gives the name "Arial", the size 24 and bold. The name ends at the
// first space, hyphen or colon, the size follows the first colon, and bold depends on how the text
// ends.
CinematicFont parseCinematicFont(const AsciiString& description)
{
    std::string_view text(description.str());
    // The cut comes before all parsing, so a size or bold mark beyond the first 255 characters is
    // not seen.
    text = text.substr(0, std::min<std::size_t>(text.size(), 255));
    CinematicFont font;
    // Without a separator find_first_of returns npos, and the minimum turns that into the text
    // length, so the whole text becomes the name.
    const std::size_t nameEnd = std::min(text.find_first_of(" -:"), text.size());
    // A string_view is not null-terminated at nameEnd, so the part is copied into a std::string
    // before c_str() is taken.
    font.name = AsciiString(std::string(text.substr(0, nameEnd)).c_str());
    const std::size_t colon = text.find(':', nameEnd);
    // Without a colon the size keeps the default of CinematicFont. Digits are appended to that
    // default, so it must be 0 for them to read as written. With 1234567 the value stops at 123456
    // and the last digit is skipped.
    if (colon != std::string_view::npos) {
        // Leading digits of the number; a size past six digits stops growing.
        for (std::size_t i = colon + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            if (font.pointSize < 100000)
                font.pointSize = font.pointSize * 10 + (text[i] - '0');
    }
    constexpr std::string_view bold = "[Bold]";
    // The mark must be the very end of the text, in this exact case; a trailing space is enough to
    // lose it. The length test comes first because the subtraction would otherwise wrap around and
    // make substr throw.
    font.bold = text.size() >= bold.size() && text.substr(text.size() - bold.size()) == bold;
    return font;
}

// The two groups set different rows, so their order does not matter.
void registerMessageAndDisplayActionRows(ScriptActions& actions)
{
    MessageActions::registerMessageRows(actions);
    MessageActions::registerDisplayRows(actions);
}

// The in-game interface's countdowns: the superweapon timers of every player (16 tables from the
// power name to its entries), the named timers of the map scripts, the grace-period timer, and the
// save block "CHUNK_InGameUI" that keeps the first two.
//
// The timers read logic frames (30 a second) and the script counters; they never feed the
// simulation.
#include "GameEngine/GameClient/ClientInGameUI.h"

#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/Eva.h"
#include "GameEngine/GameClient/EvaMessages.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace {

constexpr Color OpaqueBlack = 0xFF000000u;
// Seconds from frames as the timers compute them.
constexpr float SecondsPerFrame = 0.033333335f;
// Written as the block's version on saving. On loading, xfer reads the stored version into its own
// variable and uses that to decide whether the named-timer part is present.
constexpr XferVersion InGameUISaveVersion = 3;

// Gives null both before the player list exists and for an index the list has no player for, so
// newSuperweapon and addSuperweapon each handle a null player.
Player* playerAt(int32_t index)
{
    return ThePlayerList != nullptr ? ThePlayerList->getNthPlayer(index) : nullptr;
}

// Guards every index that comes from outside before it is cast to std::size_t for m_superweapons.
// Without it, a negative index would turn into a huge one.
bool validPlayerIndex(int32_t index)
{
    return index >= 0 && index < ClientInGameUI::MAX_PLAYER_COUNT;
}

// Takes the caller's pointer by reference and clears it, so a second call on the same field does
// nothing. With no string manager, only the pointer is cleared, which lets the destructors below
// run without touching a null manager.
void freeString(DisplayString*& string)
{
    if (string != nullptr && TheDisplayStringManager != nullptr)
        TheDisplayStringManager->freeDisplayString(string);
    string = nullptr;
}

// A null string counts as zero pixels high, so the row layout goes on when a string could not be
// made.
int32_t heightOf(const DisplayString* string)
{
    int32_t height = 0;
    if (string != nullptr)
        string->getSize(nullptr, &height);
    return height;
}

int32_t widthOf(const DisplayString* string)
{
    return string != nullptr ? string->getWidth() : 0;
}

// The kept copy is updated even when there is no display string, so the entry's text field follows
// what should be on screen.
void setText(DisplayString* string, UnicodeString& kept, const UnicodeString& text)
{
    kept = text;
    if (string != nullptr)
        string->setText(text);
}

SpecialPowerModuleInterface* specialPowerModuleOf(const Object& object, const SpecialPowerTemplate* power)
{
    return power != nullptr ? object.findSpecialPowerModule(power) : nullptr;
}

// The announcer's message of a ready power by its kind and whose it is (0 own, 1 ally, 2 enemy).
SuperweaponReadyMessage readyMessageOf(int32_t type, int32_t whose)
{
    // The range test comes first because the type is used directly as an index into
    // SpecialPowerTypeNames.
    if (type < 0 || type >= SPECIALPOWER_COUNT)
        return SUPERWEAPONREADY_NONE;
    const std::string name = SpecialPowerTypeNames[type];
    int32_t base = -1;
    if (name == "SPECIAL_PARTICLE_UPLINK_CANNON" || name == "SUPW_SPECIAL_PARTICLE_UPLINK_CANNON" ||
        name == "LAZR_SPECIAL_PARTICLE_UPLINK_CANNON")
        base = SUPERWEAPONREADY_OWN_PARTICLECANNON;
    else if (name == "SPECIAL_NEUTRON_MISSILE" || name == "NUKE_SPECIAL_NEUTRON_MISSILE" ||
             name == "SUPW_SPECIAL_NEUTRON_MISSILE")
        base = SUPERWEAPONREADY_OWN_NUKE;
    else if (name == "SPECIAL_SCUD_STORM")
        base = SUPERWEAPONREADY_OWN_SCUDSTORM;
    else
        return SUPERWEAPONREADY_NONE;
    // Relies on the enum listing own, ally and enemy next to each other for each weapon. For
    // SPECIAL_SCUD_STORM of an enemy, the own value plus 2 lands on
    // SUPERWEAPONREADY_ENEMY_SCUDSTORM. Inserting a value inside such a group would announce the
    // wrong message.
    return static_cast<SuperweaponReadyMessage>(base + whose);
}

} // namespace

// The entry owns both display strings, so erasing it from its list or clearing the table frees
// them. The same two pointers must not end up in a second entry, or they would be freed twice.
SuperweaponInfo::~SuperweaponInfo()
{
    freeString(nameString);
    freeString(timeString);
}

// Frees the timer's string whenever its map slot is erased, cleared or given a new timer by
// addNamedTimer.
NamedTimerInfo::~NamedTimerInfo()
{
    freeString(displayString);
}

// ---- Superweapons.

SuperweaponInfo* ClientInGameUI::findSuperweapon(int32_t playerIndex, const AsciiString& powerName,
                                                 ObjectID object) const
{
    // An index outside the tables is answered like a missing entry, so callers need no check of
    // their own before searching.
    if (!validPlayerIndex(playerIndex))
        return nullptr;
    const SuperweaponMap& map = m_superweapons[static_cast<std::size_t>(playerIndex)];
    const auto list = map.find(powerName.str());
    if (list == map.end())
        return nullptr;
    // One power name can hold several entries, one per object, so the object id decides. The
    // returned pointer still belongs to the list and is good only until that entry is erased.
    for (const SuperweaponInfoPtr& info : list->second)
        if (info->objectID == object)
            return info.get();
    return nullptr;
}

void ClientInGameUI::announceSuperweaponReady(SuperweaponReadyMessage message)
{
    // The announcer's names of the ready messages, in the order of SuperweaponReadyMessage.
    static constexpr const char* READY_NAMES[] = {"SUPERWEAPONREADY_OWN_PARTICLECANNON",
                                                  "SUPERWEAPONREADY_ALLY_PARTICLECANNON",
                                                  "SUPERWEAPONREADY_ENEMY_PARTICLECANNON",
                                                  "SUPERWEAPONREADY_OWN_NUKE",
                                                  "SUPERWEAPONREADY_ALLY_NUKE",
                                                  "SUPERWEAPONREADY_ENEMY_NUKE",
                                                  "SUPERWEAPONREADY_OWN_SCUDSTORM",
                                                  "SUPERWEAPONREADY_ALLY_SCUDSTORM",
                                                  "SUPERWEAPONREADY_ENEMY_SCUDSTORM"};
    // The bound is the size of the name table, so the table and the enum must grow together: a new
    // message without a name here is silently dropped.
    if (TheEva == nullptr || message < 0 || message >= static_cast<int32_t>(std::size(READY_NAMES)))
        return;
    TheEva->setShouldPlay(evaMessageFromName(READY_NAMES[message]));
}

// Switches an entry between the normal and the ready font by making both strings anew in the
// chosen font and carrying their text over.
void ClientInGameUI::setSuperweaponFont(SuperweaponInfo& info, bool ready)
{
    info.readyFont = ready;
    const InGameUIFont& font = ready ? m_data.superweaponCountdownReadyFont : m_data.superweaponCountdownNormalFont;
    for (DisplayString** string : {&info.nameString, &info.timeString}) {
        // The text is copied out before the old string is freed, because afterwards there is
        // nothing left to read it from.
        const UnicodeString text = *string != nullptr ? (*string)->getText() : UnicodeString();
        freeDisplayString(*string);
        *string = newDisplayString(font, text);
    }
}

// Makes the entry and appends it without checking anything: the caller must have validated the
// player index and made sure the object has no entry under this name. Both addSuperweapon and the
// loading code do so.
SuperweaponInfo* ClientInGameUI::newSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object,
                                                const SpecialPowerTemplate* power, bool hiddenByScience)
{
    SuperweaponInfoPtr info(new SuperweaponInfo);
    info->objectID = object;
    info->powerTemplate = power;
    info->hiddenByScience = hiddenByScience;
    const Player* player = playerAt(playerIndex);
    // The colour is taken once, at creation. An entry that changes owner gets the new colour
    // because objectChangedTeam erases it and adds a new one.
    info->playerColor = player != nullptr ? player->getPlayerColor() : 0;
    info->nameString = newDisplayString(m_data.superweaponCountdownNormalFont, UnicodeString());
    info->timeString = newDisplayString(m_data.superweaponCountdownNormalFont, UnicodeString());
    // The plain pointer is taken before the move on the next line, which leaves info empty.
    SuperweaponInfo* made = info.get();
    m_superweapons[static_cast<std::size_t>(playerIndex)][powerName.str()].push_back(std::move(info));
    return made;
}

// Adds a countdown for one power of one object. A repeated call for the same player, name and
// object changes nothing, so callers may add without looking first.
void ClientInGameUI::addSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object,
                                    const SpecialPowerTemplate* power)
{
    if (power == nullptr || !validPlayerIndex(playerIndex) ||
        findSuperweapon(playerIndex, powerName, object) != nullptr)
        return;
    const ScienceType science = power->getRequiredScience();
    const Player* player = playerAt(playerIndex);
    // A power that needs no science is shown at once. One that needs a science the player lacks is
    // still added but flagged hidden, and a missing player counts as lacking it.
    const bool hiddenByScience = science != SCIENCE_INVALID && (player == nullptr || !player->hasScience(science));
    newSuperweapon(playerIndex, powerName, object, power, hiddenByScience);
}

// Removes one object's entry and tells whether there was one. An invalid player, an unknown name
// and an unknown object all give false and leave the tables as they were.
bool ClientInGameUI::eraseSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object)
{
    if (!validPlayerIndex(playerIndex))
        return false;
    SuperweaponMap& map = m_superweapons[static_cast<std::size_t>(playerIndex)];
    const auto list = map.find(powerName.str());
    if (list == map.end())
        return false;
    const auto found = std::find_if(list->second.begin(), list->second.end(),
                                    [object](const SuperweaponInfoPtr& info) { return info->objectID == object; });
    if (found == list->second.end())
        return false;
    list->second.erase(found);
    // An emptied list is dropped with its key, so names without entries do not pile up in the
    // table.
    if (list->second.empty())
        map.erase(list);
    return true;
}

// Resolves the id and forwards to the overload below. An id that finds no object arrives there as
// null and is ignored.
void ClientInGameUI::objectChangedTeam(ObjectID object, int32_t oldPlayerIndex, int32_t newPlayerIndex)
{
    objectChangedTeam(TheGameLogic != nullptr ? TheGameLogic->findObjectByID(object) : nullptr, oldPlayerIndex,
                      newPlayerIndex);
}

// Goes through the object's modules and moves the countdown of each special power it finds from
// the old owner's table to the new owner's.
void ClientInGameUI::objectChangedTeam(const Object* object, int32_t oldPlayerIndex, int32_t newPlayerIndex)
{
    if (object == nullptr || oldPlayerIndex < 0 || newPlayerIndex < 0)
        return;
    for (BehaviorModule* module : object->getModules()) {
        SpecialPowerModuleInterface* power = module->getSpecialPower();
        // Modules that are not special powers, or have no template, are passed over, since only
        // the template gives the name and the science requirement.
        const SpecialPowerTemplate* thing = power != nullptr ? power->getSpecialPowerTemplate() : nullptr;
        if (thing == nullptr)
            continue;
        const AsciiString& name = thing->getName();
        if (findSuperweapon(oldPlayerIndex, name, object->getID()) != nullptr) {
            // Erasing has to come before adding. If both indices were the same player, adding
            // first would find the existing entry and do nothing, and the erase would then remove
            // the only one. The new entry starts with fresh state, the new owner's colour and a
            // new science test.
            eraseSuperweapon(oldPlayerIndex, name, object->getID());
            // An object without an entry under its old owner gets one here only in frame 0, and
            // only if it is finished and is not a command center. In later frames, a change of
            // team moves existing countdowns but starts none.
            addSuperweapon(newPlayerIndex, name, object->getID(), thing);
        } else if (currentFrame() == 0 && !object->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) &&
                   !object->hasKindOf(KindOfMaskType::bitOf("COMMANDCENTER"))) {
            addSuperweapon(newPlayerIndex, name, object->getID(), thing);
        }
    }
}

// Only the object id is known, so all players' tables are searched, and an object with several
// powers has every one of its entries changed. While the flag is set, drawSuperweapons skips the
// entry before its ready test, so a power that became ready meanwhile is announced once it is
// shown again.
void ClientInGameUI::setObjectSuperweaponHiddenByScript(ObjectID object, bool hidden)
{
    for (SuperweaponMap& map : m_superweapons)
        for (auto& [name, list] : map)
            for (SuperweaponInfoPtr& info : list)
                if (info->objectID == object)
                    info->hiddenByScript = hidden;
}

void ClientInGameUI::clearSuperweapons()
{
    for (SuperweaponMap& map : m_superweapons)
        map.clear();
}

// Works in two passes: the first measures the rows to find how far down they may reach, the second
// updates and draws them. The second pass also detects that a power has become ready, so the
// announcements depend on this method being called.
void ClientInGameUI::drawSuperweapons()
{
    const uint32_t frame = currentFrame();
    if (frame == 0)
        return;
    const int32_t displayWidth = TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->width()) : 0;
    const int32_t displayHeight = TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->height()) : 0;
    // This x is the seam between two columns: names end at it and times begin at it. With a width
    // of 800 and a position of 0.75, x is 600, and a name 120 wide is drawn from 480.
    const int32_t x = static_cast<int32_t>(static_cast<float>(displayWidth) * m_data.superweaponCountdownPosition.x);

    int32_t maxNameWidth = 0;
    int32_t maxLineHeight = 0;
    // Measures the strings as the previous pass left them, hidden entries included. A new entry's
    // strings are still empty here, so its real width counts from the next pass on.
    for (const SuperweaponMap& map : m_superweapons)
        for (const auto& [name, list] : map)
            for (const SuperweaponInfoPtr& info : list) {
                maxNameWidth = std::max(maxNameWidth, widthOf(info->nameString));
                maxLineHeight = std::max(maxLineHeight, heightOf(info->nameString));
            }

    const int32_t viewHeight = TheTacticalView != nullptr ? TheTacticalView->getHeight() : displayHeight;
    // Rows stop at 82 percent of the view height by default, 492 for a view of 600, which leaves
    // room for the control bar.
    int32_t limit = static_cast<int32_t>(static_cast<float>(viewHeight) * 0.82f);
    const GameWindow* bar = controlBarWindow("ControlBarParent");
    bool barReaches = false;
    if (bar != nullptr && !bar->isHidden()) {
        int32_t barX = 0;
        int32_t barY = 0;
        int32_t barWidth = 0;
        int32_t barHeight = 0;
        bar->getScreenPosition(&barX, &barY);
        bar->getSize(&barWidth, &barHeight);
        // Only the horizontal extent matters. With x at 600 and the widest name 120, the text
        // begins at 480, so a bar from 0 to 400 does not reach it, and one ending at 500 does. A
        // hidden or absent bar never reaches.
        barReaches = x - maxNameWidth < barX + barWidth;
    }
    // With no bar in the way, rows may go down to one line above the bottom of the display: for a
    // height of 600 and lines of 15, the limit rises from 492 to 585.
    if (!barReaches)
        limit = std::max(displayHeight - maxLineHeight, limit);

    int32_t y = static_cast<int32_t>(static_cast<float>(displayHeight) * m_data.superweaponCountdownPosition.y);
    bool overflowShown = false;
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    for (int32_t playerIndex = 0; playerIndex < MAX_PLAYER_COUNT; ++playerIndex) {
        for (auto& [name, list] : m_superweapons[static_cast<std::size_t>(playerIndex)]) {
            for (SuperweaponInfoPtr& entry : list) {
                SuperweaponInfo& info = *entry;
                if (info.hiddenByScript || info.hiddenByScience)
                    continue;
                // The entry that meets the limit shows "..." in place of its countdown. From here
                // on y no longer grows and overflowShown stays set, so the remaining entries of
                // all players pass only through the ready test below.
                if (y >= limit) {
                    const UnicodeString dots(u"...");
                    setText(info.nameString, info.nameText, dots);
                    setText(info.timeString, info.timeText, dots);
                    InGameUIFont font = m_data.superweaponCountdownNormalFont;
                    font.name = m_data.superweaponCountdownReadyFont.name;
                    for (DisplayString** string : {&info.nameString, &info.timeString}) {
                        freeDisplayString(*string);
                        *string = newDisplayString(font, dots);
                    }
                    if (info.timeString != nullptr)
                        info.timeString->draw(x, y, m_data.superweaponCountdownFlashColor, OpaqueBlack);
                    overflowShown = true;
                }
                // The object is looked up by id in each pass because it may have gone since the
                // entry was made. An object that is gone, under construction or without the module
                // takes up no row, but its entry stays in the table.
                const Object* object = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(info.objectID) : nullptr;
                SpecialPowerModuleInterface* module =
                    object != nullptr && !object->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION)
                        ? specialPowerModuleOf(*object, info.powerTemplate)
                        : nullptr;
                if (module == nullptr)
                    continue;
                const bool ready = module->isReady();
                const uint32_t readyFrame = module->getReadyFrame();
                // The comparison comes first because the frames are unsigned, and a ready frame in
                // the past would wrap to a huge number. At frame 1000 with a ready frame of 2830,
                // 1830 frames remain, giving 61 seconds, shown as 1:01.
                const uint32_t seconds = readyFrame < frame ? 0u : (readyFrame - frame) / 30u;

                // readyAnnounced limits the announcement to one per charge: it is set on the first
                // ready pass and cleared as soon as the power is recharging.
                if (ready && !info.readyAnnounced) {
                    if (frame != 0) {
                        // 0 stays for the local player's own object, 2 is for a team the local
                        // player regards as an enemy, and everything else, neutral teams included,
                        // counts as 1.
                        int32_t whose = 0;
                        if (object->getControllingPlayer() != local)
                            whose = local != nullptr && local->relationWithTeam(object->getTeam()) == ENEMIES ? 2 : 1;
                        const SuperweaponReadyMessage message =
                            readyMessageOf(info.powerTemplate->getSpecialPowerType(), whose);
                        if (message != SUPERWEAPONREADY_NONE)
                            announceSuperweaponReady(message);
                    }
                    info.readyAnnounced = true;
                } else if (!ready) {
                    info.readyAnnounced = false;
                }

                // This test stands after the ready test on purpose of order: hiding the whole
                // display by script stops the rows but not the announcements, unlike the flag of a
                // single entry.
                if (overflowShown || m_superweaponHiddenByScript)
                    continue;
                // The text is laid out again only when the shown second or the ready state
                // changes, or when forceUpdate asks for it after loading, not in every frame.
                if (seconds != info.lastSeconds || ready != info.wasReady || info.forceUpdate) {
                    // The font must be settled before lastSeconds is overwritten below, because a
                    // previous value of 0 is the sign that the entry may still carry the ready
                    // font. At other values, a recharging entry keeps the strings it has.
                    if (ready)
                        setSuperweaponFont(info, true);
                    else if (info.lastSeconds == 0)
                        setSuperweaponFont(info, false);
                    info.forceUpdate = false;
                    info.wasReady = ready;
                    info.lastSeconds = seconds;
                    setText(info.nameString, info.nameText,
                            UnicodeString().format(UnicodeString(u"%ls: "),
                                                   lookUpText(AsciiString(("GUI:" + std::string(name)).c_str()))));
                    setText(info.timeString, info.timeText,
                            UnicodeString().format(UnicodeString(u"%d:%2.2d"), static_cast<int32_t>(seconds / 60),
                                                   static_cast<int32_t>(seconds % 60)));
                }
                Color colour = info.playerColor;
                // All ready entries share one flash state, so they blink together: the first one
                // past the due frame flips it, and the others follow. With a duration of 15 and a
                // last flip at frame 300, the next comes at frame 315. A duration of 0 turns
                // blinking off.
                if (ready && m_data.superweaponCountdownFlashDuration != 0.0f) {
                    if (frame >=
                        static_cast<uint32_t>(m_data.superweaponCountdownFlashDuration) + m_superweaponFlashFrame) {
                        m_superweaponFlashOn = !m_superweaponFlashOn;
                        m_superweaponFlashFrame = frame;
                    }
                    if (!m_superweaponFlashOn)
                        colour = m_data.superweaponCountdownFlashColor;
                }
                if (info.nameString != nullptr)
                    info.nameString->draw(x - widthOf(info.nameString), y, colour, OpaqueBlack);
                if (info.timeString != nullptr)
                    info.timeString->draw(x, y, colour, OpaqueBlack);
                // Only a row that was drawn moves y down, so hidden or skipped entries leave no
                // gaps.
                y += heightOf(info.nameString);
                // With a shared timer, one row stands for all of this player's objects with the
                // power. The break leaves this list only, and the next power name goes on as
                // usual.
                if (info.powerTemplate->finalOverride()->definition().sharedSyncedTimer)
                    break;
            }
        }
    }
}

// ---- Named timers.

void ClientInGameUI::addNamedTimer(const AsciiString& name, const UnicodeString& text, bool countdown)
{
    // The string starts empty, and drawNamedTimers fills it once the script counter of the same
    // name can be read.
    NamedTimerInfoPtr timer(new NamedTimerInfo);
    timer->timerName = name;
    timer->timerText = text;
    timer->isCountdown = countdown;
    timer->color = m_data.namedTimerCountdownNormalColor;
    timer->displayString = newDisplayString(m_data.namedTimerCountdownNormalFont, UnicodeString());
    // A timer already stored under this name is replaced, and its destructor frees the old string.
    // Scripts and loading can therefore add the same name twice.
    m_namedTimers[name.str()] = std::move(timer);
}

void ClientInGameUI::removeNamedTimer(const AsciiString& name)
{
    m_namedTimers.erase(name.str());
}

void ClientInGameUI::clearNamedTimers()
{
    m_namedTimers.clear();
}

// False means there is no script engine or no such counter. The caller must then leave the value
// alone, as drawNamedTimers does by skipping the timer.
bool ClientInGameUI::scriptCounterValue(const AsciiString& name, int32_t& value) const
{
    return TheScriptEngine != nullptr && TheScriptEngine->getCounterValue(name, value);
}

void ClientInGameUI::drawGracePeriod()
{
    const uint32_t frame = currentFrame();
    const uint32_t end = TheGameLogic != nullptr ? TheGameLogic->getGraceEndFrame() : 0u;
    // Besides ending the display, this test keeps end - frame below from wrapping, as both are
    // unsigned. Without game logic, end is 0, so the timer is off.
    if (frame == 0 || frame >= end) {
        freeDisplayString(m_gracePeriodString);
        m_gracePeriodShown = false;
        m_gracePeriodText.clear();
        m_gracePeriodLastSeconds = -1;
        return;
    }
    // Fractions of a second are cut off: 2000 frames left make 66.67 seconds, shown as 1:06.
    const int32_t seconds = static_cast<int32_t>(static_cast<float>(end - frame) * SecondsPerFrame);
    if (!m_gracePeriodShown) {
        m_gracePeriodString = newDisplayString(m_data.namedTimerCountdownNormalFont, UnicodeString());
        m_gracePeriodShown = true;
        // No remaining time is negative, so -1 differs from any real value and forces the text to
        // be set in the new, empty string.
        m_gracePeriodLastSeconds = -1;
    }
    if (seconds != m_gracePeriodLastSeconds) {
        m_gracePeriodLastSeconds = seconds;
        setText(m_gracePeriodString, m_gracePeriodText,
                UnicodeString().format(UnicodeString(u"%ls %d:%02d"), lookUpText(AsciiString("ORV:GracePeriodTimer")),
                                       seconds / 60, seconds % 60));
    }
    const int32_t displayWidth = TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->width()) : 0;
    const int32_t displayHeight = TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->height()) : 0;
    int32_t x = static_cast<int32_t>(static_cast<float>(displayWidth) * m_data.namedTimerCountdownPosition.x);
    // In the right half of the screen, the position marks the text's right edge instead of its
    // left, so a longer text grows inward and not off the screen.
    if (m_data.namedTimerCountdownPosition.x >= 0.5f)
        x -= widthOf(m_gracePeriodString);
    // Sits one line height above the configured position, which is where drawNamedTimers puts its
    // first row.
    const int32_t y = static_cast<int32_t>(static_cast<float>(displayHeight) * m_data.namedTimerCountdownPosition.y) -
                      heightOf(m_gracePeriodString);
    if (m_gracePeriodString != nullptr)
        m_gracePeriodString->draw(x, y, m_data.namedTimerCountdownNormalColor, OpaqueBlack);
}

// Draws a row for each timer whose script counter exists, starting at the configured height and
// stacking upward. The counter holds the time, the timer only the label and the last value shown.
void ClientInGameUI::drawNamedTimers()
{
    // Kept signed because it is compared with and stored in m_namedTimerFlashFrame, which the save
    // block transfers as an int.
    const int32_t frame = static_cast<int32_t>(currentFrame());
    if (frame == 0 || !m_showNamedTimers)
        return;
    const int32_t displayWidth = TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->width()) : 0;
    const int32_t displayHeight = TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->height()) : 0;
    const bool right = m_data.namedTimerCountdownPosition.x >= 0.5f;
    const int32_t x = static_cast<int32_t>(static_cast<float>(displayWidth) * m_data.namedTimerCountdownPosition.x);
    int32_t y = static_cast<int32_t>(static_cast<float>(displayHeight) * m_data.namedTimerCountdownPosition.y);
    for (auto& [name, entry] : m_namedTimers) {
        NamedTimerInfo& timer = *entry;
        int32_t value = 0;
        // A timer whose counter does not exist shows nothing (scripts make timers for counters).
        if (!scriptCounterValue(timer.timerName, value))
            continue;
        // A counter that has run below zero is shown as 0 and so stays in the ready state.
        value = std::max(value, 0);
        const int32_t seconds = static_cast<int32_t>(static_cast<float>(value) * SecondsPerFrame);
        // A countdown reads its counter as frames, a plain timer shows the counter itself: a value
        // of 95 appears as 0:03 in the first case and as 95 in the second. Comparing the shown
        // value avoids a new layout in each frame.
        const int32_t shown = timer.isCountdown ? seconds : value;
        if (shown != timer.lastValue) {
            // A countdown takes the ready font as soon as less than one second is left, and any
            // timer leaving 0 gets a normal string again. Both branches need the old lastValue, so
            // they come before it is overwritten, and both leave an empty string that the setText
            // below fills.
            if (timer.isCountdown && seconds == 0) {
                freeDisplayString(timer.displayString);
                timer.displayString = newDisplayString(m_data.namedTimerCountdownReadyFont, UnicodeString());
            } else if (timer.lastValue == 0) {
                freeDisplayString(timer.displayString);
                timer.displayString = newDisplayString(m_data.namedTimerCountdownNormalFont, UnicodeString());
            }
            timer.lastValue = shown;
            // The format is chosen by the seconds so that they always have two digits: 65 seconds
            // use the one with the extra zero and give 1:05, 75 seconds give 1:15.
            if (timer.isCountdown)
                setText(timer.displayString, timer.shownText,
                        UnicodeString().format(UnicodeString(seconds % 60 >= 10 ? u"%ls %d:%d" : u"%ls %d:0%d"),
                                               timer.timerText, seconds / 60, seconds % 60));
            else
                setText(timer.displayString, timer.shownText,
                        UnicodeString().format(UnicodeString(u"%ls %d"), timer.timerText, value));
        }
        // Measured after the text update, so a right-aligned row is placed by its new width and
        // not by the previous one.
        const int32_t at = right ? x - widthOf(timer.displayString) : x;
        Color colour = timer.color;
        // Only finished countdowns blink. They share one flash state, separate from that of the
        // superweapons, so they change colour together.
        if (timer.isCountdown && seconds == 0 && m_data.namedTimerCountdownFlashDuration != 0.0f) {
            if (frame >= static_cast<int32_t>(m_data.namedTimerCountdownFlashDuration) + m_namedTimerFlashFrame) {
                m_namedTimerFlashOn = !m_namedTimerFlashOn;
                m_namedTimerFlashFrame = frame;
            }
            if (!m_namedTimerFlashOn)
                colour = m_data.namedTimerCountdownFlashColor;
        }
        if (timer.displayString != nullptr)
            timer.displayString->draw(at, y, colour, OpaqueBlack);
        y -= heightOf(timer.displayString);
    }
}

// Returns all countdowns to their starting state, freeing the strings through the entries'
// destructors. The flash frames go back to 0 because a value above the current frame number would
// hold back the next blink until the game had passed it.
void ClientInGameUI::resetTimers()
{
    clearSuperweapons();
    clearNamedTimers();
    m_superweaponHiddenByScript = false;
    m_superweaponFlashFrame = 0;
    m_superweaponFlashOn = true;
    m_namedTimerFlashFrame = 0;
    m_namedTimerFlashOn = true;
    m_showNamedTimers = true;
    freeDisplayString(m_gracePeriodString);
    m_gracePeriodShown = false;
    m_gracePeriodLastSeconds = -1;
}

// ---- The save block.
//
// Version 3: [from 2: named-timer flash frame (int), flash on (bool), shown (bool), count (int), per
// timer in name order: name (string), text (wide string), countdown (bool)]; superweapons hidden by
// script (bool); per superweapon entry (players 0 to 15, names in order, entries in order): player
// index (int), special power template name (string), power name (string), object id, last seconds
// (unsigned int), hidden by script, hidden by science, was ready, ready announced (bools); then -1.
// The checksum takes everything before the superweapon entries.
void ClientInGameUI::xfer(Xfer& xfer)
{
    // One method saves, loads and builds the checksum, so each field must be passed in the same
    // order in all modes. Changing the order or adding a field needs a new version number and a
    // test like the one below.
    XferVersion version = InGameUISaveVersion;
    xfer.xferVersion(version, InGameUISaveVersion);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    if (version >= 2) {
        xfer.xferInt(m_namedTimerFlashFrame);
        xfer.xferBool(m_namedTimerFlashOn);
        xfer.xferBool(m_showNamedTimers);
        int32_t count = static_cast<int32_t>(m_namedTimers.size());
        xfer.xferInt(count);
        // Loading adds to what is already there: a saved timer replaces one of the same name, and
        // timers with other names remain.
        if (loading) {
            // Each timer reads at least three bytes: a count past the block's end fails at its end.
            if (count < 0)
                throw XFER_STATUS_BAD_VALUE;
            for (int32_t i = 0; i < count; ++i) {
                AsciiString name;
                UnicodeString text;
                bool countdown = false;
                xfer.xferAsciiString(name);
                xfer.xferUnicodeString(text);
                xfer.xferBool(countdown);
                addNamedTimer(name, text, countdown);
            }
        } else {
            // The transfer calls take references they can write to, so they are given copies, and
            // the timers themselves are left untouched.
            for (auto& [key, timer] : m_namedTimers) {
                AsciiString name = timer->timerName;
                UnicodeString text = timer->timerText;
                bool countdown = timer->isCountdown;
                xfer.xferAsciiString(name);
                xfer.xferUnicodeString(text);
                xfer.xferBool(countdown);
            }
        }
    }
    xfer.xferBool(m_superweaponHiddenByScript);
    if (xfer.mode() == XFER_MODE_CRC)
        return;
    if (!loading) {
        for (int32_t playerIndex = 0; playerIndex < MAX_PLAYER_COUNT; ++playerIndex)
            for (auto& [name, list] : m_superweapons[static_cast<std::size_t>(playerIndex)])
                for (SuperweaponInfoPtr& info : list) {
                    int32_t index = playerIndex;
                    // Counts on every entry having a template. addSuperweapon refuses a null one,
                    // and loading fails on a template name it cannot find.
                    AsciiString templateName = info->powerTemplate->getName();
                    AsciiString powerName(name.c_str());
                    xfer.xferInt(index);
                    xfer.xferAsciiString(templateName);
                    xfer.xferAsciiString(powerName);
                    xfer.xferObjectID(info->objectID);
                    xfer.xferUnsignedInt(info->lastSeconds);
                    xfer.xferBool(info->hiddenByScript);
                    xfer.xferBool(info->hiddenByScience);
                    xfer.xferBool(info->wasReady);
                    xfer.xferBool(info->readyAnnounced);
                }
        // No entry count is written, so this -1, which is never a player index, is what ends the
        // reader's loop below.
        int32_t end = -1;
        xfer.xferInt(end);
        return;
    }
    for (;;) {
        int32_t index = -1;
        xfer.xferInt(index);
        if (index == -1)
            break;
        // Must come before any use of the tables, since newSuperweapon indexes them with this
        // value unchecked.
        if (!validPlayerIndex(index))
            throw XFER_STATUS_BAD_VALUE;
        AsciiString templateName;
        AsciiString powerName;
        ObjectID object = INVALID_ID;
        uint32_t lastSeconds = 0;
        bool hiddenByScript = false;
        bool hiddenByScience = false;
        bool wasReady = false;
        bool readyAnnounced = false;
        xfer.xferAsciiString(templateName);
        const SpecialPowerTemplate* power =
            TheSpecialPowerStore != nullptr ? TheSpecialPowerStore->findTemplate(templateName) : nullptr;
        // An unknown power cannot be skipped over: drawing and saving both use the entry's
        // template without testing it, so loading stops here.
        if (power == nullptr)
            throw XFER_STATUS_UNKNOWN_NAME;
        xfer.xferAsciiString(powerName);
        xfer.xferObjectID(object);
        xfer.xferUnsignedInt(lastSeconds);
        xfer.xferBool(hiddenByScript);
        xfer.xferBool(hiddenByScience);
        xfer.xferBool(wasReady);
        xfer.xferBool(readyAnnounced);
        // An entry made before loading is reused and overwritten, so the object does not get a
        // second row under the same name.
        SuperweaponInfo* info = findSuperweapon(index, powerName, object);
        if (info == nullptr)
            info = newSuperweapon(index, powerName, object, power, hiddenByScience);
        info->powerTemplate = power;
        info->lastSeconds = lastSeconds;
        info->hiddenByScript = hiddenByScript;
        // The saved flag is taken as it is, for new and reused entries alike, and the science test
        // of addSuperweapon is not repeated.
        info->hiddenByScience = hiddenByScience;
        info->wasReady = wasReady;
        // Restoring this keeps a power that was already announced before saving from being
        // announced again after loading.
        info->readyAnnounced = readyAnnounced;
        // The restored seconds and ready state may equal the current ones, in which case
        // drawSuperweapons would see no change and leave a new entry's strings empty. This flag
        // makes it set font and text once.
        info->forceUpdate = true;
    }
}

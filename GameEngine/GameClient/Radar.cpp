/*
 * Maintains what the radar shows: two lists of tracked objects, one for the local player and one
 * for everyone else, and a fixed ring of timed events. Starting a map sets the world size of one
 * radar cell, and the conversions between world, cell, window and screen positions all rest on it.
 * Tracking an object picks its colour as the local player should see it and files it by priority,
 * with an id map beside the lists for quick lookup. Reports of attacks and infiltration add an
 * event, then show a message and play a sound. Saving writes both lists and the whole ring, and
 * loading checks the values before the ring is replaced.
 */
#include "GameEngine/GameClient/Radar.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/Eva.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr XferVersion RADAR_VERSION = 1;
constexpr XferVersion LIST_VERSION = 1;
constexpr XferVersion OBJECT_VERSION = 1;
constexpr int32_t AVERAGE_GRID = 64; // points per side of the height averages
constexpr int32_t FRAMES_PER_SECOND = 30;

// A cell from a world coordinate and a scale: 0 for a zero or broken scale, else the whole part
// of the quotient limited to 0..127 (limited before the conversion, so huge values stay defined).
int32_t cellOf(float world, float scale)
{
    // Written as a negated comparison so that a NaN scale is caught too; the same form below
    // catches a NaN quotient.
    if (!(scale > 0.0f))
        return 0;
    const float cell = world / scale;
    if (!(cell > 0.0f))
        return 0;
    // With a scale of 20, a coordinate of 310 gives 15.5 and so cell 15, while 2560 gives 128 and
    // is held at 127.
    if (cell >= static_cast<float>(Radar::CELLS - 1))
        return Radar::CELLS - 1;
    return static_cast<int32_t>(cell);
}

RGBAColorInt rgbaOf(Color colour)
{
    // Splits a packed 0xAARRGGBB value: 0xFF204080 becomes red 32, green 64, blue 128 and alpha
    // 255.
    return RGBAColorInt{(colour >> 16) & 0xFFu, (colour >> 8) & 0xFFu, colour & 0xFFu, (colour >> 24) & 0xFFu};
}

// A float to int32 with the fraction cut, limited to the int32 range.
int32_t truncated(float value)
{
    // 2147483520 is the largest float below 2^31, so anything between the two limits converts
    // without overflow. The negated test also catches NaN, which becomes 0.
    if (!(value > -2147483520.0f))
        return value != value ? 0 : INT32_MIN;
    if (value >= 2147483520.0f)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

bool hasKind(const Object& object, const char* kind)
{
    return object.hasKindOf(KindOfMaskType::bitOf(kind));
}

Player* localPlayer()
{
    return ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
}

} // namespace

// ---- Sounds -----------------------------------------------------------------------------------

uint32_t ClientSoundSink::play(const AudioEventRTS& event)
{
    // Without an audio manager the handle is 0 and nothing is played.
    return TheAudio != nullptr ? static_cast<uint32_t>(TheAudio->addAudioEvent(event)) : 0u;
}

bool ClientSoundSink::isPlaying(uint32_t handle) const
{
    return TheAudio != nullptr && std::as_const(*TheAudio).isHandlePlaying(static_cast<AudioHandle>(handle));
}

const MiscAudio* ClientSoundSink::miscAudio() const
{
    return TheAudio != nullptr ? TheAudio->getMiscAudio() : nullptr;
}

// ---- RadarObject ------------------------------------------------------------------------------

Object* RadarObject::object() const
{
    // The entry stores an id and looks the object up on each call, so an object that is gone gives
    // null and not a stale pointer.
    return TheGameLogic != nullptr && m_objectId != INVALID_ID ? TheGameLogic->findObjectByID(m_objectId) : nullptr;
}

bool RadarObject::isHiddenFromRadar() const
{
    const Object* owner = object();
    const Drawable* drawable = owner != nullptr ? owner->getDrawable() : nullptr;
    // An object without a drawable, or one that no longer exists, counts as not hidden.
    if (drawable == nullptr)
        return false;
    return drawable->isHidden() || drawable->isHiddenByStealth() || drawable->stealthLook() == STEALTHLOOK_INVISIBLE;
}

// The priority is not written; xferObjectList takes it from the object again when loading.
void RadarObject::xfer(Xfer& xfer)
{
    XferVersion version = OBJECT_VERSION;
    xfer.xferVersion(version, OBJECT_VERSION);
    xfer.xferObjectID(m_objectId);
    xfer.xferColor(m_colour);
}

// ---- Radar: life ------------------------------------------------------------------------------

Radar::Radar()
{
    // The first radar made becomes the global one; a radar made while another is installed leaves
    // it in place.
    if (TheRadar == nullptr)
        TheRadar = this;
}

Radar::~Radar()
{
    freeObjects();
    clearSingleton(TheRadar, this);
}

uint32_t Radar::logicFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0u;
}

void Radar::clearEvents()
{
    // An empty ring writes to slot 0 next, and -1 says that there is no last event to jump to.
    m_events.fill(RadarEvent{});
    m_nextFreeEvent = 0;
    m_lastEvent = -1;
}

void Radar::freeObjects()
{
    for (RadarObject* head : {m_localObjects, m_otherObjects})
        while (head != nullptr) {
            // The link is read before the delete, since it lies inside the entry being freed.
            RadarObject* next = head->next();
            delete head;
            head = next;
        }
    m_localObjects = m_otherObjects = nullptr;
    // The map points at the entries just deleted without owning them, so it has to be emptied
    // together with the lists.
    m_byObject.clear();
}

void Radar::reset()
{
    freeObjects();
    clearEvents();
    m_forced = false;
}

void Radar::update()
{
    const uint32_t now = logicFrame();
    // An event is still active in its end frame and goes out in the one after: with dieFrame 220
    // it ends at 221. The slot keeps its position and kind, which recentEventNear and
    // lastEventPosition go on reading.
    for (RadarEvent& event : m_events)
        if (event.active && event.createFrame != 0 && event.dieFrame < now)
            event.active = false;
    // A pending frame of 0 means that no refresh is waiting.
    if (m_pendingRefreshFrame != 0 && now > m_pendingRefreshFrame + TERRAIN_REFRESH_DELAY)
        refreshTerrain(TheTerrainLogic);
}

void Radar::refreshTerrain(TerrainLogic* terrain)
{
    (void)terrain;
    // Clearing the request here stops update from refreshing again on each later frame.
    m_pendingRefreshFrame = 0;
}

void Radar::queueTerrainRefresh()
{
    // A second request before the delay has run out replaces the first and starts the delay anew,
    // so a burst of terrain changes ends in one refresh.
    m_pendingRefreshFrame = logicFrame();
}

void Radar::loadPostProcess()
{
    refreshTerrain(TheTerrainLogic);
}

void Radar::newMap(TerrainLogic* terrain)
{
    if (TheWindowManager != nullptr && TheNameKeyGenerator != nullptr)
        m_radarWindow =
            TheWindowManager->getWindowById(nullptr, TheNameKeyGenerator->nameToKey("ControlBar.wnd:LeftHUD"));
    // Objects and events of the previous map go before the scales change, because the events hold
    // cells computed with the old ones.
    reset();
    m_extent = Region3D{};
    if (terrain != nullptr)
        terrain->getExtent(m_extent);
    // The world size of one cell: a map 2560 units wide split into 128 cells gives 20. A map
    // without terrain keeps a zero extent, and cellOf then answers 0 for every position.
    m_xScale = (m_extent.hi.x - m_extent.lo.x) / static_cast<float>(CELLS);
    m_yScale = (m_extent.hi.y - m_extent.lo.y) / static_cast<float>(CELLS);
    double dry = 0.0, wet = 0.0;
    int32_t dryCount = 0, wetCount = 0;
    if (terrain != nullptr)
        for (int32_t j = 0; j < AVERAGE_GRID; ++j)
            for (int32_t i = 0; i < AVERAGE_GRID; ++i) {
                // The 64 sample points lie two cells apart, so they run from cell 0 to cell 126
                // along each side, 4096 samples in all.
                const float x = static_cast<float>(i) * 2.0f * m_xScale;
                const float y = static_cast<float>(j) * 2.0f * m_yScale;
                const float height = terrain->getGroundHeight(x, y);
                // Land and water are summed apart so that a deep sea does not pull down the
                // average height of the land.
                if (terrain->isUnderwater(x, y, nullptr, nullptr)) {
                    wet += height;
                    ++wetCount;
                } else {
                    dry += height;
                    ++dryCount;
                }
            }
    // A map that is all water or all land has no samples of the other sort; the test avoids a
    // division by zero and leaves that average at 0.
    m_averageDryHeight = dryCount > 0 ? static_cast<float>(dry / dryCount) : 0.0f;
    m_averageWetHeight = wetCount > 0 ? static_cast<float>(wet / wetCount) : 0.0f;
}

// ---- Objects ----------------------------------------------------------------------------------

void Radar::trackObject(const Object* object)
{
    if (object == nullptr || object->getID() == INVALID_ID)
        return;
    const int32_t priority = object->getRadarPriority();
    if (priority == RADAR_PRIORITY_INVALID || priority == RADAR_PRIORITY_NOT_ON_RADAR)
        return;
    // Tracking an object again replaces its entry, which is how a changed colour, owner or
    // priority reaches the radar. It also keeps the id map and the lists in step.
    untrackObject(object->getID()); // one entry per object

    Player* const local = localPlayer();
    Color colour = object->getIndicatorColor();
    const Player* apparent = nullptr;
    // The container is asked with the local player as viewer, so the answer can differ from one
    // player to another. When it names a player, that colour wins and the disguise is not looked
    // at.
    if (const ContainModuleInterface* contain = object->getContain())
        apparent = contain->getApparentControllingPlayer(local);
    if (apparent != nullptr) {
        colour = apparent->getPlayerColor();
    } else if (hasKind(*object, "DISGUISER") && object->getStealth() != nullptr &&
               object->getStealth()->isDisguised() && local != nullptr && local->isInPlay()) {
        const Player* owner = object->getControllingPlayer();
        const Player* disguise = ThePlayerList != nullptr
                                     ? ThePlayerList->getNthPlayer(object->getStealth()->getDisguisedPlayerIndex())
                                     : nullptr;
        // Allies of the owner keep seeing the true colour; to others the object takes the colour
        // of the player it is disguised as.
        if (owner != nullptr && owner->relationWithTeam(local->getDefaultTeam()) != ALLIES && disguise != nullptr)
            colour = disguise->getPlayerColor();
    }

    auto* entry = new RadarObject();
    entry->setObjectId(object->getID());
    entry->setColour(colour);
    entry->setPriority(priority);
    // The null test matters: without a local player, an object that has no controlling player
    // would otherwise compare equal and land in the local list.
    RadarObject*& head = object->getControllingPlayer() == local && local != nullptr ? m_localObjects : m_otherObjects;
    RadarObject* previous = nullptr;
    RadarObject* at = head;
    // Keeps the list in ascending priority. The strict comparison puts a new entry ahead of those
    // with the same priority: adding a 4 to 2, 4, 4 places it right after the 2.
    while (at != nullptr && at->priority() < priority) {
        previous = at;
        at = at->next();
    }
    entry->setNext(at);
    (previous != nullptr ? previous->m_next : head) = entry;
    m_byObject[object->getID()] = entry;
}

// The head is passed by reference so that removing the first entry moves the caller's list on. An
// entry that is not in this list changes nothing.
void Radar::unlink(RadarObject*& head, RadarObject* entry)
{
    RadarObject* previous = nullptr;
    for (RadarObject* at = head; at != nullptr; previous = at, at = at->next())
        if (at == entry) {
            (previous != nullptr ? previous->m_next : head) = at->next();
            return;
        }
}

void Radar::untrackObject(ObjectID id)
{
    const auto found = m_byObject.find(id);
    if (found == m_byObject.end())
        return;
    // Copied out before the erase, which invalidates the iterator.
    RadarObject* const entry = found->second;
    m_byObject.erase(found);
    // The entry does not record which list holds it, and the object's owner may have changed
    // since, so both lists are tried. The delete comes last because the search still follows the
    // entry's link.
    unlink(m_localObjects, entry);
    unlink(m_otherObjects, entry);
    delete entry;
}

void Radar::untrackObject(const Object* object)
{
    if (object != nullptr)
        untrackObject(object->getID());
}

// ---- Events -----------------------------------------------------------------------------------

void Radar::kindColours(int32_t kind, RGBAColorInt& colour1, RGBAColorInt& colour2)
{
    struct Row {
        RGBAColorInt first;
        RGBAColorInt second;
    };
    // One row per event kind in the order of the enumeration, indexed by kind minus 1. A new kind
    // needs its row at the matching place, and the range test below must cover it.
    static constexpr Row ROWS[] = {
        {{128, 128, 255, 255}, {128, 255, 255, 255}}, // building done
        {{128, 0, 64, 255}, {255, 185, 220, 255}},    // production done
        {{255, 0, 0, 255}, {255, 128, 128, 255}},     // attacked
        {{255, 255, 0, 255}, {255, 255, 128, 255}},   // notice
        {{255, 255, 0, 255}, {255, 255, 128, 255}},   // beacon
        {{0, 255, 255, 255}, {128, 255, 255, 255}},   // infiltrated
        {{255, 255, 255, 255}, {255, 255, 255, 255}}, // plan change
        {{0, 255, 0, 255}, {0, 128, 0, 255}},         // stealth found
        {{0, 255, 0, 255}, {0, 128, 0, 255}},         // stealth lost
        {{0, 0, 0, 0}, {0, 0, 0, 0}},                 // unit lost
    };
    if (kind >= RADAR_EVENT_BUILDING_DONE && kind <= RADAR_EVENT_UNIT_LOST) {
        colour1 = ROWS[kind - 1].first;
        colour2 = ROWS[kind - 1].second;
        return;
    }
    // Any kind outside the table is drawn in opaque white.
    colour1 = colour2 = RGBAColorInt{255, 255, 255, 255};
}

void Radar::addEvent(int32_t kind, const Coord3D* position, float seconds)
{
    RGBAColorInt colour1, colour2;
    kindColours(kind, colour1, colour2);
    addEventInColours(position, kind, seconds, colour1, colour2);
}

void Radar::addEventInColours(const Coord3D* position, int32_t kind, float seconds, const RGBAColorInt& colour1,
                              const RGBAColorInt& colour2)
{
    if (position == nullptr)
        return;
    // The ring has MAX_EVENTS slots and a new event overwrites whatever is in the next one, even
    // if that is still active.
    RadarEvent& event = m_events[static_cast<std::size_t>(m_nextFreeEvent)];
    event.kind = kind;
    event.active = true;
    event.createFrame = logicFrame();
    // The end frame in 64 bits, limited to the frame range; the fade frame stays before the end
    // frame, since the drawing divides by their difference.
    const double lifetime = std::isfinite(seconds) ? static_cast<double>(seconds) * FRAMES_PER_SECOND : 0.0;
    // Four seconds from frame 100 are 120 frames, so the event ends at 220. A time that is not
    // finite counts as 0 seconds. The lower limit of 1 leaves room for a fade frame of 0 before
    // the end, and the upper one is the largest uint32 value, so the cast below stays defined.
    const double end = std::clamp(static_cast<double>(event.createFrame) + std::trunc(lifetime), 1.0, 4294967295.0);
    event.dieFrame = static_cast<uint32_t>(end);
    event.fadeFrame = event.dieFrame > FADE_FRAMES ? event.dieFrame - FADE_FRAMES : 0u;
    event.colour1 = colour1;
    event.colour2 = colour2;
    event.worldPosition = *position;
    // The cell is computed once, at creation, with the current map's scales.
    event.cell = ICoord2D{cellOf(position->x, m_xScale), cellOf(position->y, m_yScale)};
    event.soundPlayed = false;
    // Beacons take a slot like other events but do not become the one that lastEventPosition
    // answers with.
    if (kind != RADAR_EVENT_BEACON)
        m_lastEvent = m_nextFreeEvent;
    m_nextFreeEvent = (m_nextFreeEvent + 1) % MAX_EVENTS;
}

void Radar::addEventInPlayerColour(const Player* player, const Coord3D* position, int32_t kind, float seconds)
{
    if (player == nullptr)
        return;
    const RGBAColorInt colour1 = rgbaOf(player->getPlayerColor());
    RGBAColorInt colour2 = colour1;
    // Takes three quarters off each part and leaves alpha alone: 200 loses 150 and becomes 50, and
    // 255 loses 191 and becomes 64. The second colour is thus a dark shade of the player's own.
    for (uint32_t* part : {&colour2.red, &colour2.green, &colour2.blue})
        *part -= static_cast<uint32_t>(static_cast<float>(*part) * 0.75f);
    addEventInColours(position, kind, seconds, colour1, colour2);
}

bool Radar::recentEventNear(int32_t kind, const Coord3D& position) const
{
    const uint32_t now = logicFrame();
    const float nearSquared = EVENT_NEAR_DISTANCE * EVENT_NEAR_DISTANCE;
    // The active flag is not consulted, so an event that has already gone out can still hold back
    // a new one of its kind.
    for (const RadarEvent& event : m_events) {
        if (event.kind != kind)
            continue;
        // Distance is measured on the ground plane, without height, and compared squared, which
        // saves the square root.
        const float dx = event.worldPosition.x - position.x;
        const float dy = event.worldPosition.y - position.y;
        // The frames are unsigned, so an event dated after the current frame would give a huge
        // difference; the last test rules such events out explicitly.
        if (dx * dx + dy * dy <= nearSquared && now - event.createFrame < EVENT_NEAR_FRAMES && event.createFrame <= now)
            return true;
    }
    return false;
}

bool Radar::tryEvent(int32_t kind, const Coord3D* position)
{
    // Accepts just the kinds that have a row in the colour table; addEvent itself takes other
    // kinds and draws them white.
    if (position == nullptr || kind < RADAR_EVENT_BUILDING_DONE || kind > RADAR_EVENT_UNIT_LOST)
        return false;
    // Events of another kind do not count here, so an attack and an infiltration at the same spot
    // both appear.
    if (recentEventNear(kind, *position))
        return false;
    addEvent(kind, position, DEFAULT_EVENT_SECONDS);
    return true;
}

void Radar::playSound(AudioEventRTS MiscAudio::*member) const
{
    ClientSoundSink audio;
    // A sink set on the radar takes precedence; otherwise the local one passes the call on to the
    // audio manager.
    ClientSoundSink& sounds = m_sounds != nullptr ? *m_sounds : audio;
    const MiscAudio* misc = sounds.miscAudio();
    if (misc == nullptr || (misc->*member).getEventName().isEmpty())
        return;
    // Works on a copy, because setting the player index on the shared entry would change it for
    // each later use.
    AudioEventRTS event(misc->*member);
    const Player* local = localPlayer();
    // An index of -1 stands for no local player.
    event.setPlayerIndex(local != nullptr ? local->getPlayerIndex() : -1);
    sounds.play(event);
}

void Radar::showMessage(const char* label) const
{
    if (TheInGameUI == nullptr)
        return;
    const UnicodeString text = TheGameText != nullptr ? TheGameText->lookUp(label) : UnicodeString();
    TheInGameUI->message(text, logicFrame());
}

void Radar::tryUnderAttackEvent(const Object* object)
{
    // An object the radar does not list is passed over here, whereas reportUnderAttack makes no
    // such test.
    if (object != nullptr && isTracked(object->getID()))
        reportUnderAttack(object);
}

void Radar::reportUnderAttack(const Object* object)
{
    // Returning before the message and the sound as well keeps a long fight in one place from
    // repeating them at every hit.
    if (object == nullptr || recentEventNear(RADAR_EVENT_ATTACKED, *object->getPosition()))
        return;
    addEvent(RADAR_EVENT_ATTACKED, object->getPosition(), DEFAULT_EVENT_SECONDS);
    // The command bar's attack warning flashes here once the bar has one.

    // The structure sound serves every case but the harvester's.
    AudioEventRTS MiscAudio::*const structureSound = &MiscAudio::radarNotifyStructureUnderAttackSound;
    // The harvester test is nested here, so a harvester that is neither infantry nor vehicle gets
    // one of the later messages.
    if (hasKind(*object, "INFANTRY") || hasKind(*object, "VEHICLE")) {
        if (hasKind(*object, "HARVESTER")) {
            showMessage("RADAR:HarvesterUnderAttack");
            playSound(&MiscAudio::radarNotifyHarvesterUnderAttackSound);
        } else {
            showMessage("RADAR:UnitUnderAttack");
            playSound(structureSound);
        }
    } else if (hasKind(*object, "STRUCTURE") && hasKind(*object, "MP_COUNT_FOR_VICTORY")) {
        const Player* local = localPlayer();
        const Player* owner = object->getControllingPlayer();
        // The spoken warning is for the local player's own base or an ally's. The text message and
        // the sound below follow in either case, also when there is no Eva or no local player.
        if (TheEva != nullptr && local != nullptr) {
            if (owner == local)
                TheEva->setShouldPlay(EVA_BASE_UNDER_ATTACK);
            else if (local->relationWithTeam(object->getTeam()) == ALLIES)
                TheEva->setShouldPlay(EVA_ALLY_UNDER_ATTACK);
        }
        showMessage("RADAR:StructureUnderAttack");
        playSound(structureSound);
    } else {
        showMessage("RADAR:UnderAttack");
        playSound(structureSound);
    }
}

void Radar::reportInfiltration(const Object* object)
{
    const Player* local = localPlayer();
    // Reports just for the player whose object was infiltrated. Unlike the attack report it does
    // not look for a recent event nearby, so each infiltration is announced.
    if (object == nullptr || local == nullptr || object->getControllingPlayer() != local)
        return;
    addEvent(RADAR_EVENT_INFILTRATED, object->getPosition(), DEFAULT_EVENT_SECONDS);
    showMessage("RADAR:Infiltration");
    playSound(&MiscAudio::radarNotifyInfiltrationSound);
}

bool Radar::lastEventPosition(Coord3D* position) const
{
    // A last event of -1 means none yet. The position is given even when the event has gone out,
    // so a jump to it still works.
    if (position == nullptr || m_lastEvent < 0 || m_lastEvent >= MAX_EVENTS)
        return false;
    *position = m_events[static_cast<std::size_t>(m_lastEvent)].worldPosition;
    return true;
}

// ---- Conversions ------------------------------------------------------------------------------

bool Radar::worldToRadar(const Coord3D* world, ICoord2D* cell) const
{
    // Positions beyond the map are accepted and end up in a border cell, so a true result does not
    // mean that the point lies on the map.
    if (world == nullptr || cell == nullptr)
        return false;
    *cell = ICoord2D{cellOf(world->x, m_xScale), cellOf(world->y, m_yScale)};
    return true;
}

bool Radar::radarToWorld2D(const ICoord2D* cell, Coord3D* world) const
{
    if (cell == nullptr || world == nullptr)
        return false;
    // Answers the corner of the cell with the lowest coordinates, not its centre. With a scale of
    // 20, world x 110 is cell 5, and cell 5 leads back to 100.
    world->x = static_cast<float>(std::clamp(cell->x, 0, CELLS - 1)) * m_xScale;
    world->y = static_cast<float>(std::clamp(cell->y, 0, CELLS - 1)) * m_yScale;
    world->z = 0.0f;
    return true;
}

bool Radar::radarToWorld(const ICoord2D* cell, Coord3D* world) const
{
    if (!radarToWorld2D(cell, world))
        return false;
    // The ground height is taken at the converted point; without terrain it is 0.
    world->z = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(world->x, world->y) : 0.0f;
    return true;
}

void Radar::fitImage(int32_t width, int32_t height, ICoord2D& upperLeft, ICoord2D& lowerRight) const
{
    const float mapWidth = m_extent.hi.x - m_extent.lo.x;
    const float mapHeight = m_extent.hi.y - m_extent.lo.y;
    // Both corners are set before the test, so the caller gets an empty image and not leftover
    // values when there is nothing to fit.
    upperLeft = lowerRight = ICoord2D{0, 0};
    if (width <= 0 || height <= 0 || !(mapWidth > 0.0f) || !(mapHeight > 0.0f))
        return; // nothing to fit: an empty image
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // World units per pixel along each axis. The larger ratio decides the size of the image, so
    // the whole map fits and keeps its proportions.
    const float rx = mapWidth / w;
    const float ry = mapHeight / h;
    if (rx >= ry) {
        // A 2000 by 1000 map in a 200 by 200 window has ratios 10 and 5. The image is 100 pixels
        // high, top is 50, and the corners are (0, 50) and (200, 150).
        const int32_t top = truncated((h - mapHeight / rx) * 0.5f);
        upperLeft = ICoord2D{0, top};
        lowerRight = ICoord2D{truncated(mapWidth / rx), height - top};
    } else {
        // The same with the axes swapped: a 1000 by 2000 map in that window gets 50 empty pixels
        // on either side, from (50, 0) to (150, 200).
        const int32_t left = truncated((w - mapWidth / ry) * 0.5f);
        upperLeft = ICoord2D{left, 0};
        lowerRight = ICoord2D{width - left, truncated(mapHeight / ry)};
    }
}

void Radar::fitImageInWindow(const ICoord2D* position, const ICoord2D* size, ICoord2D* upperLeft,
                             ICoord2D* lowerRight) const
{
    if (position == nullptr || size == nullptr || upperLeft == nullptr || lowerRight == nullptr)
        return;
    // The fit is computed as if the window stood at the origin; moving both corners by the same
    // offset afterwards keeps the image's size.
    fitImage(size->x, size->y, *upperLeft, *lowerRight);
    upperLeft->x += position->x;
    upperLeft->y += position->y;
    lowerRight->x += position->x;
    lowerRight->y += position->y;
}

bool Radar::windowPointToRadar(const ICoord2D* point, ICoord2D* cell) const
{
    if (point == nullptr || cell == nullptr || m_radarWindow == nullptr)
        return false;
    // The point is relative to the window's upper left corner, so the window's size is enough here
    // and its place on the screen is not needed.
    int32_t width = 0, height = 0;
    m_radarWindow->getSize(&width, &height);
    ICoord2D upperLeft, lowerRight;
    fitImage(width, height, upperLeft, lowerRight);
    if (point->x <= upperLeft.x || point->x >= lowerRight.x || point->y <= upperLeft.y || point->y >= lowerRight.y)
        return false; // outside the image, its edges included (an empty image has no inside)
    const float fw = static_cast<float>(lowerRight.x - upperLeft.x);
    const float fh = static_cast<float>(lowerRight.y - upperLeft.y);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float x = static_cast<float>(point->x);
    const float y = static_cast<float>(point->y);
    const float cells = static_cast<float>(CELLS);
    int32_t cellX, cellY;
    // A narrow image is stretched across the window's width before scaling to cells. With the
    // image from (50, 0) to (150, 200), point (75, 50) gives x 25 / 100 * 200 = 50, cell 32.
    // Window y grows downwards and cell y upwards, so y becomes 200 - 50 = 150, cell 96.
    if (fw < fh) {
        cellX = truncated(static_cast<float>(truncated((x - static_cast<float>(upperLeft.x)) / fw * w)) * cells / w);
        cellY = truncated((h - y) * cells / h);
    } else {
        // A wide image is stretched vertically instead. With the image from (0, 50) to (200, 150),
        // point (100, 75) gives cell x 64; y becomes 25 / 100 * 200 = 50, is turned over to 150
        // and gives cell 96.
        cellX = truncated((x - static_cast<float>(upperLeft.x)) * cells / fw);
        cellY =
            truncated((h - static_cast<float>(truncated((y - static_cast<float>(upperLeft.y)) / fh * h))) * cells / h);
    }
    *cell = ICoord2D{std::clamp(cellX, 0, CELLS - 1), std::clamp(cellY, 0, CELLS - 1)};
    return true;
}

bool Radar::screenToWorld(const ICoord2D* screen, Coord3D* world) const
{
    if (screen == nullptr || world == nullptr || m_radarWindow == nullptr)
        return false;
    int32_t x = 0, y = 0;
    m_radarWindow->getScreenPosition(&x, &y);
    // Screen coordinates become relative to the window, which is what windowPointToRadar expects.
    const ICoord2D point{screen->x - x, screen->y - y};
    ICoord2D cell;
    // The second call runs only if the point lies inside the image, so the world position stays
    // untouched on a miss.
    return windowPointToRadar(&point, &cell) && radarToWorld(&cell, world);
}

// ---- Saving -----------------------------------------------------------------------------------

void Radar::xferObjectList(Xfer& xfer, RadarObject*& head)
{
    XferVersion version = LIST_VERSION;
    xfer.xferVersion(version, LIST_VERSION);
    // Counted in every mode; a load then overwrites it with the number of entries in the save.
    uint16_t count = 0;
    for (const RadarObject* at = head; at != nullptr; at = at->next())
        ++count;
    xfer.xferUnsignedShort(count);
    if (xfer.mode() != XFER_MODE_LOAD) {
        for (RadarObject* at = head; at != nullptr; at = at->next())
            xfer.xferSnapshot(at);
        return;
    }
    // Entries already listed may only be those of destroyed objects.
    RadarObject* tail = nullptr;
    for (RadarObject* at = head; at != nullptr; at = at->next()) {
        // A live object that is already listed would end up with two entries, so the load is
        // refused. Entries of destroyed objects may stay, and the loaded ones are appended after
        // them.
        const Object* object = at->object();
        if (object != nullptr && !object->testStatus(OBJECT_STATUS_DESTROYED))
            throw XFER_STATUS_BAD_VALUE;
        tail = at;
    }
    for (uint16_t i = 0; i < count; ++i) {
        auto* entry = new RadarObject();
        // The entry belongs to no list yet, so a failed read has to free it here before the error
        // goes on.
        try {
            xfer.xferSnapshot(entry);
        } catch (...) {
            delete entry;
            throw;
        }
        const Object* object = entry->object();
        // The ids are resolved at once, so the game objects must exist before the radar is loaded.
        if (object == nullptr || m_byObject.count(entry->objectId()) != 0) {
            delete entry;
            throw XFER_STATUS_BAD_VALUE; // no such object, or listed twice
        }
        // Read from the object, since the save holds just the id and colour. The entries stay in
        // saved order and are not sorted again.
        entry->setPriority(object->getRadarPriority());
        (tail != nullptr ? tail->m_next : head) = entry;
        tail = entry;
        m_byObject[entry->objectId()] = entry;
    }
}

void Radar::xfer(Xfer& xfer)
{
    XferVersion version = RADAR_VERSION;
    xfer.xferVersion(version, RADAR_VERSION);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    // Loaded flags go into locals and are stored at the end, once the rest of the block has passed
    // its checks.
    bool hidden = m_hidden;
    bool forced = m_forced;
    xfer.xferBool(hidden);
    xfer.xferBool(forced);
    xferObjectList(xfer, m_localObjects);
    xferObjectList(xfer, m_otherObjects);
    uint16_t count = MAX_EVENTS;
    xfer.xferUnsignedShort(count);
    // The ring has a fixed size and its slots are addressed by index, so a save with another
    // number of events cannot be taken over.
    if (count != MAX_EVENTS)
        throw XFER_STATUS_BAD_VALUE;
    // A load fills a copy: the radar keeps its events until the whole ring was read and checked.
    std::array<RadarEvent, MAX_EVENTS> events = m_events;
    for (RadarEvent& event : events) {
        xfer.xferUser(&event.kind, sizeof(event.kind));
        xfer.xferBool(event.active);
        xfer.xferUnsignedInt(event.createFrame);
        xfer.xferUnsignedInt(event.dieFrame);
        xfer.xferUnsignedInt(event.fadeFrame);
        for (RGBAColorInt* colour : {&event.colour1, &event.colour2}) {
            xfer.xferUnsignedInt(colour->red);
            xfer.xferUnsignedInt(colour->green);
            xfer.xferUnsignedInt(colour->blue);
            xfer.xferUnsignedInt(colour->alpha);
        }
        xfer.xferReal(event.worldPosition.x);
        xfer.xferReal(event.worldPosition.y);
        xfer.xferReal(event.worldPosition.z);
        xfer.xferInt(event.cell.x);
        xfer.xferInt(event.cell.y);
        xfer.xferBool(event.soundPlayed);
        // Cells index the drawing's grid; the drawing divides by the end frame minus the fade frame.
        if (loading && (event.cell.x < 0 || event.cell.x >= CELLS || event.cell.y < 0 || event.cell.y >= CELLS ||
                        (event.active && event.fadeFrame >= event.dieFrame)))
            throw XFER_STATUS_BAD_VALUE;
    }
    int32_t nextSlot = m_nextFreeEvent;
    int32_t lastEvent = m_lastEvent;
    xfer.xferInt(nextSlot);
    xfer.xferInt(lastEvent);
    // Saving and other modes end here; what follows concerns values that were read.
    if (!loading)
        return;
    // The next slot indexes the ring directly and must be a real slot, while the last event may
    // also be -1 for none.
    if (nextSlot < 0 || nextSlot >= MAX_EVENTS || lastEvent < -1 || lastEvent >= MAX_EVENTS)
        throw XFER_STATUS_BAD_VALUE;
    // Nothing from here on can throw, so flags, ring and cursors change together or not at all.
    m_hidden = hidden;
    m_forced = forced;
    m_events = events;
    m_nextFreeEvent = nextSlot;
    m_lastEvent = lastEvent;
}

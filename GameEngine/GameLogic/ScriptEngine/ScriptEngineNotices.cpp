// The script engine's event notices: finished movies, speech and sound clocks, special powers and
// upgrades per player, sciences gained, shell events of the frame and scripted topple directions.
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"

#include "GameEngine/Common/Audio/MediaLengthLookup.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameLogic/Object/Object.h"

#include <algorithm>

namespace {

// Milliseconds of one logic frame.
constexpr float MS_PER_FRAME = 33.333332f;

// Each per-player list access in these methods passes this test first, since a negative index cast
// to std::size_t would become a huge offset.
bool validPlayer(int32_t index)
{
    return index >= 0 && index < GameScriptEngine::MAX_PLAYERS;
}

} // namespace

void GameScriptEngine::recordCompletedMovie(const AsciiString& name)
{
    m_finishedMovies.push_back(name);
}

// Notices for an index outside the player range are dropped silently. Duplicates are kept: a power
// recorded twice needs two removing queries before queryNotice stops finding it.
void GameScriptEngine::recordNotice(NoticeLists& lists, int32_t playerIndex, const AsciiString& name, ObjectID object)
{
    if (validPlayer(playerIndex))
        lists[static_cast<std::size_t>(playerIndex)].push_back({name, static_cast<uint32_t>(object)});
}

void GameScriptEngine::recordSpecialPowerStarted(int32_t playerIndex, const AsciiString& name, ObjectID object)
{
    recordNotice(m_startedPowers, playerIndex, name, object);
}

void GameScriptEngine::recordSpecialPowerMidway(int32_t playerIndex, const AsciiString& name, ObjectID object)
{
    recordNotice(m_midwayPowers, playerIndex, name, object);
}

void GameScriptEngine::recordSpecialPowerFinished(int32_t playerIndex, const AsciiString& name, ObjectID object)
{
    recordNotice(m_finishedPowers, playerIndex, name, object);
}

// Shares the list behind hasSpecialPowerFinished, with the creator's id stored as the notice's
// object. A null template records nothing.
void GameScriptEngine::recordCompletedSpecialPower(int32_t playerIndex, const SpecialPowerTemplate* power,
                                                   ObjectID creator)
{
    if (power != nullptr)
        recordSpecialPowerFinished(playerIndex, power->getName(), creator);
}

void GameScriptEngine::recordUpgradeBuilt(int32_t playerIndex, const AsciiString& name, ObjectID object)
{
    recordNotice(m_builtUpgrades, playerIndex, name, object);
}

void GameScriptEngine::recordScienceGained(int32_t playerIndex, ScienceType science)
{
    if (validPlayer(playerIndex))
        m_gainedSciences[static_cast<std::size_t>(playerIndex)].push_back(science);
}

void GameScriptEngine::recordShellEvent(const AsciiString& name)
{
    m_shellEventsThisFrame.push_back(name);
}

// With remove set, one call takes out one matching entry, so a movie recorded twice answers true
// twice. Without it the entry stays and keeps answering true.
bool GameScriptEngine::consumeCompletedMovie(const AsciiString& name, bool remove)
{
    const auto found = std::find(m_finishedMovies.begin(), m_finishedMovies.end(), name);
    if (found == m_finishedMovies.end())
        return false;
    if (remove)
        m_finishedMovies.erase(found);
    return true;
}

// Nothing starts a clock in advance: the first query for a name creates it, and the length is
// counted from that query's frame. Later queries compare against the stored end frame.
bool GameScriptEngine::hasClipFinished(std::vector<NameAndValue>& clocks, const AsciiString& name, bool remove)
{
    auto found =
        std::find_if(clocks.begin(), clocks.end(), [&](const NameAndValue& clock) { return clock.name == name; });
    const uint32_t frame = currentFrame();
    if (found == clocks.end()) {
        const uint32_t lengthMs = TheMediaLengthLookup != nullptr ? TheMediaLengthLookup->soundLengthMs(name) : 0;
        // The cast drops the fraction: 1000 ms gives 30 frames, so a clock first queried at frame
        // 200 is finished from frame 230 on, while 50 ms gives 1 frame. A missing lookup or a
        // length of 0 ends the clock on the current frame, so this same call already reports it
        // finished.
        const auto frames = static_cast<uint32_t>(static_cast<float>(lengthMs) / MS_PER_FRAME);
        clocks.push_back({name, frame + frames});
        // push_back may move the storage and invalidates the old end iterator, so the new entry is
        // looked up again before use.
        found = std::prev(clocks.end());
    }
    if (frame < found->value)
        return false;
    // Once the finished clock is erased, the next query for the name starts a fresh one. A clock
    // left in place keeps answering true.
    if (remove)
        clocks.erase(found);
    return true;
}

// Speech and sound keep separate lists, so one name used for both runs two independent clocks.
bool GameScriptEngine::hasSpeechFinished(const AsciiString& name, bool remove)
{
    return hasClipFinished(m_speechClocks, name, remove);
}

bool GameScriptEngine::hasSoundFinished(const AsciiString& name, bool remove)
{
    return hasClipFinished(m_soundClocks, name, remove);
}

bool GameScriptEngine::queryNotice(NoticeLists& lists, int32_t playerIndex, const AsciiString& name, bool remove,
                                   ObjectID object)
{
    if (!validPlayer(playerIndex))
        return false;
    auto& list = lists[static_cast<std::size_t>(playerIndex)];
    const auto found = std::find_if(list.begin(), list.end(), [&](const NameAndValue& notice) {
        // INVALID_ID as the argument matches a notice from any object; another id must equal the
        // stored one. The oldest match is taken, and only that one is removed.
        return notice.name == name && (object == INVALID_ID || notice.value == static_cast<uint32_t>(object));
    });
    if (found == list.end())
        return false;
    if (remove)
        list.erase(found);
    return true;
}

bool GameScriptEngine::hasSpecialPowerStarted(int32_t playerIndex, const AsciiString& name, bool remove,
                                              ObjectID object)
{
    return queryNotice(m_startedPowers, playerIndex, name, remove, object);
}

bool GameScriptEngine::hasSpecialPowerMidway(int32_t playerIndex, const AsciiString& name, bool remove, ObjectID object)
{
    return queryNotice(m_midwayPowers, playerIndex, name, remove, object);
}

bool GameScriptEngine::hasSpecialPowerFinished(int32_t playerIndex, const AsciiString& name, bool remove,
                                               ObjectID object)
{
    return queryNotice(m_finishedPowers, playerIndex, name, remove, object);
}

bool GameScriptEngine::hasUpgradeBeenBuilt(int32_t playerIndex, const AsciiString& name, bool remove, ObjectID object)
{
    return queryNotice(m_builtUpgrades, playerIndex, name, remove, object);
}

bool GameScriptEngine::hasScienceBeenGained(int32_t playerIndex, ScienceType science, bool remove)
{
    if (!validPlayer(playerIndex))
        return false;
    ScienceVec& sciences = m_gainedSciences[static_cast<std::size_t>(playerIndex)];
    const auto found = std::find(sciences.begin(), sciences.end(), science);
    if (found == sciences.end())
        return false;
    if (remove)
        sciences.erase(found);
    return true;
}

// Keeps at most one entry per name: a direction adds or overwrites it, null removes it, and null
// for an unknown name does nothing. Empty names are refused, matching toppleDirectionFor, which
// skips unnamed objects.
void GameScriptEngine::setToppleDirectionFor(const AsciiString& name, const Coord3D* direction)
{
    if (name.isEmpty())
        return;
    const auto found = std::find_if(m_toppleDirections.begin(), m_toppleDirections.end(),
                                    [&](const NameAndPosition& entry) { return entry.name == name; });
    if (found == m_toppleDirections.end()) {
        if (direction != nullptr)
            m_toppleDirections.push_back({name, *direction});
        return;
    }
    if (direction != nullptr)
        found->position = *direction;
    else
        m_toppleDirections.erase(found);
}

// Leaves the output untouched when the object has no name or no entry, so the caller's value
// serves as the default; toppleDirectionFor2D relies on this.
void GameScriptEngine::toppleDirectionFor(const Object& object, Coord3D* out) const
{
    if (out == nullptr || object.getName().isEmpty())
        return;
    for (const NameAndPosition& entry : m_toppleDirections) {
        if (entry.name != object.getName())
            continue;
        const Coord3D& d = entry.position;
        const float length = GameMath::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        *out = d;
        // Scales to unit length: (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0). A zero vector
        // is passed on as it is, which avoids dividing by zero.
        if (length != 0.0f)
            *out = Coord3D{d.x / length, d.y / length, d.z / length};
        return;
    }
}

void GameScriptEngine::toppleDirectionFor2D(const Object& object, Coord2D* inOut) const
{
    if (inOut == nullptr)
        return;
    // Seeded with the caller's values so that they come back unchanged when no direction is set.
    Coord3D direction{inOut->x, inOut->y, 0.0f};
    toppleDirectionFor(object, &direction);
    // The height is dropped after the scaling in three dimensions, so the result can be shorter
    // than 1: a stored (0, 3, 4) gives (0, 0.6).
    inOut->x = direction.x;
    inOut->y = direction.y;
}

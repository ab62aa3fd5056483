/*
 * Queues raised announcer messages and plays one voice line at a time, using definitions read from
 * the EvaEvent blocks. The constructor has to install the block reader before init loads the file,
 * because readEvaEvent is what fills the definition list. From then on setShouldPlay only sets a
 * flag; update turns flags into queued entries and calls playNext, which drops finished entries
 * and starts the next sound.
 */
#include "GameEngine/GameClient/Eva.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameClient/Radar.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <algorithm>
#include <strings.h>

namespace {

// Older block names and the messages they define now.
struct OlderName {
    const char* older;
    const char* newer;
    bool launched; // the definition is copied to the weapon's ally and enemy messages
};
constexpr OlderName OLDER_NAMES[] = {
    {"SuperweaponDetected_ParticleCannon", "SuperweaponDetected_Enemy_ParticleCannon", false},
    {"SuperweaponDetected_Nuke", "SuperweaponDetected_Enemy_Nuke", false},
    {"SuperweaponDetected_ScudStorm", "SuperweaponDetected_Enemy_ScudStorm", false},
    {"SuperweaponLaunched_ParticleCannon", "SuperweaponLaunched_Own_ParticleCannon", true},
    {"SuperweaponLaunched_Nuke", "SuperweaponLaunched_Own_Nuke", true},
    {"SuperweaponLaunched_ScudStorm", "SuperweaponLaunched_Own_ScudStorm", true},
};

// Like the parsers below, this writes through instance and ignores the store pointer, so the table
// offsets are 0.
void parsePriority(INI& ini, void* instance, void*, const void*)
{
    static_cast<EvaCheckInfo*>(instance)->priority = INI::scanUnsignedToken(ini.nextToken());
}

void parseBetweenChecks(INI& ini, void* instance, void*, const void*)
{
    static_cast<EvaCheckInfo*>(instance)->framesBetweenChecks =
        INI::millisecondsToFrames(INI::scanUnsignedToken(ini.nextToken()));
}

void parseExpiration(INI& ini, void* instance, void*, const void*)
{
    static_cast<EvaCheckInfo*>(instance)->framesToExpire =
        INI::millisecondsToFrames(INI::scanUnsignedToken(ini.nextToken()));
}

void parseSide(INI& ini, void* instance, void*, const void*)
{
    static_cast<EvaSideSounds*>(instance)->side = AsciiString(ini.nextToken());
}

void parseSounds(INI& ini, void* instance, void*, const void*)
{
    auto& sounds = static_cast<EvaSideSounds*>(instance)->sounds;
    // Each line adds to the sounds already read for the side; "A, B" gives two entries, since
    // commas and spaces both separate.
    while (const char* token = ini.nextTokenOrNull(" \t,="))
        sounds.emplace_back(token);
}

void parseSideSounds(INI& ini, void* instance, void*, const void*)
{
    static const FieldParse table[] = {
        {"Side", parseSide, nullptr, 0},
        {"Sounds", parseSounds, nullptr, 0},
        {nullptr, nullptr, nullptr, 0},
    };
    EvaSideSounds entry;
    ini.parseFields(&entry, table);
    static_cast<EvaCheckInfo*>(instance)->sideSounds.push_back(std::move(entry));
}

// Without game logic the frame is 0, which is below FIRST_FRAME, so update then returns early.
uint32_t logicFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0u;
}

} // namespace

const FieldParse* EvaCheckInfo::getFieldParse()
{
    static const FieldParse table[] = {
        {"Priority", parsePriority, nullptr, 0},
        {"TimeBetweenChecksMS", parseBetweenChecks, nullptr, 0},
        {"ExpirationTimeMS", parseExpiration, nullptr, 0},
        {"SideSounds", parseSideSounds, nullptr, 0},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

Eva::Eva(DefinitionLoader* definitions) : m_loader(definitions)
{
    installDefinitionStore(TheEva, this, "EvaEvent", &Eva::readEvaEvent);
}

Eva::~Eva()
{
    removeDefinitionStore(TheEva, this, "EvaEvent");
}

// Runs once per announcer: on a second load each block would find its message already defined and
// throw.
void Eva::init()
{
    if (m_loader == nullptr || !m_loader->fileExists(DEFINITION_FILE))
        return;
    m_loader->loadFile(DEFINITION_FILE, DefinitionLoadMode::Overwrite, nullptr);
    logFormat(LogCategory::Client, LogLevel::Info, "announcer: %d messages read from Eva.ini",
              static_cast<int>(m_definitions.size()));
}

EvaCheckInfo* Eva::definitionFor(int32_t message, bool create)
{
    for (const std::unique_ptr<EvaCheckInfo>& info : m_definitions)
        if (info->message == message)
            return info.get();
    if (!create)
        return nullptr;
    // Each definition has its own allocation, so the addresses held by queued entries stay valid
    // when the vector grows.
    m_definitions.push_back(std::unique_ptr<EvaCheckInfo>(new EvaCheckInfo()));
    m_definitions.back()->message = message;
    return m_definitions.back().get();
}

void Eva::readEvaEvent(INI& ini, void* store)
{
    Eva& eva = *static_cast<Eva*>(store);
    const char* name = ini.nextToken();
    const OlderName* older = nullptr;
    for (const OlderName& row : OLDER_NAMES)
        if (strcasecmp(row.older, name) == 0)
            older = &row;
    const int32_t message = evaMessageFromName(older != nullptr ? older->newer : name);
    // A second block for a message is rejected: its lines would reach the top level of the file.
    if (eva.definitionFor(message, false) != nullptr)
        throw ERROR_BAD_INI;
    EvaCheckInfo* info = eva.definitionFor(message, true);
    ini.parseFields(info, EvaCheckInfo::getFieldParse());
    if (older == nullptr || !older->launched)
        return;
    // "..._Own_<weapon>" also defines "..._Ally_<weapon>" and "..._Enemy_<weapon>".
    const std::string newer = older->newer;
    // In "SuperweaponLaunched_Own_Nuke" the mark is found at index 19, and 19 + 5 = 24 leaves
    // "Nuke"; the loop then looks up the ally and enemy names ending in it. A row with launched
    // set must therefore contain "_Own_".
    const std::string weapon = newer.substr(newer.find("_Own_") + 5);
    for (const char* whose : {"SuperweaponLaunched_Ally_", "SuperweaponLaunched_Enemy_"}) {
        const int32_t copy = evaMessageFromName((whose + weapon).c_str());
        // An ally or enemy message defined earlier keeps its own block. Block order matters: such
        // a block coming after this one is rejected as a second definition.
        if (copy == EVA_INVALID || eva.definitionFor(copy, false) != nullptr)
            continue;
        EvaCheckInfo* copied = eva.definitionFor(copy, true);
        info = eva.definitionFor(message, false); // the list may have moved
        copied->framesBetweenChecks = info->framesBetweenChecks;
        copied->framesToExpire = info->framesToExpire;
        copied->priority = info->priority;
        copied->sideSounds = info->sideSounds;
    }
}

// The definitions and the last sound's handle stay, so an announcement still playing holds back
// the next one after a reset too.
void Eva::reset()
{
    m_pending.clear();
    m_raised.fill(false);
    m_enabled = true;
}

void Eva::setShouldPlay(int32_t message)
{
    if (message >= 0 && message < EVA_MESSAGE_COUNT)
        m_raised[static_cast<std::size_t>(message)] = true;
}

// Queued entries stay, but none is dropped while disabled because update returns before playNext.
// Clearing the flags keeps a message raised while disabled from sounding once enabled.
void Eva::setEnabled(bool enabled)
{
    m_raised.fill(false);
    m_enabled = enabled;
}

// A played entry counts too until playNext drops it, which is what enforces the pause between two
// announcements of one message.
bool Eva::isPending(int32_t message) const
{
    return std::any_of(m_pending.begin(), m_pending.end(),
                       [message](const EvaPending& entry) { return entry.info->message == message; });
}

void Eva::update()
{
    const uint32_t frame = logicFrame();
    // Returning here leaves the raised flags set, so a message raised in frame 0 or 1 is still
    // there at frame 2.
    if (!m_enabled || frame < FIRST_FRAME)
        return;
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    if (local != nullptr)
        for (int32_t message = 0; message < EVA_MESSAGE_COUNT; ++message) {
            if (isPending(message))
                continue;
            bool triggered;
            // Low power is read from the player's state, not from a flag, so it queues again after
            // each pause for as long as the shortage lasts.
            if (message == EVA_LOW_POWER) {
                triggered = !local->hasSufficientPower();
            } else {
                triggered = m_raised[static_cast<std::size_t>(message)];
                m_raised[static_cast<std::size_t>(message)] = false;
            }
            const EvaCheckInfo* info = triggered ? definitionFor(message, false) : nullptr;
            if (info != nullptr)
                m_pending.push_back(EvaPending{info, frame, frame + info->framesBetweenChecks, false});
        }
    if (local != nullptr)
        playNext(frame, *local);
    m_raised.fill(false); // a message raised while its entry lives is lost
}

void Eva::playNext(uint32_t frame, const Player& local)
{
    // An entry played at frame 100 with a pause of 900 has nextAllowedFrame 1000 and is dropped at
    // frame 999, so its message can queue again at 1000. One waiting since frame 200 with 150
    // frames to expire is dropped at 350. This comes before the playing check, so entries also run
    // out while a sound plays.
    std::erase_if(m_pending, [frame](const EvaPending& entry) {
        return entry.played ? entry.nextAllowedFrame <= frame + 1
                            : frame >= entry.triggerFrame + entry.info->framesToExpire;
    });
    ClientSoundSink audio;
    ClientSoundSink& sounds = m_sounds != nullptr ? *m_sounds : audio;
    if (m_pending.empty() || (m_lastHandle != 0 && sounds.isPlaying(m_lastHandle)))
        return;
    EvaPending* chosen = nullptr;
    // The strict comparison lets the earliest entry win among equal priorities; within one update
    // that is the lower message number.
    for (EvaPending& entry : m_pending)
        if (!entry.played && entry.info->priority > 0 &&
            (chosen == nullptr || entry.info->priority > chosen->info->priority))
            chosen = &entry;
    if (chosen == nullptr)
        return;
    m_lastEventName = AsciiString();
    const AsciiString side = local.getSide();
    // Only the first entry for the player's side is used. With no line found, the message still
    // counts as played and its pause starts.
    for (const EvaSideSounds& entry : chosen->info->sideSounds)
        if (entry.side.compareNoCase(side.str()) == 0) {
            if (!entry.sounds.empty())
                m_lastEventName = entry.sounds[static_cast<std::size_t>(
                    getClientRandomInt(0, static_cast<int>(entry.sounds.size()) - 1, __FILE__, __LINE__))];
            break;
        }
    chosen->played = true;
    chosen->nextAllowedFrame = frame + chosen->info->framesBetweenChecks;
    AudioEventRTS announcement(m_lastEventName);
    announcement.setPlayerIndex(local.getPlayerIndex());
    m_lastHandle = sounds.play(announcement);
}

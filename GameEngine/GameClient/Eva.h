#pragma once
// Eva ("TheEva"): the announcer. Game code raises a message (setShouldPlay); once per client frame
// the announcer turns raised messages into waiting entries, drops entries that waited past their
// expiration or whose pause after playing is over, and plays the waiting entry of the highest
// priority when no announcement is playing, with a voice line of the local player's side chosen
// by the client random generator.
//
// Definitions come from the "EvaEvent" blocks of "Data\INI\Eva.ini" (one per message; a second
// block for the same message is 0xDEAD0006). Six older block names stand for newer messages; the
// three older "SuperweaponLaunched" ones also define the ally and enemy messages of their weapon.
//
// Frames are logic frames. The announcer is client state and never feeds the simulation; the
// client random generator it draws from is not the logic's. Main thread only.

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/GameClient/EvaMessages.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class ClientSoundSink;
class DefinitionLoader;
class Player;

// One side's voice lines for a message.
struct EvaSideSounds {
    AsciiString side;
    std::vector<AsciiString> sounds;
};

// One message's definition (pool "EvaCheckInfo").
class EvaCheckInfo : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(EvaCheckInfo, "EvaCheckInfo")
public:
    EvaCheckInfo() = default;

    int32_t message = EVA_INVALID;
    uint32_t framesBetweenChecks = 900; // pause after playing
    uint32_t framesToExpire = 150;      // how long a raised message may wait
    uint32_t priority = 1;              // higher first; 0 never plays
    std::vector<EvaSideSounds> sideSounds;

    static const FieldParse* getFieldParse();
};

// A raised message waiting for its turn or in its pause after playing.
struct EvaPending {
    const EvaCheckInfo* info = nullptr;
    uint32_t triggerFrame = 0;
    uint32_t nextAllowedFrame = 0;
    bool played = false;
};

class Eva : public SubsystemInterface {
public:
    static constexpr const char* DEFINITION_FILE = "Data\\INI\\Eva.ini";
    static constexpr uint32_t FIRST_FRAME = 2; // nothing happens before this logic frame

    // `definitions` reads "Data\INI\Eva.ini" at init (null: nothing is read).
    explicit Eva(DefinitionLoader* definitions = nullptr);
    ~Eva() override;
    Eva(const Eva&) = delete;
    Eva& operator=(const Eva&) = delete;

    // Reads the definitions.
    void init() override;
    // Nothing pending, no raised flags, enabled.
    void reset() override;
    void update() override;

    // Raises the message (0..52; any other number is ignored) for the next update.
    void setShouldPlay(int32_t message);
    // Clears every raised flag and sets the enabled flag.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Raised since the last update.
    bool isRaised(int32_t message) const
    {
        return message >= 0 && message < EVA_MESSAGE_COUNT && m_raised[static_cast<std::size_t>(message)];
    }

    // The definition of the message; null when none. With `create`, a new definition with the
    // defaults is appended when none exists.
    EvaCheckInfo* definitionFor(int32_t message, bool create);
    std::size_t definitionCount() const { return m_definitions.size(); }
    const std::vector<EvaPending>& pending() const { return m_pending; }
    // The voice line of the last announcement (empty when its side had none).
    const AsciiString& lastAnnouncement() const { return m_lastEventName; }

    // Where announcements go (null: the audio manager). Not owned.
    void setSoundSink(ClientSoundSink* sink) { m_sounds = sink; }

    // The block reader of "EvaEvent" (installed while this announcer exists).
    static void readEvaEvent(INI& ini, void* store);

private:
    // Drops what is due and plays the next entry (frame `frame`).
    void playNext(uint32_t frame, const Player& local);
    bool isPending(int32_t message) const;

    DefinitionLoader* m_loader = nullptr;
    std::vector<std::unique_ptr<EvaCheckInfo>> m_definitions;
    std::vector<EvaPending> m_pending;
    AsciiString m_lastEventName;
    uint32_t m_lastHandle = 0;
    std::array<bool, EVA_MESSAGE_COUNT> m_raised{};
    bool m_enabled = true;
    ClientSoundSink* m_sounds = nullptr;
};

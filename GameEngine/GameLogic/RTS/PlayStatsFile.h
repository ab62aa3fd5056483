#pragma once
// PlayStatsFile: the optional play-testing log of the local player (TheStatsCollector while it
// exists). Every `PlayStats` game seconds (30 logic frames a second) it appends one tab-separated row
// to "<user data folder>\Stats\<map>_<Mon><dd>_<hh><mm><AM|PM>.txt": build, move, attack and scroll
// commands since the last row, whole seconds spent scrolling, the local player's money and the
// infantry and vehicles of the local player and of every other player (neutral and "Civilian"
// players excepted). Nothing reads the file back and nothing of it is saved with a game.
//
// The file is opened and closed for every row. A file that cannot be written is logged once per
// game and the game goes on; counting and clearing continue as if it had been written.
//
// Threads: update, startFile, writeFinalReport, observeMessage and applyStagedNotes run within the
// logic step. The interface's notes (noteMoveCommand, noteAttackCommand, noteScrollStart,
// noteScrollEnd) come from the main thread: they are staged under a lock and counted at the start of
// the next logic step, with that step's frame. The local time read for the file name and the dates
// never reaches the logic.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class GameMessage;

namespace Os {
class Clock;
struct LocalTime;
} // namespace Os

class PlayStatsFile final : public StatsCollector {
public:
    // Logic frames per game second.
    static constexpr uint32_t FRAMES_PER_SECOND = 30;

    // `clock` gives the local time and must outlive the recorder.
    explicit PlayStatsFile(const Os::Clock& clock);

    // A new file for the game that starts: its header and its first row.
    void startFile();
    // A row when PlayStats seconds have passed since the last one.
    void update() override;
    // The closing row and the key, once per file.
    void writeFinalReport() override;
    // One more build command when the message is the local player's 1047, 1049 or 1050.
    void observeMessage(const GameMessage& message) override;

    // Main thread; staged until applyStagedNotes.
    void noteMoveCommand() override;
    void noteAttackCommand() override;
    void noteScrollStart() override;
    void noteScrollEnd() override;
    void applyStagedNotes() override;

    // The file of the current game (a disk path); empty before startFile or without a user data
    // folder.
    const std::string& getFilePath() const { return m_filePath; }

    // The file's base name for a map path and a start time: the map's name after its last folder
    // separator, without its extension (when it has one), cut to letters, digits, '_' and '-' ("Map"
    // when nothing is left), then "_<Mon><dd>_<hh><mm><AM|PM>" with English month names whatever the
    // locale.
    static std::string buildFileName(const AsciiString& mapPath, const Os::LocalTime& time);
    // The local time as "Www Mmm dd hh:mm:ss yyyy\n" (English names whatever the locale).
    static std::string dateText(const Os::LocalTime& time);

private:
    // A staged note of the interface.
    enum class Note : uint8_t { Move, Attack, ScrollStart, ScrollEnd };

    // Main thread: the note waits for applyStagedNotes.
    void stage(Note note);
    void countUnits();
    void writeRow();
    void addScrollFramesUpTo(uint32_t frame);
    // Appends to the file; false (logged once per game) when it cannot be written.
    bool append(const std::string& text);
    void clearCounters();

    const Os::Clock& m_clock;
    std::string m_filePath;
    uint32_t m_buildCommands = 0;
    uint32_t m_moveCommands = 0;
    uint32_t m_attackCommands = 0;
    uint32_t m_scrollCommands = 0;
    uint32_t m_otherPlayersUnits = 0;
    uint32_t m_localPlayerUnits = 0;
    uint32_t m_scrollStartFrame = 0;
    uint32_t m_scrollFrames = 0;
    bool m_isScrolling = false;
    uint32_t m_totalSeconds = 0;
    uint32_t m_lastRowFrame = 0;
    bool m_failureLogged = false;
    bool m_finished = false;

    std::mutex m_stagedLock;
    std::vector<Note> m_staged; // guarded by m_stagedLock
};

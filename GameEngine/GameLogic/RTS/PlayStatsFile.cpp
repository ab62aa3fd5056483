/*
 * Writes a tab-separated text file about a running game: commands, scrolling, money and unit
 * counts, one row per interval. startFile must come first; it picks the path and writes the header
 * and a zero row, update adds rows, and writeFinalReport adds the last row and the key. Build
 * commands are counted straight from messages, while moves, attacks and scrolls are staged under a
 * lock and reach the counters only through applyStagedNotes. An empty m_filePath turns off all
 * writing, but counting goes on.
 */
#include "GameEngine/GameLogic/RTS/PlayStatsFile.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/StringFormat.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/XferServices.h"
#include "Platform/Os/Clock.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathText.h"

#include <cerrno>
#include <cstdio>

namespace {

// A start in the same minute on the same map gets "-2", "-3", ... up to this suffix.
constexpr int MAX_NAME_SUFFIX = 999;

const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const WEEKDAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

const char* const RULE = "---------------------------------------------------\n";
const char* const COLUMNS = "Time*\tBC\tMC\tAC\tSMC\tST*\tOC\t$$$\t#PU\t#AIU\n";
// Ten values in the order of COLUMNS. The seventh, OC, has no counter behind it and is written as
// 0 in each row.
const char* const ROW_FORMAT = "%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n";
const char* const KEY_LINES[] = {
    "=KEY===============================================\n",
    "Time* = The Time Interval\n",
    "BC = Build Commands\n",
    "MC = Move Commands\n",
    "AC = Attack Commands\n",
    "SMC = Scroll Map Commands\n",
    "ST* = Scroll Time in Seconds\n",
    "OC = Other Commands (N/A)\n",
    "$$$ = Local Player's Cash Amount\n",
    "#PU = # of Player's Units\n",
    "#AIU = # of AI's Units\n",
    "===================================================\n",
};

// The text of a format with its arguments checked against their types; map names and dates are
// only ever arguments.
template <typename... Args>
std::string formatted(const char* format, const Args&... args)
{
    char buffer[1024];
    const std::size_t length = formatChecked(buffer, sizeof(buffer), format, args...);
    return std::string(buffer, length);
}

const char* monthName(const Os::LocalTime& time)
{
    return time.month >= 1 && time.month <= 12 ? MONTHS[time.month - 1] : "???";
}

uint32_t currentFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

Player* localPlayer()
{
    return ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
}

// ROW_FORMAT takes %d and the arguments are checked against it, so the unsigned counters have to
// be converted first.
int32_t asInt(uint32_t value)
{
    return static_cast<int32_t>(value);
}

// Plain ASCII ranges keep the result independent of the locale; spaces, dots and accented letters
// are dropped from file names.
bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

} // namespace

PlayStatsFile::PlayStatsFile(const Os::Clock& clock) : m_clock(clock) {}

// Builds the name without its extension from the bare map name and the start time. "Maps\Lone
// Eagle\Lone Eagle.map" on 3 March at 14:05 loses its folders, its extension and the space, and
// becomes "LoneEagle_Mar03_0205PM".
std::string PlayStatsFile::buildFileName(const AsciiString& mapPath, const Os::LocalTime& time)
{
    std::string name = mapPath.str();
    const std::size_t folder = name.find_last_of("\\/");
    if (folder != std::string::npos)
        name.erase(0, folder + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    std::string kept;
    for (const char c : name)
        if (isNameCharacter(c))
            kept.push_back(c);
    if (kept.empty())
        kept = "Map";
    // On the 12-hour clock both 0 and 12 show as 12: 00:30 gives 1230AM and 12:30 gives 1230PM.
    const int hour = time.hour % 12 == 0 ? 12 : time.hour % 12;
    return kept + formatted("_%s%02d_%02d%02d%s", monthName(time), static_cast<int>(time.day), hour,
                            static_cast<int>(time.minute), time.hour < 12 ? "AM" : "PM");
}

// The text ends with its own line break, so the "Date:" line in the header adds none. Days are
// padded with a space and times with zeros: day 3 prints as " 3", hour 4 as "04".
std::string PlayStatsFile::dateText(const Os::LocalTime& time)
{
    const char* weekday = time.dayOfWeek < 7 ? WEEKDAYS[time.dayOfWeek] : "???";
    return formatted("%s %s %2d %02d:%02d:%02d %d\n", weekday, monthName(time), static_cast<int>(time.day),
                     static_cast<int>(time.hour), static_cast<int>(time.minute), static_cast<int>(time.second),
                     static_cast<int>(time.year));
}

void PlayStatsFile::startFile()
{
    m_failureLogged = false;
    m_finished = false;
    m_filePath.clear();
    const AsciiString userData = TheXferServices != nullptr ? TheXferServices->userDataFolder() : AsciiString();
    const AsciiString mapName = TheWritableGlobalData != nullptr ? TheWritableGlobalData->mapName : AsciiString();
    // Read once, so that the file name and the date in the header agree even when the minute
    // changes in between.
    const Os::LocalTime now = m_clock.localTime();
    std::string header;
    if (userData.isEmpty()) {
        m_failureLogged = true;
        logText(LogCategory::Logic, LogLevel::Error,
                "play statistics: there is no user data folder; no file is written");
    } else {
        const std::string folder = Os::withForwardSlashes(Os::joinPath(userData.str(), "Stats"));
        Os::createFolders(folder);
        const std::string base = folder + "/" + buildFileName(mapName, now);
        // A name of its own for every game: an earlier file of the same minute is kept.
        for (int suffix = 1; suffix <= MAX_NAME_SUFFIX && m_filePath.empty(); ++suffix) {
            const std::string path = suffix == 1 ? base + ".txt" : base + formatted("-%d.txt", suffix);
            // The "x" in the mode makes the open fail if the file exists. errno is cleared first
            // so that a leftover EEXIST can't be mistaken for this result; only EEXIST leads to
            // the next suffix, since another error would most likely meet every name. Success
            // leaves an empty file, which append then fills.
            errno = 0;
            if (Os::openFileByPath(path, "wbx") != nullptr)
                m_filePath = path;
            else if (errno != EEXIST)
                break;
        }
        if (m_filePath.empty()) {
            m_failureLogged = true;
            logFormat(LogCategory::Logic, LogLevel::Error, "play statistics: cannot create a file under %s",
                      folder.c_str());
        }
    }
    if (!m_filePath.empty()) {
        const Player* local = localPlayer();
        header += RULE;
        header += formatted("Date:\t%s", dateText(now).c_str());
        header += formatted("Map:\t%s\n", mapName.str());
        header += formatted("Side:\t%s\n", local != nullptr ? local->getSide().str() : "");
        header += RULE;
        header += "\n";
        header += COLUMNS;
        append(header);
    }
    // The first row counts from the new start, also for a recorder that already wrote a game.
    clearCounters();
    // clearCounters doesn't touch the running time, so a new game has to set it back here.
    m_totalSeconds = 0;
    countUnits();
    if (!m_filePath.empty()) {
        const Player* local = localPlayer();
        append(formatted(ROW_FORMAT, 0, asInt(m_buildCommands), asInt(m_moveCommands), asInt(m_attackCommands),
                         asInt(m_scrollCommands), 0, 0, asInt(local != nullptr ? local->getMoneyAmount() : 0),
                         asInt(m_localPlayerUnits), asInt(m_otherPlayersUnits)));
    }
    // countUnits adds to the counters. Without this second clear, the units of the zero row would
    // be counted again in the first interval's row: 10 units at the start and 12 later would show
    // as 22.
    clearCounters();
    m_lastRowFrame = currentFrame();
}

void PlayStatsFile::update()
{
    const int32_t interval = TheWritableGlobalData != nullptr ? TheWritableGlobalData->playStats : -1;
    // A setting turned off during the game writes no more rows (with unsigned arithmetic it would
    // write one in every frame).
    if (interval < 1)
        return;
    const uint32_t now = currentFrame();
    // The setting is in seconds and is turned into frames here, so rows follow game time and not
    // the wall clock.
    if (now < m_lastRowFrame + static_cast<uint32_t>(interval) * FRAMES_PER_SECOND)
        return;
    // Units and the open part of a scroll must be in the counters before writeRow, and the
    // counters are cleared only after it, so each row covers just its own interval.
    countUnits();
    addScrollFramesUpTo(now);
    m_totalSeconds += static_cast<uint32_t>(interval);
    writeRow();
    clearCounters();
    m_lastRowFrame = now;
}

void PlayStatsFile::writeFinalReport()
{
    // Only the first call after a startFile writes the report; later calls would append a second
    // ending.
    if (m_filePath.empty() || m_finished)
        return;
    m_finished = true;
    const uint32_t now = currentFrame();
    countUnits();
    addScrollFramesUpTo(now);
    // The last interval is usually cut short, so the time comes from the frames passed. Whole
    // seconds count: two and a half seconds' worth of frames adds 2.
    m_totalSeconds += (now - m_lastRowFrame) / FRAMES_PER_SECOND;
    writeRow();
    std::string closing = RULE;
    closing += formatted("End Time:\t%s\n", dateText(m_clock.localTime()).c_str());
    for (const char* line : KEY_LINES)
        closing += line;
    closing += formatted("* Times are in Game Seconds which are based off of frames. Current fps is set to %d\n",
                         static_cast<int>(FRAMES_PER_SECOND));
    append(closing);
}

void PlayStatsFile::observeMessage(const GameMessage& message)
{
    const Player* local = localPlayer();
    // Messages of other players pass through here too and must not count as the local player's
    // commands.
    if (local == nullptr || message.getPlayerIndex() != local->getPlayerIndex())
        return;
    const int32_t type = message.getType();
    if (type == MSG_QUEUE_UNIT_CREATE || type == MSG_DOZER_CONSTRUCT || type == MSG_DOZER_CONSTRUCT_LINE)
        ++m_buildCommands;
}

// The four note methods touch nothing but m_staged, and that under the lock. The counters have no
// lock, so applyStagedNotes must run on the same thread as update, observeMessage and the file
// methods.
void PlayStatsFile::stage(Note note)
{
    const std::lock_guard<std::mutex> lock(m_stagedLock);
    m_staged.push_back(note);
}

void PlayStatsFile::noteMoveCommand()
{
    stage(Note::Move);
}
void PlayStatsFile::noteAttackCommand()
{
    stage(Note::Attack);
}
void PlayStatsFile::noteScrollStart()
{
    stage(Note::ScrollStart);
}
void PlayStatsFile::noteScrollEnd()
{
    stage(Note::ScrollEnd);
}

void PlayStatsFile::applyStagedNotes()
{
    std::vector<Note> notes;
    {
        const std::lock_guard<std::mutex> lock(m_stagedLock);
        // Swapping holds the lock only for a moment. Notes staged while these are being applied
        // wait for the next call.
        notes.swap(m_staged);
    }
    // Notes carry no time of their own and all get the frame in which they're applied. A scroll
    // that starts and ends within one batch counts as one command and adds 0 frames.
    const uint32_t now = currentFrame();
    for (const Note note : notes) {
        switch (note) {
        case Note::Move: ++m_moveCommands; break;
        case Note::Attack: ++m_attackCommands; break;
        case Note::ScrollStart:
            m_isScrolling = true;
            m_scrollStartFrame = now;
            ++m_scrollCommands;
            break;
        case Note::ScrollEnd:
            // An end without a start is ignored; m_scrollStartFrame would be left from an earlier
            // scroll and add frames that never belonged to this one.
            if (m_isScrolling) {
                m_isScrolling = false;
                m_scrollFrames += now - m_scrollStartFrame;
            }
            break;
        }
    }
}

// Adds the infantry and vehicles present now to the two unit counters, so the counters must be
// cleared between calls. Objects without an owner, the neutral player's and those of the Civilian
// side are left out.
void PlayStatsFile::countUnits()
{
    static const KindOfType infantry = KindOfMaskType::bitOf("INFANTRY");
    static const KindOfType vehicle = KindOfMaskType::bitOf("VEHICLE");
    if (TheGameLogic == nullptr || ThePlayerList == nullptr)
        return;
    const Player* local = ThePlayerList->getLocalPlayer();
    const Player* neutral = ThePlayerList->getNeutralPlayer();
    for (const Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        if (!object->hasKindOf(infantry) && !object->hasKindOf(vehicle))
            continue;
        const Player* owner = object->getControllingPlayer();
        if (owner == nullptr || owner == neutral || owner->getSide().compareNoCase("Civilian") == 0)
            continue;
        // With no local player, every remaining owner falls into the other count, since owner
        // can't be null here.
        if (owner == local)
            ++m_localPlayerUnits;
        else
            ++m_otherPlayersUnits;
    }
}

void PlayStatsFile::writeRow()
{
    if (m_filePath.empty())
        return;
    const Player* local = localPlayer();
    // Scroll time is kept in frames and divided only here, so short scrolls add up before the rest
    // is cut off. Money is the amount at the moment of writing, not a sum over the interval.
    append(formatted(ROW_FORMAT, asInt(m_totalSeconds), asInt(m_buildCommands), asInt(m_moveCommands),
                     asInt(m_attackCommands), asInt(m_scrollCommands), asInt(m_scrollFrames / FRAMES_PER_SECOND), 0,
                     asInt(local != nullptr ? local->getMoneyAmount() : 0), asInt(m_localPlayerUnits),
                     asInt(m_otherPlayersUnits)));
}

// Books a scroll still in progress up to the given frame and moves its start there, so no frame
// counts twice. A scroll from frame 100 to 190 with a row at 160 gives 60 frames to that row and
// 30 to the next.
void PlayStatsFile::addScrollFramesUpTo(uint32_t frame)
{
    if (!m_isScrolling)
        return;
    m_scrollFrames += frame - m_scrollStartFrame;
    m_scrollStartFrame = frame;
}

bool PlayStatsFile::append(const std::string& text)
{
    if (m_filePath.empty())
        return false;
    // The file is opened and closed for each piece of text, so finished rows don't sit in a buffer
    // that would be lost if the game ended abruptly.
    Os::FileHandle file = Os::openFileByPath(m_filePath, "ab");
    bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // Buffered data may fail to reach the disk only at fclose, so its result counts too. It stands
    // before "written" so that the file is closed even after a short write, and release keeps the
    // handle from closing it again.
    if (file != nullptr)
        written = std::fclose(file.release()) == 0 && written;
    // One failure is logged per startFile; later rows still try to write but stay silent, or a
    // full disk would fill the log.
    if (!written && !m_failureLogged) {
        m_failureLogged = true;
        logFormat(LogCategory::Logic, LogLevel::Error, "play statistics: cannot write %s", m_filePath.c_str());
    }
    return written;
}

// m_isScrolling and m_scrollStartFrame are left alone on purpose of the row logic: a scroll that
// spans a row goes on counting into the next one.
void PlayStatsFile::clearCounters()
{
    m_buildCommands = m_moveCommands = m_attackCommands = m_scrollCommands = 0;
    m_otherPlayersUnits = m_localPlayerUnits = 0;
    m_scrollFrames = 0;
}

#pragma once
// GameState (TheGameState): save games. A save file is a header and named blocks, each written by
// one subsystem's Snapshot and skippable by its stored size:
//
//   "TQSAVE" (a string), version 1 (int32), the build stamp "<date> <time> x64" (a string, ignored)
//   per block: its name (string), its size (int32), then the block's bytes
//   "SG_EOF" (a string)
//
// GameState owns the registry of those blocks (list 0 the save file, list 1 the deep dump), the
// information of the game being saved or loaded (its own block, "CHUNK_GameState", version 5), the
// list of saves in the save folder, and the save folder's paths. Every block a reader consumed must
// have been read to its end (XferLoad checks it), so a short reader is refused, not misaligned.
//
// Failures: saveGame and loadGame answer a SaveCode and tell the user through GameStateNotices;
// readSaveGameInfo throws the SaveCode or XferStatus of what it met. A load checks the whole file's
// block structure before it touches the running game (a file refused there leaves the game as it
// was); a block that fails while loading ends it. Every refusal, and every save not written, logs
// one line with the file, the block and its byte offset, and the reason in words.
//
// Logic thread, between frames.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferStatus.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Os {
class Clock;
}
class Xfer;

enum SaveFileKind : int32_t {
    SAVE_FILE_TYPE_NORMAL = 0,
    SAVE_FILE_TYPE_MISSION = 1,
};

// Which program wrote a save: the two play by different rules, so neither loads the other's saves.
enum SaveWriter : int32_t {
    SAVE_WRITER_UNKNOWN = -1, // a save older than the record
    SAVE_WRITER_BASE_GAME = 0,
    SAVE_WRITER_EXPANSION = 1,
};

// Local time of a save, in the order the block stores it (the day before the day of week).
struct SaveGameTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t dayOfWeek = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

// True when `a` is older than `b` (year down to milliseconds; the day of week never decides).
bool isOlderSaveTime(const SaveGameTime& a, const SaveGameTime& b);

struct SaveGameInfo {
    AsciiString saveMapPath;     // where the embedded map is extracted (in the save folder)
    AsciiString pristineMapPath; // the map the game was first started from
    AsciiString mapLabel;
    SaveGameTime time;
    AsciiString campaignName; // empty outside a campaign
    int32_t missionNumber = -1;
    UnicodeString description;
    int32_t kind = SAVE_FILE_TYPE_NORMAL;
    AsciiString missionMap; // a mission save: the map its load starts
    AsciiString modTag;
    uint32_t gameDataCRC = 0;
    int32_t writtenBy = SAVE_WRITER_UNKNOWN;
};

// The colour of a save's row in the menu: mission saves have their own; the others alternate by the
// row counter, in colours of the build.
uint32_t saveListRowColor(int32_t kind, int32_t row, bool expansionBuild);

struct SaveGameEntry {
    AsciiString fileName; // bare, without the folder
    SaveGameInfo info;
};

// How save and load tell the user. The engine's form shows a message box where a window manager
// exists and logs one line always; tests record.
class GameStateNotices {
public:
    virtual ~GameStateNotices() = default;
    // An in-game message of a label ("GUI:Error", "GUI:GameSaveComplete") with its text.
    virtual void message(const AsciiString& label, const UnicodeString& text) = 0;
    // A message box with an Ok button titled by `titleLabel`, showing the text of `textLabel`
    // already formatted ("GUI:ErrorSavingGame" with the path).
    virtual void messageBoxOk(const AsciiString& titleLabel, const AsciiString& textLabel,
                              const UnicodeString& text) = 0;
};

// The list box of the save and load menu as the save list fills it; the window system implements it.
class SaveListBox {
public:
    virtual ~SaveListBox() = default;
    virtual void clear() = 0;
    // Adds text to `column` of `row` (-1: a new row at the end); the row it went into.
    virtual int32_t addText(const UnicodeString& text, uint32_t color, int32_t row, int32_t column) = 0;
    virtual void setRowData(int32_t row, const SaveGameEntry* entry) = 0;
    virtual void select(int32_t row) = 0;
};

class GameState : public SubsystemInterface, public Snapshot {
public:
    static constexpr XferVersion CURRENT_VERSION = 5;
    static constexpr int32_t BLOCK_LISTS = 3;
    static constexpr int32_t SAVE_LIST = 0;
    static constexpr int32_t DEEP_DUMP_LIST = 1;
    // Past this the numbered names run out.
    static constexpr int32_t LAST_SAVE_NUMBER = 99'999'999;

    // Fills TheGameState while the slot is empty.
    GameState();
    ~GameState() override;
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    // Registers the blocks of the subsystems that exist, in save order.
    void init() override;
    // Empties the post-process queue and the save list; clears the loading flag.
    void reset() override;

    void crc(Xfer&) override {}
    // "CHUNK_GameState", version 5 (loads 1 to 4): from version 5 the program that wrote the save
    // (SaveWriter, int32) after the data checksum. A save kind other than 0 and 1 or an unknown
    // writer is XFER_STATUS_BAD_VALUE.
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

    // Appends {name, snapshot} to a list; an empty name or a null snapshot is skipped.
    void addBlock(const AsciiString& name, Snapshot* snapshot, int32_t list = SAVE_LIST);
    // The snapshot registered under exactly `name` in the list, or null.
    Snapshot* findBlock(const AsciiString& name, int32_t list = SAVE_LIST) const;
    // Every block of a list through the transfer (save, load, or a deep dump). Throws
    // SAVE_CODE_NO_TRANSFER without one, SAVE_CODE_INVALID_DATA for a bad header.
    void xferBlocks(Xfer* xfer, int32_t list);

    // Writes a save file; an empty name takes the next free numbered name.
    SaveCode saveGame(AsciiString fileName, const UnicodeString& description, int32_t kind, int32_t list = SAVE_LIST);
    // Loads the save file of the entry.
    SaveCode loadGame(SaveGameEntry entry);
    // The save between two campaign missions: only the game state and the campaign.
    SaveCode missionSave();
    // Reads only the information block of one save file. Throws SAVE_CODE_UNKNOWN_BLOCK for a
    // block name list 0 does not hold, SAVE_CODE_INVALID_DATA for a bad header, or the transfer's
    // status.
    void readSaveGameInfo(const AsciiString& path, SaveGameInfo* info);
    // The deep dump's blocks (list 1), with the information that differs between saves cleared.
    void deepDumpBlocks(Xfer* xfer);
    // Queues a loaded snapshot for the post-load step; null is ignored.
    void queuePostProcess(Snapshot* snapshot);
    bool isLoading() const { return m_loading; }
    // Whether a save file's blocks are being read; set by the load itself (and by tests).
    void setLoading(bool loading) { m_loading = loading; }

    SaveGameInfo& info() { return m_info; }
    const SaveGameInfo& info() const { return m_info; }

    // --- The save list ---
    // Rebuilds the list from the save folder: newest first, equal times in folder order; a file
    // that does not read as a save is left out.
    void listSaveGames();
    const std::list<SaveGameEntry>& saveList() const { return m_saveList; }
    // The list in the menu's list box; menu kind 2 loads only (no row for a new save).
    void fillSaveList(SaveListBox* listBox, int32_t menuKind);

    // --- The save folder ---
    AsciiString saveFolder() const;
    AsciiString savePath(const AsciiString& fileName) const;
    // The first numbered name ("%08d.sav") no file of the save folder has; empty when none is left.
    AsciiString nextSaveFileName() const;
    bool isInSaveFolder(const AsciiString& path) const;
    AsciiString portableMapPath(const AsciiString& path) const;
    AsciiString realMapPath(const AsciiString& path) const;

    // The clock of the saves' local time (the system clock unless a test sets one).
    void setClock(Os::Clock* clock) { m_clock = clock; }
    // The notices of save and load (the engine's form unless set; null restores it).
    void setNotices(GameStateNotices* notices) { m_notices = notices; }

    // The largest embedded map a save writes or loads (maps are a few MiB).
    static constexpr int32_t MAX_MAP_BYTES = 64 << 20;
    // The largest save file a load reads (its map and the game's blocks).
    static constexpr std::size_t MAX_SAVE_BYTES = std::size_t{256} << 20;

private:
    struct Block {
        AsciiString name;
        Snapshot* snapshot;
    };
    GameStateNotices& notices();
    // The string table's text of a label; without one the untranslated text (a format for the same
    // arguments), or the label itself.
    UnicodeString labelText(const char* label, const char16_t* untranslated = nullptr) const;
    void readHeader(Xfer& xfer);
    // What is wrong with the block structure of a save file, in words (empty when nothing is): the
    // header, every block's name (no zero byte, none twice) and size (inside the file), the end
    // marker, the version of every registered block (none newer than this build writes), the save
    // kind (0 or 1), a map block in a saved game, and that this program wrote it (when the save
    // says). Reads the file only.
    std::string checkSaveStructure(const AsciiString& path);
    // Logs the refusal of a load with its reason (when one is given) and tells the user.
    void refuseLoad(const AsciiString& path, const std::string& problem);
    // Loads, post-processes; false when any status was thrown.
    bool readSaveFile(const AsciiString& path);

    std::array<std::vector<Block>, BLOCK_LISTS> m_blocks;
    SaveGameInfo m_info;
    std::list<SaveGameEntry> m_saveList;
    bool m_loading = false;
    // The block a load is reading and where its name begins (for the refusal's line).
    AsciiString m_blockInLoad;
    int64_t m_blockInLoadAt = -1;
    Os::Clock* m_clock = nullptr;
    GameStateNotices* m_notices = nullptr;
    std::unique_ptr<GameStateNotices> m_engineNotices;
};

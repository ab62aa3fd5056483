// The saves of the save folder, newest first, and their rows in the save and load menu.
#include "GameEngine/GameLogic/System/GameState.h"

#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/Version.h"
#include "Platform/Os/NativeFiles.h"

#include <cstring>
#include <ctime>

namespace {

constexpr uint32_t NEW_SAVE_COLOR = 0xffc8c8ff;
constexpr uint32_t MISSION_SAVE_COLOR = 0xffc8ffc8;
constexpr uint32_t EXPANSION_EVEN_COLOR = 0xffaaaaeb;
constexpr uint32_t EXPANSION_ODD_COLOR = 0xffffffff;
constexpr uint32_t BASE_EVEN_COLOR = 0xffffc000;
constexpr uint32_t BASE_ODD_COLOR = 0xffff8000;

// The saved time through strftime: "%x" the locale's short date, "%H:%M" the time without seconds.
UnicodeString formatSaveTime(const SaveGameTime& time, const char* format)
{
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes year 124 and month
    // 2.
    std::tm parts{};
    parts.tm_year = time.year - 1900;
    parts.tm_mon = time.month - 1;
    parts.tm_mday = time.day;
    parts.tm_wday = time.dayOfWeek;
    parts.tm_hour = time.hour;
    parts.tm_min = time.minute;
    parts.tm_sec = time.second;
    char text[64];
    // strftime returns 0 when the text does not fit, and the buffer's contents are then
    // unspecified, so it is made an empty string.
    if (std::strftime(text, sizeof text, format, &parts) == 0)
        text[0] = '\0';
    UnicodeString result;
    result.format(u"%hs", text);
    return result;
}

} // namespace

// A mission's colour ignores the row; other saves alternate by row, with row 0 taking the even
// colour.
uint32_t saveListRowColor(int32_t kind, int32_t row, bool expansionBuild)
{
    if (kind == SAVE_FILE_TYPE_MISSION)
        return MISSION_SAVE_COLOR;
    const bool even = row % 2 == 0;
    if (expansionBuild)
        return even ? EXPANSION_EVEN_COLOR : EXPANSION_ODD_COLOR;
    return even ? BASE_EVEN_COLOR : BASE_ODD_COLOR;
}

// Rebuilds m_saveList from disk. Clearing it ends the life of the old entries, so row pointers
// handed out earlier by fillSaveList must not be used after this call.
void GameState::listSaveGames()
{
    m_saveList.clear();
    for (const Os::FolderEntry& entry : Os::listFolder(saveFolder().str(), "*")) {
        const char* dot = std::strrchr(entry.name.c_str(), '.');
        if (entry.isFolder || dot == nullptr || AsciiString(dot).compareNoCase(".sav") != 0)
            continue;
        SaveGameEntry made;
        made.fileName = entry.name.c_str();
        try {
            readSaveGameInfo(savePath(made.fileName), &made.info);
        } catch (...) {
            continue; // not a save: left out without a message
        }
        auto at = m_saveList.begin();
        // Steps past entries that are not older, so saves with equal times keep the order the
        // folder listed them in. Times 10:00, 12:00, 11:00 arrive in turn and end as 12:00, 11:00,
        // 10:00.
        while (at != m_saveList.end() && !isOlderSaveTime(at->info.time, made.info.time))
            ++at;
        m_saveList.insert(at, std::move(made));
    }
}

void GameState::fillSaveList(SaveListBox* listBox, int32_t menuKind)
{
    if (listBox == nullptr)
        return;
    listBox->clear();
    if (menuKind != 2) {
        const int32_t row = listBox->addText(labelText("GUI:NewSaveGame"), NEW_SAVE_COLOR, -1, 0);
        // Null row data sets this row apart from the saves, whose rows carry a pointer to their
        // entry.
        listBox->setRowData(row, nullptr);
    }
    listSaveGames();
    // Counts saves, not list box rows, so the colours alternate the same way with or without the
    // new-save row.
    int32_t counter = 0;
    for (const SaveGameEntry& entry : m_saveList) {
        UnicodeString description = entry.info.description;
        if (description.isEmpty()) {
            bool found = false;
            if (TheGameText != nullptr)
                description = TheGameText->lookUp(entry.info.mapLabel.str(), &found);
            // Reached when the label has no text or there is no string table: the raw label is
            // shown instead.
            if (!found)
                description.format(u"%S", entry.info.mapLabel.str());
        }
        // A save of the other program (which this one refuses to load) takes that program's colours.
        const bool expansionSave = entry.info.writtenBy == SAVE_WRITER_UNKNOWN
                                       ? isExpansionBuild()
                                       : entry.info.writtenBy == SAVE_WRITER_EXPANSION;
        const uint32_t color = saveListRowColor(entry.info.kind, counter, expansionSave);
        // The row index returned here puts the time and date into columns 1 and 2 of the same row.
        const int32_t row = listBox->addText(description, color, -1, 0);
        listBox->addText(formatSaveTime(entry.info.time, "%H:%M"), color, row, 1);
        listBox->addText(formatSaveTime(entry.info.time, "%x"), color, row, 2);
        // Points into m_saveList itself, which works because the loop variable is a reference; the
        // pointer lasts until the list is next rebuilt.
        listBox->setRowData(row, &entry);
        ++counter;
    }
    listBox->select(0);
}

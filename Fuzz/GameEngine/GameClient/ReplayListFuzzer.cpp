// Any file in the replay folder reaches the replay lists: the list fill reads its header and its
// game setup text as the menus do and must give at most one row (a readable header and setup) or
// none, and every row must name its file.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/Menus/ReplayMenu.h"
#include "GameEngine/GameLogic/Recorder/ReplayRecorder.h"
#include "Tests/Support/WindowInputDriver.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

class ReplayListFonts final : public FontLibrary {
public:
    bool loadFontData(GameFont* font) override
    {
        font->height = font->pointSize;
        return true;
    }
};

GlobalDataEnvironment replayListEnvironment(const std::filesystem::path& documents)
{
    GlobalDataEnvironment values;
    values.commandLine = {"Orvane"};
    values.documentsFolder = documents.string();
    return values;
}

// A user data folder of the process's own with its replay folder, the recorder that names it, a map
// cache and one list box.
struct ReplayListBench {
    ReplayListBench()
        : folder(std::filesystem::temp_directory_path() / ("orvane-replay-list-fuzz-" + std::to_string(getpid()))),
          global(replayListEnvironment(folder))
    {
        Fuzz::useScratchEngineLog();
        TheFontLibrary = &fonts;
        TheWritableGlobalData = &global;
        TheRecorder = &recorder;
        std::filesystem::create_directories(recorder.replayFolder().str());
        path = std::string(recorder.replayFolder().str()) + "input.rep";
        WinInstanceData instance;
        instance.m_style = GWS_SCROLL_LISTBOX;
        ListBoxData record;
        record.listLength = 100;
        record.columns = 4;
        record.columnWidthPercent = {35, 15, 20, 30};
        record.scrollBar = true;
        font.pointSize = 12;
        font.height = 12;
        list = world.manager.createListBox(nullptr, WIN_STATUS_ENABLED, 10, 10, 600, 400, &instance, &record, &font,
                                           false);
        if (list == nullptr)
            std::abort();
    }

    std::filesystem::path folder;
    Tests::WindowTestWorld world;
    ReplayListFonts fonts;
    GameFont font;
    GlobalData global;
    ReplayRecorder recorder;
    MapCache maps;
    std::string path;
    GameWindow* list = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static ReplayListBench* const bench = new ReplayListBench;
    std::FILE* file = std::fopen(bench->path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    populateReplayList(bench->list);
    const int32_t rows = listBoxEntryCount(bench->list);
    if (rows > 1)
        std::abort();
    if (rows == 1 && !(replayFileOfRow(bench->list, 0) == UnicodeString(u"input.rep")))
        std::abort();
    return 0;
}

#pragma once
// The game state of the save-game tests: a user-data folder of its own (so the save folder is the
// test's), recorded notices, a fake clock for the saves' local time, blocks that save fixed bytes, and
// helpers that write save files of any shape through the saves' own encoding.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/System/GameState.h"
#include "GameEngine/Settings/XferLoad.h"
#include "GameEngine/Settings/XferSave.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathLookup.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Support/UserDataEnvironment.h"

#include <functional>
#include <string>
#include <vector>

namespace Tests {

class RecordingNotices : public GameStateNotices {
public:
    struct Notice {
        std::string label;
        std::string text;
    };
    void message(const AsciiString& label, const UnicodeString& text) override
    {
        messages.push_back({label.str(), narrow(text)});
    }
    void messageBoxOk(const AsciiString& titleLabel, const AsciiString& textLabel, const UnicodeString& text) override
    {
        boxes.push_back({std::string(titleLabel.str()) + " " + textLabel.str(), narrow(text)});
    }
    static std::string narrow(const UnicodeString& text)
    {
        AsciiString out;
        out.format("%ls", text.str());
        return out.str();
    }
    std::vector<Notice> messages;
    std::vector<Notice> boxes;
};

// A block of `size` bytes (0, 1, 2, ... from `first`); a load reads `readSize` of them (all unless
// set) and keeps what it read. Saving throws when `throwOnSave`.
class ByteBlock : public Snapshot {
public:
    explicit ByteBlock(int32_t size = 8, uint8_t first = 0) : size(size), first(first) {}
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        if (xfer.mode() == XFER_MODE_SAVE) {
            if (throwOnSave)
                throw XFER_STATUS_WRITE_FAILED;
            std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
            for (int32_t i = 0; i < size; ++i)
                bytes[static_cast<std::size_t>(i)] = static_cast<uint8_t>(first + i);
            if (size > 0)
                xfer.xferUser(bytes.data(), size);
            return;
        }
        loaded.assign(static_cast<std::size_t>(readSize < 0 ? size : readSize), 0);
        if (!loaded.empty())
            xfer.xferUser(loaded.data(), static_cast<int32_t>(loaded.size()));
        if (onLoad)
            onLoad();
        ++loads;
    }
    void loadPostProcess() override {}

    int32_t size;
    uint8_t first;
    int32_t readSize = -1;
    bool throwOnSave = false;
    int loads = 0;
    std::vector<uint8_t> loaded;
    std::function<void()> onLoad;
};

class SaveGameFixture {
public:
    SaveGameFixture() : global(userDataEnvironment(documents))
    {
        m_previousGlobal = TheWritableGlobalData;
        TheWritableGlobalData = &global;
        if (TheGameState == nullptr)
            TheGameState = &state;
        state.setNotices(&notices);
        state.setClock(&clock);
        Os::createFolders(saveFolder());
    }
    ~SaveGameFixture()
    {
        clearSingleton(TheGameState, &state);
        TheWritableGlobalData = m_previousGlobal;
    }
    SaveGameFixture(const SaveGameFixture&) = delete;
    SaveGameFixture& operator=(const SaveGameFixture&) = delete;

    std::string saveFolder() const { return state.saveFolder().str(); }
    std::string savePath(const std::string& name) const { return state.savePath(AsciiString(name.c_str())).str(); }
    // The bytes of a file named by an engine path (backslashes are folder separators).
    static std::string fileText(const std::string& path)
    {
        std::string bytes;
        Os::readRegularFile(path, 256u << 20, bytes);
        return bytes;
    }
    static void writeText(const std::string& path, const std::string& bytes) { Os::writeFileAtomically(path, bytes); }
    SaveCode load(const std::string& name)
    {
        SaveGameEntry entry;
        entry.fileName = name.c_str();
        return state.loadGame(entry);
    }

    // A save file written by `body` after the header (`version` in it) and before nothing: the body
    // writes its blocks and the end itself.
    std::string writeSave(const std::string& name, const std::function<void(XferSave&)>& body, int32_t version = 1,
                          const char* header = "TQSAVE") const
    {
        const std::string path = savePath(name);
        XferSave out;
        out.open(AsciiString(path.c_str()));
        AsciiString text(header);
        out.xferAsciiString(text);
        out.xferInt(version);
        AsciiString stamp("Jan 1 2026 00:00:00 x64");
        out.xferAsciiString(stamp);
        body(out);
        out.close();
        return path;
    }
    static void block(XferSave& out, const char* name, Snapshot& snapshot)
    {
        AsciiString text(name);
        out.xferAsciiString(text);
        out.beginBlock();
        out.xferSnapshot(&snapshot);
        out.endBlock();
    }
    static void rawBlock(XferSave& out, const char* name, const std::function<void(XferSave&)>& body)
    {
        AsciiString text(name);
        out.xferAsciiString(text);
        out.beginBlock();
        body(out);
        out.endBlock();
    }
    static void end(XferSave& out, const char* name = "SG_EOF")
    {
        AsciiString text(name);
        out.xferAsciiString(text);
    }

    // The block names of a save file in file order, "SG_EOF" last.
    static std::vector<std::string> blockNames(const std::string& path)
    {
        std::vector<std::string> names;
        XferLoad in;
        in.open(AsciiString(path.c_str()));
        AsciiString text;
        in.xferAsciiString(text);
        int32_t version = 0;
        in.xferInt(version);
        in.xferAsciiString(text);
        for (;;) {
            in.xferAsciiString(text);
            names.push_back(text.str());
            if (text == "SG_EOF")
                break;
            in.skip(in.beginBlock());
            in.endBlock();
        }
        in.close();
        return names;
    }

    TempFolder documents;
    GlobalData global;
    GameState state;
    RecordingNotices notices;
    FakeClock clock;

private:
    GlobalData* m_previousGlobal = nullptr;
};

} // namespace Tests

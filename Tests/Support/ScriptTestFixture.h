#pragma once
// A sides list with filled script templates over its own name keys, and readers of chunk files
// made with the script writers.

#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/FileSystem/CachedFileInputStream.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "Tests/Support/ScriptBuilder.h"

#include <gtest/gtest.h>

namespace Tests {

class ScriptTestFixture : public ::testing::Test {
protected:
    ScriptTestFixture() : build(sides.scriptData().templates)
    {
        m_previousKeys = TheNameKeyGenerator;
        TheNameKeyGenerator = &keys;
        sides.init();
    }
    ~ScriptTestFixture() override { TheNameKeyGenerator = m_previousKeys; }

    const ScriptTemplates& templates() { return sides.scriptData().templates; }
    NameKeyType key(const char* name) { return keys.nameToKey(name); }
    AsciiString text(const NameKeyDictionary& dict, const char* name) { return dict.getAsciiString(key(name)); }

    // Parses a file holding `chunks` with the sides list's parsers.
    void readSides(const SidesListSpec& spec)
    {
        ChunkFileWriter out;
        writeSidesList(out, spec);
        parse(out.finish());
    }
    void parse(const std::string& bytes)
    {
        CachedFileInputStream stream;
        ASSERT_TRUE(stream.openBytes(bytes));
        ChunkFileReader file(stream);
        sides.registerParsers(file);
        if (!file.parse())
            throw ERROR_CORRUPT_FILE;
    }
    // The first script of side 0 after reading one list with `script`.
    Script* readOne(const ScriptSpec& script, const ScriptChunkVersions& versions = {})
    {
        SidesListSpec spec;
        spec.sides.push_back({sideProperties("PlyrA", "FactionA", true), {}});
        spec.scriptLists.push_back({{script}, {}});
        spec.scriptVersions = versions;
        readSides(spec);
        return sides.getSideInfo(0)->getScriptList()->scripts;
    }

    NameKeyGenerator keys;
    SidesList sides;
    ScriptBuilder build;

private:
    NameKeyGenerator* m_previousKeys = nullptr;
};

} // namespace Tests

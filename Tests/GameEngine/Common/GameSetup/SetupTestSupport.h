#pragma once
// The world a setup record reads, for its tests: a global data (default starting money 10000), the
// multiplayer settings with four colours, a map cache holding the two-player map "Maps\Foo\Foo.map"
// (CRC 0x1A2B) and a player-template store of three templates. No text store is installed, so slot
// texts are their labels.

#include "GameEngine/Common/GameSetup/PlayerTemplateQuery.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/Singletons.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"

#include <gtest/gtest.h>

namespace Tests {

class ThreePlayerTemplates : public PlayerTemplateQuery {
public:
    ThreePlayerTemplates() { installPlayerTemplateQuery(this); }
    ~ThreePlayerTemplates() override { removePlayerTemplateQuery(this); }
    int playerTemplateCount() const override { return 3; }
    UnicodeString playerTemplateDisplayName(int index) const override
    {
        static const char16_t* const names[] = {u"Faction A", u"Faction B", u"Faction C"};
        return names[index];
    }
};

class SetupWorld : public ::testing::Test {
protected:
    static constexpr uint32_t FOO_CRC = 0x1A2B;
    static constexpr const char* FOO_MAP = "Maps\\Foo\\Foo.map";

    SetupWorld()
    {
        global.defaultStartingCash = 10000;
        for (const char* color : {"Gold", "Red", "Blue", "Green"})
            multiplayer.newColorDefinition()->tooltipName = color;
        MapCacheEntry foo;
        foo.numPlayers = 2;
        foo.fileCRC = FOO_CRC;
        mapCache.store(FOO_MAP, foo);
    }

    TempFolder documents;
    GlobalData global{testEnvironment(documents.path())};
    MultiplayerSettings multiplayer;
    MapCache mapCache;
    ThreePlayerTemplates templates;
};

} // namespace Tests

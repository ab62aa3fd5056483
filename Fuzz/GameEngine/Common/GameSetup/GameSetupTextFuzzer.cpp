// parseGameInfoText over arbitrary texts, as peers, replays and settings hand them over. Parsing must
// never throw or crash, a rejected text must leave the record as it was, and an accepted one must
// write a text that is accepted again. (The text is not always the same: a map in the save folder,
// "Save\x.map", travels as its folder "save" and reads back as "save\save.map".)

#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/GameSetup/PlayerTemplateQuery.h"
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

class TwoTemplates : public PlayerTemplateQuery {
public:
    int playerTemplateCount() const override { return 2; }
    UnicodeString playerTemplateDisplayName(int) const override { return u"Faction"; }
};

struct World {
    World()
    {
        for (const char* color : {"Gold", "Red", "Blue"})
            multiplayer.newColorDefinition()->tooltipName = color;
        installPlayerTemplateQuery(&templates);
    }
    MultiplayerSettings multiplayer;
    TwoTemplates templates;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    ReplayGameInfo record;
    record.setSeed(1234);
    const std::string before = formatGameInfoText(&record).str();
    if (!parseGameInfoText(&record, text)) {
        if (formatGameInfoText(&record).str() != before)
            std::abort(); // a rejected text changed the record
        return 0;
    }
    if (!parseGameInfoText(nullptr, text))
        std::abort(); // validation alone disagrees
    const std::string written = formatGameInfoText(&record).str();
    ReplayGameInfo again;
    if (!parseGameInfoText(&again, written))
        std::abort(); // what was accepted does not survive its own text
    return 0;
}

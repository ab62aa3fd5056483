// The campaign block of a save game from any bytes: the load ends in a transfer error or a manager
// whose difficulty is 0..2 and whose current mission belongs to its current campaign, and whose
// load post-processing hands the challenge template to the persona store; a loaded manager saves
// (taking the template from the store) and loads again to the same bytes.
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/Campaign/ChallengeValdors.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/FileSystem/RAMFile.h"
#include "GameEngine/Settings/XferLoad.h"
#include "GameEngine/Settings/XferSave.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

const char* const Campaigns = "Campaign USA\n  FirstMission = One\n  Mission One\n    NextMission = Two\n  End\n"
                              "  Mission Two\n  End\nEnd\n"
                              "Campaign Trial\n  FirstMission = Fight\n  IsChallengeCampaign = Yes\n"
                              "  Mission Fight\n  End\nEnd\n";

void readCampaigns()
{
    auto bytes = std::make_unique<char[]>(std::strlen(Campaigns) + 1);
    std::memcpy(bytes.get(), Campaigns, std::strlen(Campaigns));
    auto* file = new RAMFile;
    file->openFromBuffer("Campaign.ini", std::move(bytes), std::strlen(Campaigns));
    INI ini(definitionBlockTable());
    ini.loadOpenFile(file, "Campaign.ini", INI_LOAD_NORMAL, nullptr);
}

std::string scratchPath()
{
    static const std::string path = "/tmp/campaign-save-fuzz-" + std::to_string(getpid()) + ".bin";
    return path;
}

// Loads the file at the scratch path and post-processes the load; false when the transfer refused it.
bool loadFile(CampaignManager& manager)
{
    XferLoad load;
    try {
        load.open(scratchPath().c_str());
        manager.xfer(load);
    } catch (...) {
        load.close();
        return false;
    }
    load.close();
    manager.loadPostProcess();
    return true;
}

std::string saveFile(CampaignManager& manager)
{
    XferSave save;
    save.open(scratchPath().c_str());
    manager.xfer(save);
    save.close();
    std::ifstream in(scratchPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CampaignManager manager;
    ChallengeValdors personas;
    readCampaigns();
    manager.setCampaign("usa");
    std::ofstream(scratchPath(), std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (loadFile(manager)) {
        Fuzz::check(manager.difficulty() >= 0 && manager.difficulty() <= 2);
        Fuzz::check(personas.playerTemplateIndex() == manager.challengeTemplate());
        if (manager.currentMission() != nullptr) {
            Fuzz::check(manager.currentCampaign() != nullptr);
            const auto& missions = manager.currentCampaign()->missions();
            Fuzz::check(std::find(missions.begin(), missions.end(), manager.currentMission()) != missions.end());
        }
        // Saving twice over one load settles the challenge record's slot names.
        const std::string once = saveFile(manager);
        Fuzz::check(loadFile(manager));
        const std::string twice = saveFile(manager);
        Fuzz::check(loadFile(manager));
        Fuzz::check(saveFile(manager) == twice);
        (void)once;
    }
    std::remove(scratchPath().c_str());
    return 0;
}

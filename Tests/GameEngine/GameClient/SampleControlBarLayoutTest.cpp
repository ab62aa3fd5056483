// The sample command bar's money window lies clear of every other window of the bar that can be
// shown (command and queue buttons, the power bar, the radar, the unit panel), where the layout
// puts it and where each sample bar scheme places it: with any selection its digits stay readable.
// Every button of the sample command sets shows a face of its own, so does what a button queues,
// and the bar's command and queue buttons draw them.

#include "Tests/Support/FileText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool overlaps(const Rect& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

TEST(SampleControlBarLayout, TheMoneyWindowOverlapsNoOtherWindow)
{
    const std::string layout =
        Tests::readFileText((std::filesystem::path(ORVANE_SAMPLE_DATA) / "Window/ControlBar.wnd").string());
    const std::regex window(
        R"re(SCREENRECT = UPPERLEFT: (\d+) (\d+), BOTTOMRIGHT: (\d+) (\d+)[^\n]*\n\s*NAME = "ControlBar\.wnd:(\w+)")re");
    std::map<std::string, Rect> windows;
    for (std::sregex_iterator m(layout.begin(), layout.end(), window), end; m != end; ++m)
        windows[(*m)[5]] = Rect{std::stoi((*m)[1]), std::stoi((*m)[2]), std::stoi((*m)[3]), std::stoi((*m)[4])};
    ASSERT_TRUE(windows.count("MoneyDisplay"));
    ASSERT_TRUE(windows.count("ButtonCommand01")) << "the walk found the command buttons";
    std::vector<std::pair<std::string, Rect>> placements{{"the layout", windows.at("MoneyDisplay")}};
    // Each scheme of the 800 x 600 layout's resolution puts the money on its own rectangle.
    const std::string schemes =
        Tests::readFileText((std::filesystem::path(ORVANE_SAMPLE_DATA) / "Data/INI/ControlBarScheme.ini").string());
    const std::regex scheme(
        R"re(ControlBarScheme (\w+)\s*\n\s*ScreenCreationRes = X:800 Y:600[^]*?MoneyUL = X:(\d+) Y:(\d+)\s*\n\s*MoneyLR = X:(\d+) Y:(\d+))re");
    for (std::sregex_iterator m(schemes.begin(), schemes.end(), scheme), end; m != end; ++m)
        placements.emplace_back("scheme " + (*m)[1].str(),
                                Rect{std::stoi((*m)[2]), std::stoi((*m)[3]), std::stoi((*m)[4]), std::stoi((*m)[5])});
    EXPECT_EQ(placements.size(), 4u) << "the layout and the three schemes of its resolution";
    // The bar itself and the panels that hold other windows (the command grid's frame, the queue's
    // and the unit panel's) are backgrounds, not windows the money could hide under.
    for (const char* background : {"ControlBarParent", "MoneyDisplay", "CommandWindow", "BeaconWindow",
                                   "UnderConstructionWindow", "OCLTimerWindow", "ObserverPlayerInfoWindow",
                                   "ObserverPlayerListWindow", "ProductionQueueWindow", "RightHUD", "WinUnitSelected"})
        windows.erase(background);
    for (const auto& [where, money] : placements)
        for (const auto& [name, rect] : windows)
            EXPECT_FALSE(money.overlaps(rect))
                << "MoneyDisplay (" << where << ", " << money.left << ", " << money.top << " .. " << money.right << ", "
                << money.bottom << ") overlaps " << name;
}

// The values of `key = value` lines inside each `<kind> <name>` ... `End` block of an INI text.
std::map<std::string, std::map<std::string, std::string>> blocks(const std::string& text, const std::string& kind)
{
    std::map<std::string, std::map<std::string, std::string>> found;
    const std::regex block("(^|\\n)" + kind + R"re( (\w+)\s*\n([^]*?)\nEnd)re");
    const std::regex field(R"re(^\s*(\w+)\s*=\s*(\S+))re");
    for (std::sregex_iterator m(text.begin(), text.end(), block), end; m != end; ++m) {
        std::map<std::string, std::string>& fields = found[(*m)[2]];
        std::istringstream lines((*m)[3].str());
        for (std::string line; std::getline(lines, line);)
            if (std::smatch f; std::regex_search(line, f, field))
                fields.emplace(f[1], f[2]);
    }
    return found;
}

TEST(SampleControlBarLayout, EveryCommandButtonShowsAFaceOfItsOwn)
{
    const std::filesystem::path data(ORVANE_SAMPLE_DATA);
    const auto buttons = blocks(Tests::readFileText((data / "Data/INI/CommandButton.ini").string()), "CommandButton");
    const auto images =
        blocks(Tests::readFileText((data / "Data/INI/MappedImages/TextureSize_512/SampleButtons.ini").string()),
               "MappedImage");
    const auto sets = blocks(Tests::readFileText((data / "Data/INI/CommandSet.ini").string()), "CommandSet");
    ASSERT_GE(sets.size(), 10u) << "the walk found the command sets";
    // A face's name belongs to the button sheet alone (another file's image of that name would
    // replace it, whichever is read last).
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data / "Data/INI/MappedImages")) {
        if (entry.path().filename() == "SampleButtons.ini" || entry.path().extension() != ".ini")
            continue;
        for (const auto& [name, fields] : blocks(Tests::readFileText(entry.path().string()), "MappedImage"))
            EXPECT_FALSE(images.count(name)) << name << " is defined in " << entry.path().filename() << " too";
    }
    for (const auto& [set, slots] : sets) {
        std::map<std::string, std::string> faceOwners; // face -> the button showing it in this set
        for (const auto& [slot, button] : slots) {
            const auto found = buttons.find(button);
            ASSERT_NE(found, buttons.end()) << set << " slot " << slot << ": " << button;
            const auto face = found->second.find("ButtonImage");
            ASSERT_NE(face, found->second.end()) << button << " (in " << set << ") has no face";
            EXPECT_TRUE(images.count(face->second)) << button << ": no mapped image " << face->second;
            const auto [owner, fresh] = faceOwners.emplace(face->second, button);
            EXPECT_TRUE(fresh || owner->second == button)
                << set << ": " << button << " and " << owner->second << " share the face " << face->second;
        }
    }
    // What a build or upgrade button puts into the production queue shows a face there too.
    std::map<std::string, std::map<std::string, std::string>> objects;
    for (const auto& file : std::filesystem::directory_iterator(data / "Data/INI/Object"))
        if (file.path().extension() == ".ini")
            objects.merge(blocks(Tests::readFileText(file.path().string()), "Object"));
    const auto upgrades = blocks(Tests::readFileText((data / "Data/INI/Upgrade.ini").string()), "Upgrade");
    int queued = 0;
    for (const auto& [button, fields] : buttons) {
        const auto command = fields.find("Command");
        if (command == fields.end())
            continue;
        const bool unit = command->second == "UNIT_BUILD";
        if (!unit && command->second != "PLAYER_UPGRADE" && command->second != "OBJECT_UPGRADE")
            continue;
        const auto& table = unit ? objects : upgrades;
        const auto what = fields.find(unit ? "Object" : "Upgrade");
        ASSERT_NE(what, fields.end()) << button;
        const auto built = table.find(what->second);
        ASSERT_NE(built, table.end()) << button << " queues " << what->second << ", which the sample data lacks";
        const auto face = built->second.find("ButtonImage");
        ASSERT_NE(face, built->second.end()) << what->second << " (queued by " << button << ") has no face";
        EXPECT_TRUE(images.count(face->second)) << what->second << ": no mapped image " << face->second;
        ++queued;
    }
    EXPECT_GE(queued, 8) << "the build and upgrade buttons were found";
    // The bar's command and queue buttons draw their image (and the bar's overlays for the pointer and
    // a press).
    const std::string layout = Tests::readFileText((data / "Window/ControlBar.wnd").string());
    const std::regex command(R"re(NAME = "ControlBar\.wnd:Button(Command|Queue)\d\d";\s*\n\s*STATUS = ([\w+]+);)re");
    std::map<std::string, int> count;
    for (std::sregex_iterator m(layout.begin(), layout.end(), command), end; m != end; ++m) {
        ++count[(*m)[1]];
        EXPECT_EQ((*m)[2], "ENABLED+IMAGE+USE_OVERLAY_STATES") << (*m)[0];
    }
    EXPECT_EQ(count["Command"], 18);
    EXPECT_EQ(count["Queue"], 9);
}

} // namespace

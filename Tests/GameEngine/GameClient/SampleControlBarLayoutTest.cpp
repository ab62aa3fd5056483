// The sample command bar's money window lies clear of every other window of the bar that can be
// shown (command and queue buttons, the power bar, the radar, the unit panel), where the layout
// puts it and where each sample bar scheme places it: with any selection its digits stay readable.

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
    const std::string layout = Tests::readFileText((std::filesystem::path(ORVANE_SAMPLE_DATA) / "Window/ControlBar.wnd").string());
    const std::regex window(
        R"re(SCREENRECT = UPPERLEFT: (\d+) (\d+), BOTTOMRIGHT: (\d+) (\d+)[^\n]*\n\s*NAME = "ControlBar\.wnd:(\w+)")re");
    std::map<std::string, Rect> windows;
    for (std::sregex_iterator m(layout.begin(), layout.end(), window), end; m != end; ++m)
        windows[(*m)[5]] = Rect{std::stoi((*m)[1]), std::stoi((*m)[2]), std::stoi((*m)[3]), std::stoi((*m)[4])};
    ASSERT_TRUE(windows.count("MoneyDisplay"));
    ASSERT_TRUE(windows.count("ButtonCommand01")) << "the walk found the command buttons";
    std::vector<std::pair<std::string, Rect>> placements{{"the layout", windows.at("MoneyDisplay")}};
    // Each scheme of the 800 x 600 layout's resolution puts the money on its own rectangle.
    const std::string schemes = Tests::readFileText((std::filesystem::path(ORVANE_SAMPLE_DATA) / "Data/INI/ControlBarScheme.ini").string());
    const std::regex scheme(R"re(ControlBarScheme (\w+)\s*\n\s*ScreenCreationRes = X:800 Y:600[^]*?MoneyUL = X:(\d+) Y:(\d+)\s*\n\s*MoneyLR = X:(\d+) Y:(\d+))re");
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
            EXPECT_FALSE(money.overlaps(rect)) << "MoneyDisplay (" << where << ", " << money.left << ", " << money.top
                                               << " .. " << money.right << ", " << money.bottom << ") overlaps " << name;
}

} // namespace

// The sample command bar's money window lies clear of every other window of the bar that can be
// shown (command and queue buttons, the power bar, the radar, the unit panel): with any selection
// its digits stay readable.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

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
    std::ifstream in(std::filesystem::path(ORVANE_SAMPLE_DATA) / "Window/ControlBar.wnd", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string layout = text.str();
    const std::regex window(
        R"re(SCREENRECT = UPPERLEFT: (\d+) (\d+), BOTTOMRIGHT: (\d+) (\d+)[^\n]*\n\s*NAME = "ControlBar\.wnd:(\w+)")re");
    std::map<std::string, Rect> windows;
    for (std::sregex_iterator m(layout.begin(), layout.end(), window), end; m != end; ++m)
        windows[(*m)[5]] = Rect{std::stoi((*m)[1]), std::stoi((*m)[2]), std::stoi((*m)[3]), std::stoi((*m)[4])};
    ASSERT_TRUE(windows.count("MoneyDisplay"));
    ASSERT_TRUE(windows.count("ButtonCommand01")) << "the walk found the command buttons";
    const Rect money = windows.at("MoneyDisplay");
    // The bar itself and the panels that hold other windows (the command grid's frame, the queue's
    // and the unit panel's) are backgrounds, not windows the money could hide under.
    for (const char* background : {"ControlBarParent", "MoneyDisplay", "CommandWindow", "BeaconWindow",
                                   "UnderConstructionWindow", "OCLTimerWindow", "ObserverPlayerInfoWindow",
                                   "ObserverPlayerListWindow", "ProductionQueueWindow", "RightHUD", "WinUnitSelected"})
        windows.erase(background);
    for (const auto& [name, rect] : windows)
        EXPECT_FALSE(money.overlaps(rect)) << "MoneyDisplay (" << money.left << ", " << money.top << " .. " << money.right
                                           << ", " << money.bottom << ") overlaps " << name;
}

} // namespace

// The LAN screens of the windowed program played with the pointer on the test's virtual X server:
// main menu → Multiplayer → Network opens the LAN lobby (loopback only, -netzLokal 1), Host opens
// the LAN game options screen with the local player in slot 0, Select Map lays the LAN map selection
// over it and OK puts the chosen map on the screen, Back leaves the game for the lobby, the lobby's
// Back returns to the main menu and Exit ends the program. Each screen is saved as PNG.

#include "Tests/Main/ScreenUser.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lan_menus_gpu_test {
namespace {

// Layout positions (800 x 600) at the window's 640 x 480.
std::pair<int, int> at(int layoutX, int layoutY)
{
    return {layoutX * 4 / 5, layoutY * 4 / 5};
}

// The pixels within 12 levels of r, g, b in the layout rectangle (left, top, right, bottom).
int colourIn(const std::vector<uint8_t>& pixels, int left, int top, int right, int bottom, int r, int g, int b)
{
    int count = 0;
    for (int y = top * 4 / 5; y < bottom * 4 / 5; ++y)
        for (int x = left * 4 / 5; x < right * 4 / 5; ++x) {
            const Tests::ShotColour c = Tests::Shot_Pixel(pixels, MENU_WIDTH, MENU_HEIGHT, x, y);
            count += std::abs(c.r - r) <= 12 && std::abs(c.g - g) <= 12 && std::abs(c.b - b) <= 12 ? 1 : 0;
        }
    return count;
}

// Text pixels (the layouts' 240, 240, 240; borders are darker) in the layout rectangle.
int textIn(const std::vector<uint8_t>& pixels, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top * 4 / 5; y < bottom * 4 / 5; ++y)
        for (int x = left * 4 / 5; x < right * 4 / 5; ++x) {
            const Tests::ShotColour c = Tests::Shot_Pixel(pixels, MENU_WIDTH, MENU_HEIGHT, x, y);
            count += c.r > 225 && c.g > 225 && c.b > 225 ? 1 : 0;
        }
    return count;
}

TEST(LanMenus, TheLanLobbyAndGameOptionsArePlayedWithThePointer)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on the test's virtual X server (xvfb-run -a)";
    WindowedRun run;
    Tests::ChildRun command = run.command(true, MENU_WIDTH, MENU_HEIGHT);
    command.arguments.insert(command.arguments.end(), {"-netzLokal", "1"});
    command.timeoutSeconds = 570;
    ProgramThread program(command);
    const auto row = [](int index) { return at(145, 167 + 44 * index); };
    const auto [menuFillX, menuFillY] = std::pair{row(0).first - 80, row(0).second};
    {
        ScreenUser user;
        ASSERT_TRUE(user.connected());
        ASSERT_TRUE(user.findWindow(MENU_WIDTH, MENU_HEIGHT, 120)) << "no 640 x 480 window appeared";
        const auto giveUp = [&](const char* name) {
            saveCapture(name, user.capture());
            user.closeWindow(); // the program ends now, not at its time-out
        };
        if (!user.revealMenu(menuFillX, menuFillY, 120)) {
            giveUp("LanMenusNoMenu");
            FAIL() << "the default menu never showed";
        }
        // Multiplayer shows its sub-menu (the right border); Network, in the same row, the lobby.
        const auto [borderX, borderY] = at(670, 133);
        if (!user.clickUntil(row(1).first, row(1).second, borderX, borderY, 167, 134, 94, 15, 4)) {
            giveUp("LanMenusNoMultiplayer");
            FAIL() << "Multiplayer did nothing";
        }
        const auto [hostFillX, hostFillY] = at(55, 557);
        if (!user.clickUntil(row(1).first, row(1).second, hostFillX, hostFillY, 60, 90, 150, 15, 4)) {
            giveUp("LanMenusNoLobby");
            FAIL() << "Network did not open the LAN lobby";
        }
        saveCapture("LanMenusLobby", user.capture());

        // Host: the game options screen, the host's accept marker green and his name in slot 0.
        const auto [markerX, markerY] = at(28, 71);
        if (!user.clickUntil(at(115, 557).first, at(115, 557).second, markerX, markerY, 0, 255, 0, 15, 4)) {
            giveUp("LanMenusNoGameOptions");
            FAIL() << "Host did not open the LAN game options screen";
        }
        user.move(at(400, 590).first, at(400, 590).second); // off the slot rows
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::vector<uint8_t> options = user.capture();
        saveCapture("LanMenusGameOptions", options);
        const int nameText = textIn(options, 48, 62, 175, 80);
        std::cout << "slot 0 name: " << nameText << " text pixels" << std::endl;
        EXPECT_GT(nameText, 20) << "slot 0 shows no name (a name of three letters or more)";
        EXPECT_EQ(textIn(options, 48, 92, 175, 110) > 10, true) << "slot 1 shows no state";

        // Select Map: the overlay's list where the colour columns were; its first row and OK.
        const auto [listX, listY] = at(380, 300);
        if (!user.clickUntil(at(670, 335).first, at(670, 335).second, listX, listY, 20, 30, 60, 15, 4)) {
            giveUp("LanMenusNoMapSelect");
            FAIL() << "Select Map opened nothing";
        }
        saveCapture("LanMenusMapSelect", user.capture());
        user.click(at(300, 74).first, at(300, 74).second);
        const auto [okX, okY] = at(727, 302);
        const auto [startFillX, startFillY] = at(610, 567);
        if (!user.clickUntil(okX, okY, startFillX, startFillY, 60, 90, 150, 15, 1) ||
            !user.waitForColour(markerX, markerY, 0, 255, 0, 15)) {
            giveUp("LanMenusMapSelectStays");
            FAIL() << "OK did not close the map selection";
        }
        user.move(at(400, 590).first, at(400, 590).second);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::vector<uint8_t> chosen = user.capture();
        saveCapture("LanMenusMapChosen", chosen);
        // The two-player map's two start buttons (fill 60, 90, 150, about 200 pixels each at this
        // size) on the preview.
        const int startButtons = colourIn(chosen, 562, 62, 778, 278, 60, 90, 150);
        std::cout << "start-button fill on the preview: " << startButtons << " pixels" << std::endl;
        EXPECT_GT(startButtons, 300) << "fewer than two start buttons on the map";
        EXPECT_LT(startButtons, 500) << "more than two start buttons on the map";

        // Back leaves the game: the lobby again; its Back: the main menu; Exit ends the program.
        if (!user.clickUntil(at(110, 567).first, at(110, 567).second, hostFillX, hostFillY, 60, 90, 150, 15, 4)) {
            giveUp("LanMenusNoLobbyAgain");
            FAIL() << "Back did not return to the lobby";
        }
        if (!user.clickUntil(at(685, 557).first, at(685, 557).second, menuFillX, menuFillY, 60, 90, 150, 15, 4)) {
            giveUp("LanMenusNoMenuAgain");
            FAIL() << "the lobby's Back did not return to the main menu";
        }
        saveCapture("LanMenusMainMenuAgain", user.capture());
        for (int tries = 0; tries < 10 && !program.ended(); ++tries) {
            user.click(row(6).first, row(6).second);
            for (int wait = 0; wait < 25 && !program.ended(); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    const Tests::ChildResult& result = program.join();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string layer = Tests::readFileText(run.folder.path("layer.txt"));
    EXPECT_EQ(layer.find("Validation Error"), std::string::npos) << layer;
}

} // namespace
} // namespace lan_menus_gpu_test

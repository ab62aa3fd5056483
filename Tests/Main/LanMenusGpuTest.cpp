// The LAN screens of the windowed program played with the pointer on the test's virtual X server:
// main menu → Multiplayer → Network opens the LAN lobby (loopback only, -netzLokal 1), Host opens
// the LAN game options screen with the local player in slot 0, Select Map lays the LAN map selection
// over it and OK puts the chosen map on the screen, Back leaves the game for the lobby, the lobby's
// Back returns to the main menu and Exit ends the program. Two programs on the same display play a
// LAN match from the menus to its end. Each screen is saved as PNG.

#include "Tests/Main/CrcLog.h"
#include "Tests/Main/ScreenUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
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
        user.waitForStill(10); // the sub-menu's transition plays out first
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
        const int startButtons = colourIn(chosen, 636, 62, 778, 204, 60, 90, 150);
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

constexpr long MatchFrames = 600;

// The newest replay file below the folder; empty when none.
std::string newestReplay(const std::string& folder)
{
    std::string newest;
    std::filesystem::file_time_type newestTime{};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".rep" &&
            (newest.empty() || entry.last_write_time() > newestTime)) {
            newest = entry.path().string();
            newestTime = entry.last_write_time();
        }
    return newest;
}

// The host's and the member's program on one display: Multiplayer → Network on both, Host on the
// first, the game listed on the second and joined, Accept there, Start on the host; the match the
// lobby starts (from the same setup revision) runs on both, each player sends his rover somewhere
// with the pointer, their CRC logs agree frame by frame past frame 600 and the orders, the host
// quits, the member, left alone, has won: his victory window shows and his game ends by itself on
// his score screen, the host's shows too, and each program's replay plays back with the CRCs it
// logged.
TEST(LanMenus, TwoProgramsHostJoinAndStartAMatchThatRunsInStep)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on the test's virtual X server (xvfb-run -a)";
    WindowedRun hostRun;
    WindowedRun memberRun;
    const auto commandOf = [](WindowedRun& run, const char* instance) {
        // The right button gives orders, the left one selects.
        run.folder.makeFolder("home/Documents/Orvane/Tidecrest");
        std::ofstream(run.folder.path("home/Documents/Orvane/Tidecrest/Options.ini")) << "UseAlternateMouse = yes\n";
        Tests::ChildRun command = run.command(true, MENU_WIDTH, MENU_HEIGHT);
        command.arguments.insert(command.arguments.end(),
                                 {"-netzLokal", instance, "-mehrfach", "-crcLog", "diag.txt", "-crcLogInterval", "1"});
        command.timeoutSeconds = 570;
        return command;
    };
    ProgramThread hostProgram(commandOf(hostRun, "1"));
    ScreenUser host;
    ASSERT_TRUE(host.connected());
    ASSERT_TRUE(host.findWindow(MENU_WIDTH, MENU_HEIGHT, 120)) << "the host's window never appeared";
    ProgramThread memberProgram(commandOf(memberRun, "2"));
    ScreenUser member;
    ASSERT_TRUE(member.connected());
    ASSERT_TRUE(member.findWindow(MENU_WIDTH, MENU_HEIGHT, 120, host.window())) << "the member's window never appeared";
    const auto giveUp = [&](const char* name, ScreenUser& user) {
        saveCapture(name, user.capture());
        host.closeWindow();
        member.closeWindow();
    };

    const auto row = [](int index) { return at(145, 167 + 44 * index); };
    const auto [menuFillX, menuFillY] = std::pair{row(0).first - 80, row(0).second};
    const auto [borderX, borderY] = at(670, 133);
    const auto [hostFillX, hostFillY] = at(55, 557);
    const auto openLobby = [&](ScreenUser& user) {
        user.raise();
        if (!user.revealMenu(menuFillX, menuFillY, 120) ||
            !user.clickUntil(row(1).first, row(1).second, borderX, borderY, 167, 134, 94, 15, 4))
            return false;
        user.waitForStill(10); // the sub-menu's transition plays out first
        return user.clickUntil(row(1).first, row(1).second, hostFillX, hostFillY, 60, 90, 150, 15, 4);
    };
    if (!openLobby(host)) {
        giveUp("LanMatchNoHostLobby", host);
        FAIL() << "the host's program did not open the LAN lobby";
    }
    const auto [greenX, greenY] = at(28, 71);
    if (!host.clickUntil(at(115, 557).first, at(115, 557).second, greenX, greenY, 0, 255, 0, 15, 4)) {
        giveUp("LanMatchNoHostedGame", host);
        FAIL() << "Host did not open the LAN game options screen";
    }
    if (!openLobby(member)) {
        giveUp("LanMatchNoMemberLobby", member);
        FAIL() << "the member's program did not open the LAN lobby";
    }
    // The hosted game appears in the member's game list (its first row gets text).
    bool listed = false;
    for (int tries = 0; tries < 150 && !listed; ++tries) {
        listed = textIn(member.capture(), 275, 122, 460, 140) > 20;
        if (!listed)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    saveCapture("LanMatchLobby", member.capture());
    if (!listed) {
        giveUp("LanMatchNotListed", member);
        FAIL() << "the hosted game never appeared in the member's list";
    }
    // The game's row, then Join: the member's setup screen with his red accept marker in slot 1.
    member.click(at(330, 131).first, at(330, 131).second);
    const auto [redX, redY] = at(28, 101);
    if (!member.clickUntil(at(280, 557).first, at(280, 557).second, redX, redY, 255, 0, 0, 15, 4)) {
        giveUp("LanMatchNotJoined", member);
        FAIL() << "Join did not seat the member";
    }
    // Accept on the member; the host sees the member's marker turn green.
    const auto [startX, startY] = at(690, 567);
    if (!member.clickUntil(startX, startY, redX, redY, 0, 255, 0, 15, 4)) {
        giveUp("LanMatchNotAccepted", member);
        FAIL() << "Accept did not mark the member";
    }
    host.raise();
    if (!host.waitForColour(redX, redY, 0, 255, 0, 30)) {
        giveUp("LanMatchHostSawNoAccept", host);
        FAIL() << "the host never saw the member accept";
    }
    saveCapture("LanMatchGameOptions", host.capture());
    // Start with everyone accepted runs the countdown and disables Start (its disabled fill).
    const auto [startFillX, startFillY] = at(610, 567);
    if (!host.clickUntil(startX, startY, startFillX, startFillY, 50, 50, 60, 15, 4)) {
        giveUp("LanMatchNotStarted", host);
        FAIL() << "Start did not start the countdown";
    }

    // The match: both CRC logs grow to frame 300 (waiting on the games' own frames; the wall time
    // only guards a match that stopped).
    const auto lastFrame = [](const WindowedRun& run) {
        const auto lines = Tests::crcLogLines(run.folder.path("diag.txt"));
        return lines.empty() ? -1 : static_cast<long>(lines.rbegin()->first);
    };
    // Each player then selects his rover with a click and sends it with a right click to open
    // ground 100 world units away, on the side away from his workshop: the rover drives toward it
    // (it comes 5 units nearer within 90 frames; a click the busy program missed is given again).
    // The frame of the order, or 0 when none was obeyed.
    const auto orderAMove = [](const ScreenUser& user, const WindowedRun& run, const ProgramThread& program,
                               const char* who) -> unsigned {
        user.raise();
        const LoggedGame game(run.folder.path("diag.txt"), program.endedFlag());
        const auto named = [](const LoggedFrame& f, const char* name) -> std::optional<LoggedObject> {
            for (const LoggedObject& object : f.objects)
                if (object.name == name)
                    return object;
            return std::nullopt;
        };
        const std::optional<LoggedFrame> seen = game.waitForFrames(300, [&](const LoggedFrame& f) {
            return named(f, "SampleRover").has_value() && named(f, "SampleWorkshop").has_value();
        });
        EXPECT_TRUE(seen) << "the " << who << " sees no rover and workshop of his";
        if (!seen)
            return 0;
        const LoggedObject rover = *named(*seen, "SampleRover");
        const LoggedObject workshop = *named(*seen, "SampleWorkshop");
        EXPECT_TRUE(game.select(user, rover.id)) << "the " << who << "'s click did not select his rover";
        const float away = std::atan2(rover.y - workshop.y, rover.x - workshop.x);
        std::optional<std::pair<int, int>> aim;
        float targetX = 0.0f;
        float targetY = 0.0f;
        for (const float turn : {0.0f, 0.5f, -0.5f, 1.0f, -1.0f}) {
            targetX = rover.x + 100.0f * std::cos(away + turn);
            targetY = rover.y + 100.0f * std::sin(away + turn);
            const std::optional<LoggedObject> now = findObject(game.last(), rover.id);
            aim = game.aimAtGround(user, targetX, targetY, now ? now->screenX : rover.screenX,
                                   (now ? now->screenY : rover.screenY) - 40);
            if (aim)
                break;
        }
        EXPECT_TRUE(aim) << "the " << who << "'s window shows no ground 100 units from his rover";
        if (!aim)
            return 0;
        for (int tries = 0; tries < 3; ++tries) {
            const std::optional<LoggedObject> before = findObject(game.last(), rover.id);
            if (!before)
                break;
            const float distance = std::hypot(targetX - before->x, targetY - before->y);
            user.click(aim->first, aim->second, 3);
            const unsigned orderFrame = game.last().frame;
            const bool driving =
                game.waitForFrames(90,
                                   [&](const LoggedFrame& f) {
                                       const std::optional<LoggedObject> o = findObject(f, rover.id);
                                       return o && std::hypot(targetX - o->x, targetY - o->y) < distance - 5.0f;
                                   })
                    .has_value();
            std::cout << "the " << who << "'s move order at frame " << orderFrame << ": rover " << rover.id << " from "
                      << before->x << ", " << before->y << " to " << targetX << ", " << targetY << " (screen "
                      << aim->first << ", " << aim->second << ")" << (driving ? "" : " not obeyed") << std::endl;
            if (driving) {
                user.move(at(60, 300).first, at(60, 300).second);
                return orderFrame;
            }
        }
        ADD_FAILURE() << "the " << who << "'s right click did not move his rover";
        return 0;
    };

    // Each window once the map shows (the fade-in of the map's first 33 frames is over).
    bool hostShot = false, memberShot = false, ordered = false;
    unsigned hostOrder = 0, memberOrder = 0;
    // Both play at least 600 frames, and 90 past the later order.
    const auto goal = [&] {
        return std::max<long>(MatchFrames, static_cast<long>(std::max(hostOrder, memberOrder)) + 90);
    };
    for (int tries = 0; tries < 3000 && (!ordered || lastFrame(hostRun) < goal() || lastFrame(memberRun) < goal());
         ++tries) {
        if (hostProgram.ended() || memberProgram.ended())
            break;
        if (!hostShot && lastFrame(hostRun) >= 60) {
            host.raise();
            saveCapture("LanMatchHostMap", host.capture());
            hostShot = true;
        }
        if (!memberShot && lastFrame(memberRun) >= 60) {
            member.raise();
            saveCapture("LanMatchMemberMap", member.capture());
            memberShot = true;
        }
        if (hostShot && memberShot && !ordered) {
            hostOrder = orderAMove(host, hostRun, hostProgram, "host");
            memberOrder = orderAMove(member, memberRun, memberProgram, "member");
            ordered = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const long hostFrames = lastFrame(hostRun);
    const long memberFrames = lastFrame(memberRun);
    std::cout << "frames logged: host " << hostFrames << ", member " << memberFrames << std::endl;

    // The host quits: Esc, the quit menu's Exit (the network game's menu has Surrender above it)
    // and Yes. The member, left alone, has won: the victory window shows over his map and his game
    // ends by itself on his score screen (its Ok button's fill where the lobby's Host button was);
    // the host's score screen shows too.
    const std::pair<int, int> exitFill = at(320, 379);
    const std::pair<int, int> scoreFill = at(55, 557); // where the lobby's Host button was
    const std::pair<int, int> yesFill = at(240, 355);
    // The victory window (250..550 x 120..180): its fill beside its centred text.
    const std::vector<std::pair<int, int>> victoryFill = {at(256, 126), at(544, 126), at(256, 174), at(544, 174)};
    const auto askToExit = [&] {
        host.raise();
        bool quitMenu = false;
        for (int tries = 0; tries < 8 && !quitMenu; ++tries) {
            // A left click on open ground (no order) gives the window the keyboard.
            host.click(at(60, 300).first, at(60, 300).second);
            host.pressKey(XK_Escape);
            quitMenu = host.waitForColour(exitFill.first, exitFill.second, 60, 90, 150, 5);
        }
        if (!quitMenu) {
            saveCapture("LanMatchNoQuitMenuHost", host.capture());
            ADD_FAILURE() << "Esc showed the host no quit menu";
            return false;
        }
        saveCapture("LanMatchQuitMenu", host.capture());
        // Surrender is offered to a player in the match.
        const auto [surrenderX, surrenderY] = at(320, 329);
        EXPECT_TRUE(host.waitForColour(surrenderX, surrenderY, 60, 90, 150, 5)) << "the host is offered no Surrender";
        const bool asked =
            host.clickUntil(at(400, 379).first, at(400, 379).second, yesFill.first, yesFill.second, 60, 90, 150, 10, 3);
        EXPECT_TRUE(asked) << "Exit asked the host nothing";
        return asked;
    };
    if (askToExit()) {
        // Yes, given again while the host's question still shows and the member has seen nothing.
        bool victory = false;
        bool memberScore = false;
        for (int tries = 0; tries < 3 && !victory && !memberScore; ++tries) {
            host.raise();
            if (!host.waitForColour(yesFill.first, yesFill.second, 60, 90, 150, 1))
                break;
            host.click(at(280, 355).first, at(280, 355).second);
            member.raise();
            for (int polls = 0; polls < 150 && !victory && !memberScore; ++polls) {
                const std::vector<uint8_t> seen = member.capture();
                const auto shows = [&](std::pair<int, int> place, int r, int g, int b) {
                    const Tests::ShotColour c =
                        Tests::Shot_Pixel(seen, MENU_WIDTH, MENU_HEIGHT, place.first, place.second);
                    return std::abs(c.r - r) <= 12 && std::abs(c.g - g) <= 12 && std::abs(c.b - b) <= 12;
                };
                // Its fill inside each of its four corners and its text.
                victory = std::all_of(victoryFill.begin(), victoryFill.end(),
                                      [&](std::pair<int, int> place) { return shows(place, 20, 60, 30); }) &&
                          textIn(seen, 250, 120, 550, 180) > 50;
                memberScore = !victory && shows(scoreFill, 60, 90, 150);
                if (victory)
                    saveCapture("LanMatchMemberVictory", seen);
                if (!victory && !memberScore)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        EXPECT_TRUE(victory) << "the member, left alone, saw no victory window";
        // The end of the game's countdown: 120 of the member's frames, however slowly they come.
        memberScore = memberScore || member.waitForColour(scoreFill.first, scoreFill.second, 60, 90, 150, 120);
        EXPECT_TRUE(memberScore) << "the member's score screen never showed";
        saveCapture("LanMatchMemberScore", member.capture());
        host.raise();
        EXPECT_TRUE(host.waitForColour(scoreFill.first, scoreFill.second, 60, 90, 150, 30))
            << "the host's score screen never showed";
        saveCapture("LanMatchHostScore", host.capture());
    }
    const long hostLast = lastFrame(hostRun);
    const long memberLast = lastFrame(memberRun);
    std::cout << "last frames: host " << hostLast << ", member " << memberLast << std::endl;
    host.closeWindow();
    member.closeWindow();
    const Tests::ChildResult& hostResult = hostProgram.join();
    const Tests::ChildResult& memberResult = memberProgram.join();
    ASSERT_GE(hostFrames, MatchFrames) << hostRun.engineLog();
    ASSERT_GE(memberFrames, MatchFrames) << memberRun.engineLog();
    // The member played on past the host's leave until his victory's countdown ended the game.
    EXPECT_GT(memberLast, hostLast) << "the member's match stopped when the host left";
    EXPECT_NE(memberRun.engineLog().find("script victory: the game ends with Menus/Victorious.wnd"), std::string::npos)
        << memberRun.engineLog();
    // Both lobbies started the match from the same setup.
    const auto startRevision = [](const std::string& log) {
        const std::string marker = "the match starts with setup revision ";
        const std::size_t at = log.find(marker);
        return at == std::string::npos ? std::string()
                                       : log.substr(at + marker.size(), log.find('\n', at) - at - marker.size());
    };
    const std::string hostRevision = startRevision(hostRun.engineLog());
    std::cout << "setup revision at the start: host " << hostRevision << ", member "
              << startRevision(memberRun.engineLog()) << std::endl;
    EXPECT_FALSE(hostRevision.empty()) << hostRun.engineLog();
    EXPECT_EQ(startRevision(memberRun.engineLog()), hostRevision);
    const auto hostCrcs = Tests::crcLogLines(hostRun.folder.path("diag.txt"));
    const auto memberCrcs = Tests::crcLogLines(memberRun.folder.path("diag.txt"));
    // Every frame both played before the host quit, the move orders among them.
    const long inStep = std::min(hostFrames, memberFrames);
    EXPECT_GT(hostOrder, 0u);
    EXPECT_GT(memberOrder, 0u);
    EXPECT_LE(std::max(hostOrder, memberOrder) + 90, static_cast<unsigned>(inStep)) << "the orders came too late";
    int compared = 0;
    for (const auto& [frame, crc] : hostCrcs)
        if (const auto other = memberCrcs.find(frame); other != memberCrcs.end() && frame <= inStep) {
            EXPECT_EQ(crc, other->second) << "frame " << frame;
            ++compared;
        }
    std::cout << compared << " frames compared" << std::endl;
    EXPECT_GE(compared, MatchFrames);

    // Each program's replay of the match plays back headless with the CRCs its match logged.
    for (WindowedRun* run : {&hostRun, &memberRun}) {
        const std::string replay = newestReplay(run->folder.path("home"));
        ASSERT_FALSE(replay.empty()) << "no replay was written";
        Tests::ChildRun playback = run->command(false, MENU_WIDTH, MENU_HEIGHT);
        playback.arguments = {"-replay", replay, "-runner", "-crcLog", "pb.txt", "-crcLogInterval", "1"};
        playback.outputFile = run->folder.path("playback.txt");
        playback.timeoutSeconds = 300;
        const Tests::ChildResult played = Tests::runChild(playback);
        const auto live = Tests::crcLogLines(run->folder.path("diag.txt"));
        const auto back = Tests::crcLogLines(run->folder.path("pb.txt"));
        int equal = 0, differing = 0;
        for (const auto& [frame, crc] : back)
            if (const auto logged = live.find(frame); logged != live.end())
                (logged->second == crc ? equal : differing) += 1;
        std::cout << replay << ": exit code " << played.exitCode << ", " << equal << " frames equal, " << differing
                  << " differ" << std::endl;
        EXPECT_GE(equal, MatchFrames - 10) << played.output;
        EXPECT_EQ(differing, 0);
    }
    EXPECT_FALSE(hostResult.timedOut);
    EXPECT_FALSE(memberResult.timedOut);
    for (const WindowedRun* run : {&hostRun, &memberRun}) {
        const std::string layer = Tests::readFileText(run->folder.path("layer.txt"));
        EXPECT_EQ(layer.find("Validation Error"), std::string::npos) << layer;
    }
}

} // namespace
} // namespace lan_menus_gpu_test

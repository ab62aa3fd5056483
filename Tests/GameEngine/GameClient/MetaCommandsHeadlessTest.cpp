// Key bindings and hot keys in a headless skirmish on the sample data: key messages go through the
// engine's main window procedure; Ctrl+F2 saves the first camera bookmark and F2 restores it; the
// release of a letter registered as a hot key presses its window.
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/Input/HotKey.h"
#include "GameEngine/GameClient/View.h"
#include "Tests/Support/HeadlessMatch.h"
#include "Tests/Support/MessageScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr uint8_t ScanLeftCtrl = 0x1D;
constexpr uint8_t ScanF2 = 0x3C;
constexpr uint8_t ScanB = 0x30;

struct Pressed {
    uint32_t message = 0;
    WindowMsgData button = 0;
};
std::vector<Pressed> g_pressed;

// The bar's parent handles the selection as a click on the button: it records it and sends the
// order a stop button gives.
WindowMsgHandledType barParent(GameWindow*, uint32_t message, WindowMsgData data1, WindowMsgData)
{
    g_pressed.push_back({message, data1});
    if (message == WMSG_SELECTED && TheMessageStream != nullptr)
        TheMessageStream->newMessage(MSG_DO_STOP);
    return MSG_HANDLED;
}

TEST(MetaCommandsHeadless, BookmarkAndHotKey)
{
    Tests::HeadlessMatch match({});
    ASSERT_EQ(match.fatal(), "");
    ASSERT_TRUE(match.start(Tests::blueAgainstRedSetup(), 196));
    match.run(5);
    const auto key = [&](uint32_t message, uint8_t scan) {
        const bool release = message == Os::WM_KEYUP;
        Os::WindowMessage sent;
        sent.message = message;
        sent.lParam = static_cast<int64_t>(1u | (uint64_t{scan} << 16) | (release ? (1u << 30) | (1u << 31) : 0u));
        match.engine().mainWindowProc(sent);
        match.run(1);
    };
    Tests::MessageScript script([&](const Os::WindowMessage& m) { return match.engine().mainWindowProc(m); },
                                [&] { match.run(1); });
    ASSERT_NE(TheTacticalView, nullptr);
    // Away from the screen's border, where the resting cursor would scroll the camera.
    script.moveTo({TheTacticalView->getWidth() / 2, TheTacticalView->getHeight() / 2});
    match.run(1); // the frame whose position message stops the scroll

    TheTacticalView->lookAt({420.0f, 380.0f, 0.0f});
    Coord3D saved{};
    TheTacticalView->position(&saved);
    key(Os::WM_KEYDOWN, ScanLeftCtrl);
    key(Os::WM_KEYDOWN, ScanF2);
    key(Os::WM_KEYUP, ScanF2);
    key(Os::WM_KEYUP, ScanLeftCtrl);
    TheTacticalView->lookAt({900.0f, 700.0f, 0.0f});
    key(Os::WM_KEYDOWN, ScanF2);
    key(Os::WM_KEYUP, ScanF2);
    Coord3D restored{};
    TheTacticalView->position(&restored);
    std::printf("bookmark: saved at (%.1f, %.1f), camera restored at (%.1f, %.1f)\n", saved.x, saved.y, restored.x,
                restored.y);
    EXPECT_EQ(restored.x, saved.x);
    EXPECT_EQ(restored.y, saved.y);

    // The command bar binds its buttons' letters; here the money window stands for a button.
    auto* ui = dynamic_cast<ClientInGameUI*>(TheInGameUI);
    ASSERT_NE(ui, nullptr);
    GameWindow* button = ui->controlBarWindow("MoneyDisplay");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->getParent(), nullptr);
    button->setStatus(WIN_STATUS_ENABLED);
    button->clearStatus(WIN_STATUS_HIDDEN);
    button->getParent()->setSystemFunction(barParent);
    ASSERT_NE(TheHotKeyManager, nullptr);
    TheHotKeyManager->reset();
    TheHotKeyManager->addHotKey(button, HotKeyManager::searchHotKey(UnicodeString(u"&Build")));
    g_pressed.clear();
    script.taken();
    key(Os::WM_KEYDOWN, ScanB);
    key(Os::WM_KEYUP, ScanB);
    const std::vector<int32_t> seen = script.taken();
    const bool stop = std::find(seen.begin(), seen.end(), MSG_DO_STOP) != seen.end();
    const bool release = std::find(seen.begin(), seen.end(), MSG_RAW_KEY_UP) != seen.end();
    std::printf("hot key: %zu selection(s) of the button, its MSG_DO_STOP %s on the stream, the release %s\n",
                g_pressed.size(), stop ? "is" : "is not", release ? "went on" : "was taken");
    ASSERT_EQ(g_pressed.size(), 1u);
    EXPECT_EQ(g_pressed[0].message, static_cast<uint32_t>(WMSG_SELECTED));
    EXPECT_EQ(g_pressed[0].button, reinterpret_cast<WindowMsgData>(button));
    EXPECT_TRUE(stop);
    EXPECT_FALSE(release);
    TheHotKeyManager->reset();
    match.finish();
}

} // namespace

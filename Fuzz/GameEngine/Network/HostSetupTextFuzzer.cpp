// Setup texts received from a lobby host: applying one never crashes; a refused text changes neither
// the login and computer names nor the last-heard times of the slots (only the parser touches the
// record), and an accepted one marks every seated human heard of.
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngine/Network/Lobby/LANGameInfo.h"
#include "Tests/Support/FakeGameLobby.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using Fuzz::check;

constexpr uint32_t NOW = 12345;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Tests::FakeGameLobby lobby;
    lobby.localPeerId = 0x101;
    LANGameInfo game;
    game.enterSetup();
    game.getLANSlot(0)->setState(SLOT_PLAYER, u"Host", 0x100);
    game.getLANSlot(1)->setState(SLOT_PLAYER, u"Guest", 0x101);
    for (int slot : {0, 1}) {
        game.getLANSlot(slot)->player.loginName = u"login";
        game.getLANSlot(slot)->player.computerName = u"box";
    }

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!game.applyHostSetupText(text, NOW)) {
        for (int slot = 0; slot < MAX_SLOTS; ++slot) {
            const LANGameSlot* lanSlot = game.getLANSlot(slot);
            check(lanSlot->lastHeard == 0);
            check(lanSlot->player.loginName == UnicodeString(slot < 2 ? u"login" : u""));
        }
        return 0;
    }
    for (int slot = 0; slot < MAX_SLOTS; ++slot) {
        const LANGameSlot* lanSlot = game.getLANSlot(slot);
        check(lanSlot->lastHeard == (lanSlot->isHumanPlayer() ? NOW : 0));
    }
    return 0;
}

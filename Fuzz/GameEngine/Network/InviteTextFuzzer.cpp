// Invite texts typed or pasted by the player: reading never crashes, a refused text leaves the record
// untouched, and an accepted one is written back and read again to the same record.
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngine/Network/Lobby/InviteText.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using Fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    DirectConnectTarget target;
    target.roomCode = "KEEP";
    if (!parseInviteText(text, target)) {
        check(target == DirectConnectTarget{.roomCode = "KEEP"});
        return 0;
    }
    check(normaliseCode(target.roomCode, ROOM_CODE_LENGTH) == target.roomCode);
    check(normaliseCode(target.joinCode, COMPACT_JOIN_CODE_LENGTH) == target.joinCode);
    if (target.serverKind == NetEndpointInvalid) {
        DirectConnectTarget again;
        check(parseInviteText(inviteText(target.roomCode, target.joinCode, "", 0), again) && again == target);
    }
    return 0;
}

// Return records as "/return" and the lobby's offer read them, from arbitrary files: reading never
// crashes, every pair comes from one line of at most 511 characters, and a record that passes the
// checks names a game, a seat of 1 to 7, a token and a host address or an invite.
#include "Fuzz/GameEngine/Network/RejoinRecordFuzzer.h"
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngine/Network/Lobby/RejoinRecord.h"

#include <cstdint>
#include <fstream>
#include <string>

using Fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string folder = Fuzz::rejoinFuzzFolder();
    check(!folder.empty());
    const std::string path = folder + RejoinRecordName;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    KeyValueList pairs;
    check(readKeyValueFile(path, pairs));
    for (const auto& [key, value] : pairs) {
        check(key.size() + 1 + value.size() <= MaxKeyValueLineChars);
        check(key.find('\n') == std::string::npos && value.find('\n') == std::string::npos);
        check(key.find('=') == std::string::npos);
        check(value.empty() || (value.back() != '\r'));
    }
    RejoinTarget target;
    if (rejoinTargetFromRecord(pairs, folder, target)) {
        check(target.sessionId != 0);
        check(target.seat >= 1 && target.seat <= 7);
        check(findKeyValue(pairs, "Token") != nullptr && findKeyValue(pairs, "Session") != nullptr);
        check(!target.invite.empty() || target.host.family == NetFamilyIPv4 || target.host.family == NetFamilyIPv6);
    }
    (void)isRejoinOfferTime(rejoinRecordTime(pairs), 1'900'000'000);
    return 0;
}

#pragma once
// Seeds of RejoinRecordFuzzer: a valid return record (its values protected under the target's fixed
// key file) and a damaged one (a seat out of range, a cut token, a long line holding a token line).

#include "Fuzz/GameEngine/Network/RejoinRecordFuzzer.h"
#include "Platform/Os/UserSecrets.h"

#include <functional>
#include <string>

inline void rejoinRecordSeeds(const std::function<void(const char*, const std::string&, const std::string&)>& seed)
{
    const std::string folder = Fuzz::rejoinFuzzFolder();
    const auto sealed = [&](const char* plain) { return Os::protectForUser(folder, plain).value_or(""); };
    const std::string token = sealed("00112233445566778899aabbccddeeff");
    seed("RejoinRecordFuzzer", "valid",
         "Session=" + sealed("0807060504030201") + "\nSlot=1\nToken=" + token +
             "\nHost=127.0.0.1:8086\nKey=" + sealed("ABCDEFGH") + "\nInvite=\nLeader=Host\nTime=1900000000\n");
    seed("RejoinRecordFuzzer", "damaged",
         "Session=" + sealed("0000000000000000") + "\r\nSlot=8\nToken =" + token + "\nNote=" + std::string(506, 'x') +
             "Token=" + token.substr(0, 40) + "\nHost=[2001:db8::1]:8086\nInvite=orvane://x\nTime=-5\n");
}

// Rendezvous server list files (the user's, the shipped and the learned one) and the -treffpunkt
// text: reading never crashes; every entry is 1 to 96 bytes, an endpoint text and listed once, and
// a list built from the text as its switch value holds at most 128 of them.
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngine/Network/HostResolver.h"
#include "GameEngine/Network/Lobby/RendezvousServerList.h"
#include "Tests/Support/FakeClock.h"

#include <algorithm>
#include <cstdint>
#include <string>

using Fuzz::check;

namespace {

void checkEntries(const std::vector<std::string>& entries, std::size_t limit)
{
    check(entries.size() <= limit);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        check(RendezvousServerList::isValidEntry(entries[i]));
        check(std::find(entries.begin() + std::ptrdiff_t(i) + 1, entries.end(), entries[i]) == entries.end());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static Tests::FakeClock clock;
    static HostResolver resolver(clock, [](std::string_view, uint8_t) { return std::vector<NetAddress>{}; });
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkEntries(RendezvousServerList::parseListText(text), SIZE_MAX);

    RendezvousServerSources sources;
    sources.switchText = text;
    RendezvousServerList list(sources, resolver);
    list.reload();
    checkEntries(list.servers(), RendezvousServerList::MaxServers);
    for (const std::string& server : list.servers()) {
        NetAddress address;
        if (list.resolveServer(server, true, address))
            check(address.port != 0 && list.isResolvedServer(address));
    }
    return 0;
}

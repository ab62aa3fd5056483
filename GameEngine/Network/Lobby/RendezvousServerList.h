#pragma once
// The lobby's rendezvous servers: the ordered endpoint texts of four sources (the -treffpunkt
// switch, the user's "Rendezvous.txt", the shipped "ProjectData/Network/Rendezvous.txt" and the
// learned "RendezvousFound.txt"; none at all with -netzOhneTreffpunkt), the user's edits to their own
// file, the servers other servers named, and the addresses they resolved to.
//
// List files: lines split at LF; everything from '#' on is a comment; blanks, tabs, CR and LF trimmed;
// empty, over-long (more than 96 bytes), invalid and duplicate entries skipped; at most 65,536 +
// 4,095 bytes of a file are read. Files are replaced whole through a temporary and a rename, so a
// crash leaves the old list or the new one. At most 128 servers; earlier sources win.
//
// Host names resolve through the HostResolver: a name the worker has not answered yet counts as
// not resolved for now, and the caller asks again on a later pass. Main thread only.

#include "GameEngine/Network/NetAddress.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class HostResolver;

struct RendezvousServerSources {
    bool noRendezvous = false;   // -netzOhneTreffpunkt
    std::string switchText;      // -treffpunkt values joined by ';'
    std::string userFolder;      // ends in a separator; empty: no user files
    std::string shippedListPath; // the program's own list
};

class RendezvousServerList {
public:
    static constexpr std::size_t MaxServers = 128;
    static constexpr std::size_t MaxEntryBytes = 96;
    static constexpr std::size_t MaxResolved = 64;
    static constexpr std::size_t MaxLearned = 64;
    static constexpr uint16_t DefaultPort = 8090;
    static constexpr std::size_t ReadBlockBytes = 4096;
    static constexpr std::size_t ReadLimitBytes = 65536;

    static constexpr int Added = 0;
    static constexpr int Invalid = 1;
    static constexpr int Unchanged = 2;
    static constexpr int NotUserEntry = 3;

    RendezvousServerList(RendezvousServerSources sources, HostResolver& resolver);

    // Rebuilds the servers from the sources and forgets every resolved address.
    void reload();
    // 0 added, 1 invalid text, 2 unchanged (listed already, or the file write failed).
    int addServer(std::string_view text);
    // 0 removed, 2 unchanged (not listed, or the file write failed), 3 listed but not by the user's
    // file.
    int removeServer(std::string_view text);
    // The servers `answeringServer` named: taken only when that server comes from the switch, the
    // user's or the shipped list (a learned server names none), and only host names and public
    // unicast addresses; the new ones are remembered in the learned file (newest 64).
    void mergeLearnedServers(std::string_view answeringServer, const std::vector<std::string>& texts);
    // The address with port (8090 when the text names none). False for an invalid text, a name
    // not yet answered or without an address, and IPv6 without `allowIPv6`.
    bool resolveServer(std::string_view text, bool allowIPv6, NetAddress& out);
    bool isResolvedServer(const NetAddress& address) const;

    const std::vector<std::string>& servers() const { return m_servers; }
    std::string userListPath() const;
    std::string learnedListPath() const;

    // The entries of a list file's text, in order, without duplicates (the reader of all three).
    static std::vector<std::string> parseListText(std::string_view text);
    // A text an entry may be: 1 to 96 bytes that parse as an endpoint.
    static bool isValidEntry(std::string_view text);
    // A list file's bytes, at most 65,536 + 4,095 of them; empty when it does not open.
    static std::string readListFile(const std::string& path);

private:
    enum class Source : uint8_t { Switch, User, Shipped, Learned };
    struct Resolved {
        std::string text;
        NetAddress address;
    };

    bool addEntry(std::string_view text, Source source);

    RendezvousServerSources m_sources;
    HostResolver& m_resolver;
    std::vector<std::string> m_servers;
    std::vector<Source> m_serverSources; // beside m_servers
    std::vector<Resolved> m_resolved;    // oldest first
};
